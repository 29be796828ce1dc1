# A 32-bit MinGW-w64 on 64-bit Windows, where CMake gives the building
# machine's processor, AMD64, whatever the compiler targets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
