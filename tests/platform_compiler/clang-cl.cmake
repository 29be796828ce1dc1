# A Windows developer's own toolchain, with nothing of the project's: the
# system, the compiler of the platform's command line (clang-cl, which takes
# cl.exe's options), its linker, and the processor that CMake reports on
# 64-bit Windows whatever the compiler builds for. The compiler's target is
# given on the command line, as the developer's prompt chooses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER clang-cl-19)
set(CMAKE_LINKER lld-link-19)
# Not the developer's: this machine has no platform SDK or C runtime for
# CMake's compiler check to link a program against, so the check compiles
# only. The module itself links against neither.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
