# The Windows module: clang with the Microsoft C++ ABI, so that its decorated
# names are the platform compiler's, linked by lld-link. There is no platform
# SDK or C runtime here; the module is built freestanding. Included by the
# file of each architecture, which sets the target and the processor.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER clang++)

# lld 14 writes an export directory with ordinal base 0 and an empty entry 0;
# lld 19 starts at 1. Any lld-link of 19 or later does.
function(morvalen_lld_link_19_or_later result candidate)
    execute_process(COMMAND ${candidate} --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT version MATCHES "LLD ([0-9]+)" OR CMAKE_MATCH_1 LESS 19)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()
# clang runs the `lld-link` of the directory given with -B, so that is the
# name looked for.
find_program(MORVALEN_LLD_LINK NAMES lld-link PATHS /usr/lib/llvm-19/bin VALIDATOR morvalen_lld_link_19_or_later)
if(NOT MORVALEN_LLD_LINK)
    message(FATAL_ERROR "no lld-link of version 19 or later: install the Debian package lld-19")
endif()
get_filename_component(MORVALEN_LLD_DIR "${MORVALEN_LLD_LINK}" DIRECTORY)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-B${MORVALEN_LLD_DIR}")
find_program(MORVALEN_DLLTOOL NAMES llvm-dlltool-19 llvm-dlltool)
if(NOT MORVALEN_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool is missing: install the Debian package llvm")
endif()

# Without a C runtime, nothing can link a test program: checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No runtime selection flags and no default import libraries.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
