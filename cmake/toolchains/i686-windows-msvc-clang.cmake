# The module for 32-bit Windows on x86.
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/windows-msvc-clang.cmake)
