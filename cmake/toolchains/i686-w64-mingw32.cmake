# Windows test hosts for 32-bit x86.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MORVALEN_MINGW_TRIPLE i686-w64-mingw32)
set(MORVALEN_MINGW_PACKAGE g++-mingw-w64-i686)
include(${CMAKE_CURRENT_LIST_DIR}/w64-mingw32.cmake)
