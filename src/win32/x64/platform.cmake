# What the platform's conventions make different on x64.
set(MORVALEN_MSVC_TRIPLE x86_64-pc-windows-msvc)
set(MORVALEN_MODULE_TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/../../../cmake/toolchains/x86_64-windows-msvc-clang.cmake)
# The platform's own name for the architecture, in the zip's name.
set(MORVALEN_PACKAGE_SUFFIX win64)
set(MORVALEN_DLLTOOL_MACHINE i386:x86-64)
set(MORVALEN_DLLTOOL_OPTIONS)
# The flavours this architecture can have, the default first.
set(MORVALEN_WINDOWS_FLAVOURS reference runtime-free)
# The folder of the .def files that hold this architecture's decorated and
# system names.
set(MORVALEN_WINDOWS_NAMES x64)
set(MORVALEN_MANIFEST_ARCHITECTURE amd64)
# Windows XP x64, the oldest 64-bit system of the runtime's era: its linker
# accepts nothing lower than 5.02 for x64.
set(MORVALEN_SUBSYSTEM_VERSION 5.02)
set(MORVALEN_SUBSYSTEM_VERSION_NAME "Windows XP x64 Edition")
# What the machine field of its objects and import library says, as the
# LLVM tools and the platform's dumpbin print it.
set(MORVALEN_COFF_MACHINE IMAGE_FILE_MACHINE_AMD64)
set(MORVALEN_DUMPBIN_MACHINE "8664 machine (x64)")
# The Wine its builds are tested under.
set(MORVALEN_WINE_BITS 64)
set(MORVALEN_PLATFORM_LINK_OPTIONS "LINKER:/highentropyva")
# Unwind data for every function, which the system's stack walks and
# exception dispatch read; clang writes none without -fno-exceptions' help.
set(MORVALEN_PLATFORM_COMPILE_OPTIONS -fasynchronous-unwind-tables)
# Hosts and tests: MinGW-w64, in a tree of their own that builds the module,
# run under 64-bit Wine in a WINEARCH=win64 prefix.
set(MORVALEN_WINDOWS_HOSTS mingw)
set(MORVALEN_MINGW_TRIPLE x86_64-w64-mingw32)
set(MORVALEN_MINGW_PACKAGE g++-mingw-w64-x86-64-posix)
set(MORVALEN_WINEARCH win64)
set(MORVALEN_WINE_NAME wine64)
set(MORVALEN_WINESERVER_NAME wineserver64)
set(MORVALEN_WINE_PACKAGE wine64)
# The hosts' binutils read the module's import directory.
set(MORVALEN_OBJDUMP_NAME x86_64-w64-mingw32-objdump)
set(MORVALEN_OBJDUMP_PACKAGE binutils-mingw-w64-x86-64)
