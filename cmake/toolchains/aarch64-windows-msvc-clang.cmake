# The module for Windows on ARM64.
set(CMAKE_SYSTEM_PROCESSOR ARM64)
include(${CMAKE_CURRENT_LIST_DIR}/windows-msvc-clang.cmake)
