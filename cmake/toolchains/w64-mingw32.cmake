# Windows test hosts: MinGW-w64 with the POSIX thread model, which gives
# std::thread. The module itself is built by the other toolchain. Included by
# the file of each architecture, which sets the processor; the triple and its
# Debian package are the architecture's facts.
set(CMAKE_SYSTEM_NAME Windows)
include(${CMAKE_CURRENT_LIST_DIR}/../MorvalenWindowsArchitecture.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../MorvalenTools.cmake)
morvalen_find_tool(MORVALEN_MINGW_CC ${MORVALEN_MINGW_PACKAGE} NAMES ${MORVALEN_MINGW_TRIPLE}-gcc-posix)
morvalen_find_tool(MORVALEN_MINGW_CXX ${MORVALEN_MINGW_PACKAGE} NAMES ${MORVALEN_MINGW_TRIPLE}-g++-posix)
morvalen_find_tool(MORVALEN_MINGW_WINDRES ${MORVALEN_MINGW_PACKAGE} NAMES ${MORVALEN_MINGW_TRIPLE}-windres)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVALEN_MINGW_CC MORVALEN_MINGW_CXX MORVALEN_MINGW_WINDRES)
set(CMAKE_C_COMPILER ${MORVALEN_MINGW_CC})
set(CMAKE_CXX_COMPILER ${MORVALEN_MINGW_CXX})
set(CMAKE_RC_COMPILER ${MORVALEN_MINGW_WINDRES})

set(CMAKE_FIND_ROOT_PATH /usr/${MORVALEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Hosts carry their own C++ runtime, so Wine needs no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# The installed GoogleTest is built for this machine, not for Windows.
set(MORVALEN_GOOGLETEST_FROM_SOURCE ON)
