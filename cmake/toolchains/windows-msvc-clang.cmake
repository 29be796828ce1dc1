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

# CMake links through clang with -fuse-ld=lld-link, and clang runs the
# `lld-link` of the directory given with -B. Debian names the linker
# lld-link-19, a link to the LLVM directory's lld-link, which is itself a link
# to the multi-call lld that reads its own name: so the link named lld-link is
# the one to give clang.
set(lld_link "${MORVALEN_LLD_LINK}")
get_filename_component(lld_link_name "${lld_link}" NAME)
while(NOT lld_link_name STREQUAL "lld-link")
    if(NOT IS_SYMLINK "${lld_link}")
        message(FATAL_ERROR "${MORVALEN_LLD_LINK} leads to no file named lld-link, which clang could run")
    endif()
    file(READ_SYMLINK "${lld_link}" target)
    if(NOT IS_ABSOLUTE "${target}")
        get_filename_component(lld_link_dir "${lld_link}" DIRECTORY)
        set(target "${lld_link_dir}/${target}")
    endif()
    set(lld_link "${target}")
    get_filename_component(lld_link_name "${lld_link}" NAME)
endwhile()
get_filename_component(lld_link_dir "${lld_link}" DIRECTORY)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-B${lld_link_dir}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${lld_link_dir}")

# Without a C runtime, nothing can link a test program: checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No runtime selection flags and no default import libraries.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
