# What the platform's conventions make different on 32-bit x86.
set(MORVALEN_DLLTOOL_MACHINE i386)
# __stdcall names carry their argument size, which the imported name drops.
set(MORVALEN_DLLTOOL_OPTIONS -k)
set(MORVALEN_MANIFEST_ARCHITECTURE x86)
# Windows XP, the oldest system of the runtime's era.
set(MORVALEN_SUBSYSTEM_VERSION 5.01)
set(MORVALEN_PLATFORM_LINK_OPTIONS)
set(MORVALEN_PLATFORM_COMPILE_OPTIONS)
