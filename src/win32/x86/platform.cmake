# What the platform's conventions make different on 32-bit x86.
set(MORVALEN_MSVC_TRIPLE i686-pc-windows-msvc)
set(MORVALEN_MODULE_TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/../../../cmake/toolchains/i686-windows-msvc-clang.cmake)
# The platform's own name for the architecture, in the zip's name.
set(MORVALEN_PACKAGE_SUFFIX win32)
set(MORVALEN_DLLTOOL_MACHINE i386)
# __stdcall names carry their argument size, which the imported name drops.
set(MORVALEN_DLLTOOL_OPTIONS -k)
# The flavours this architecture can have, the default first.
set(MORVALEN_WINDOWS_FLAVOURS reference runtime-free)
# The folder of the .def files that hold this architecture's decorated and
# system names.
set(MORVALEN_WINDOWS_NAMES x86)
set(MORVALEN_MANIFEST_ARCHITECTURE x86)
# Windows XP, the oldest system of the runtime's era.
set(MORVALEN_SUBSYSTEM_VERSION 5.01)
set(MORVALEN_SUBSYSTEM_VERSION_NAME "Windows XP")
# What the machine field of its objects and import library says, as the
# LLVM tools and the platform's dumpbin print it.
set(MORVALEN_COFF_MACHINE IMAGE_FILE_MACHINE_I386)
set(MORVALEN_DUMPBIN_MACHINE "14C machine (x86)")
# The Wine its builds are tested under.
set(MORVALEN_WINE_BITS 32)
set(MORVALEN_PLATFORM_LINK_OPTIONS)
set(MORVALEN_PLATFORM_COMPILE_OPTIONS)
# Hosts and tests: MinGW-w64, in a tree of their own that builds the module,
# run under 32-bit Wine.
set(MORVALEN_WINDOWS_HOSTS mingw)
set(MORVALEN_MINGW_TRIPLE i686-w64-mingw32)
set(MORVALEN_MINGW_PACKAGE g++-mingw-w64-i686)
set(MORVALEN_WINEARCH win32)
set(MORVALEN_WINE_NAME wine)
set(MORVALEN_WINESERVER_NAME wineserver32)
set(MORVALEN_WINE_PACKAGE wine32:i386)
# The hosts' binutils read the module's import directory.
set(MORVALEN_OBJDUMP_NAME i686-w64-mingw32-objdump)
set(MORVALEN_OBJDUMP_PACKAGE binutils-mingw-w64-i686)
