# What the platform's conventions make different on x64.
set(MORVALEN_DLLTOOL_MACHINE i386:x86-64)
set(MORVALEN_DLLTOOL_OPTIONS)
set(MORVALEN_MANIFEST_ARCHITECTURE amd64)
# Windows XP x64, the oldest 64-bit system of the runtime's era: its linker
# accepts nothing lower than 5.02 for x64.
set(MORVALEN_SUBSYSTEM_VERSION 5.02)
set(MORVALEN_PLATFORM_LINK_OPTIONS "LINKER:/highentropyva")
# Unwind data for every function, which the system's stack walks and
# exception dispatch read; clang writes none without -fno-exceptions' help.
set(MORVALEN_PLATFORM_COMPILE_OPTIONS -fasynchronous-unwind-tables)
