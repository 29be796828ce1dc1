# A common MinGW-w64 toolchain file: the system and the compilers, nothing
# else, so CMAKE_SYSTEM_PROCESSOR stays empty.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
