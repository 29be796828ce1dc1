# What the platform's conventions make different on ARM64.
set(MORVALEN_MSVC_TRIPLE aarch64-pc-windows-msvc)
set(MORVALEN_MODULE_TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/../../../cmake/toolchains/aarch64-windows-msvc-clang.cmake)
# The platform's own name for the architecture, in the zip's name.
set(MORVALEN_PACKAGE_SUFFIX arm64)
set(MORVALEN_DLLTOOL_MACHINE arm64)
set(MORVALEN_DLLTOOL_OPTIONS)
# The 2005 debug runtime that the reference build binds was never built for
# ARM64, so that build could never load here: runtime-free is the only one.
set(MORVALEN_WINDOWS_FLAVOURS runtime-free)
# ARM64's decorated names are x64's, and so are kernel32's export names: the
# x64 .def files serve as they are.
set(MORVALEN_WINDOWS_NAMES x64)
# Windows 8, the oldest system that the platform's linker accepts for ARM64.
set(MORVALEN_SUBSYSTEM_VERSION 6.02)
set(MORVALEN_SUBSYSTEM_VERSION_NAME "Windows 8")
# The first Windows built for ARM64.
set(MORVALEN_OLDEST_WINDOWS "Windows 10 version 1709")
# What the machine field of its objects and import library says, as the
# LLVM tools and the platform's dumpbin print it.
set(MORVALEN_COFF_MACHINE IMAGE_FILE_MACHINE_ARM64)
set(MORVALEN_DUMPBIN_MACHINE "AA64 machine (ARM64)")
set(MORVALEN_PLATFORM_LINK_OPTIONS "LINKER:/highentropyva")
# Unwind data for every function that has a frame, as on x64.
set(MORVALEN_PLATFORM_COMPILE_OPTIONS -fasynchronous-unwind-tables)
# No MinGW builds for ARM64 here: the module's own tree builds freestanding
# hosts with clang and runs them under Debian's arm64 Wine, which qemu
# emulates in a root of its own (scripts/arm64-wine-run.sh).
set(MORVALEN_WINDOWS_HOSTS freestanding)
