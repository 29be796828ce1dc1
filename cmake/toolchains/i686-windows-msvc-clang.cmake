# The module for 32-bit Windows: clang with the Microsoft C++ ABI, so that its
# decorated names are the platform compiler's, linked by lld-link. There is no
# platform SDK or C runtime here; the module is built freestanding.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)

# lld 14 writes an export directory with ordinal base 0 and an empty entry 0;
# lld 19 starts at 1.
find_program(MORVALEN_LLD_LINK lld-link PATHS /usr/lib/llvm-19/bin NO_DEFAULT_PATH REQUIRED)
get_filename_component(MORVALEN_LLD_DIR "${MORVALEN_LLD_LINK}" DIRECTORY)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-B${MORVALEN_LLD_DIR}")
find_program(MORVALEN_DLLTOOL NAMES llvm-dlltool-19 llvm-dlltool REQUIRED)

# Without a C runtime, nothing can link a test program: checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No runtime selection flags and no default import libraries.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
