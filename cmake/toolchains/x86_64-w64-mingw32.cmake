# Windows test hosts for x64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/w64-mingw32.cmake)
