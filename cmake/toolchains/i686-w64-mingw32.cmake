# Windows test hosts for 32-bit x86.
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/w64-mingw32.cmake)
