# The module for 64-bit Windows on x64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/windows-msvc-clang.cmake)
