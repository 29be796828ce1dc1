# Windows test hosts for x64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MORVALEN_MINGW_TRIPLE x86_64-w64-mingw32)
set(MORVALEN_MINGW_PACKAGE g++-mingw-w64-x86-64-posix)
include(${CMAKE_CURRENT_LIST_DIR}/w64-mingw32.cmake)
