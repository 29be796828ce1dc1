# The module for 32-bit Windows on x86.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/windows-msvc-clang.cmake)
