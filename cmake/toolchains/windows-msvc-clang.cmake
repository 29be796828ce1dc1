# The Windows module: clang with the Microsoft C++ ABI, so that its decorated
# names are the platform compiler's, linked by lld-link. There is no platform
# SDK or C runtime here; the module is built freestanding. Included by the
# file of each architecture, which sets the processor; the target triple is
# the architecture's fact.
set(CMAKE_SYSTEM_NAME Windows)
include(${CMAKE_CURRENT_LIST_DIR}/../MorvalenWindowsArchitecture.cmake)
set(CMAKE_CXX_COMPILER_TARGET ${MORVALEN_MSVC_TRIPLE})

# A project that builds this one hands its tools on as cache entries, which
# the search then keeps.
include(${CMAKE_CURRENT_LIST_DIR}/../MorvalenTools.cmake)
morvalen_find_msvc_abi_tools()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVALEN_CLANGXX MORVALEN_LLD_LINK MORVALEN_DLLTOOL)
set(CMAKE_CXX_COMPILER ${MORVALEN_CLANGXX})
# A C project of a user's gets the same clang under its C driver's name
# (clang++ is a link to it), for the same target.
file(REAL_PATH "${MORVALEN_CLANGXX}" CMAKE_C_COMPILER)
set(CMAKE_C_COMPILER_TARGET ${MORVALEN_MSVC_TRIPLE})

# Without a C runtime, nothing can link a test program: checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No runtime selection flags and no default import libraries.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
