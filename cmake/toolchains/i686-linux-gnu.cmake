# The native build for 32-bit x86, on an x86-64 Linux: the system's g++ with
# -m32 (Debian's g++-multilib), with 64-bit time and file offsets in every
# target. The installed GoogleTest and Google Benchmark are built for x86-64,
# so the tests build GoogleTest from its sources.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(MORVALEN_GOOGLETEST_FROM_SOURCE ON)
