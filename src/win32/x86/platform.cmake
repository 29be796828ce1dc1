# What the platform's conventions make different on 32-bit x86.
set(MORVALEN_DLLTOOL_MACHINE i386)
# __stdcall names carry their argument size, which the imported name drops.
set(MORVALEN_DLLTOOL_OPTIONS -k)
set(MORVALEN_MANIFEST_ARCHITECTURE x86)
# Windows XP, the oldest system of the runtime's era.
set(MORVALEN_SUBSYSTEM_VERSION 5.01)
set(MORVALEN_PLATFORM_LINK_OPTIONS)
set(MORVALEN_PLATFORM_COMPILE_OPTIONS)
# Hosts and tests run under 32-bit Wine.
set(MORVALEN_WINEARCH win32)
set(MORVALEN_WINE_NAME wine)
set(MORVALEN_WINE_PACKAGE wine32:i386)
set(MORVALEN_WINESERVER_NAME wineserver32)
# The hosts' binutils read the module's import directory.
set(MORVALEN_OBJDUMP_NAME i686-w64-mingw32-objdump)
set(MORVALEN_OBJDUMP_PACKAGE binutils-mingw-w64-i686)
