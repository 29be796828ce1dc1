# morvalen.dll for 32-bit Windows: freestanding, its own entry point, the
# export table in morvalen.def, and one import, the runtime's _stat64i32.
target_sources(morvalen PRIVATE
    win32/file_status.cpp
    win32/entry.cpp
    win32/morvalen.def)
target_include_directories(morvalen SYSTEM PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win32/freestanding)
target_compile_options(morvalen PRIVATE
    -ffreestanding -nostdinc++
    # CodeView debug information for the PDB beside the module.
    -g -gcodeview)

# The runtime's import library, made from our own list of what it exports.
set(runtime_implib ${CMAKE_CURRENT_BINARY_DIR}/msvcr80d.lib)
add_custom_command(OUTPUT ${runtime_implib}
    COMMAND ${MORVALEN_DLLTOOL} -m i386 -d ${CMAKE_CURRENT_SOURCE_DIR}/win32/msvcr80d.def -l ${runtime_implib}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/msvcr80d.def
    COMMENT "Import library for MSVCR80D.dll")
add_custom_target(morvalen_runtime_implib DEPENDS ${runtime_implib})
add_dependencies(morvalen morvalen_runtime_implib)
target_link_libraries(morvalen PRIVATE ${runtime_implib})

set(runtime_assembly "type='win32' name='Microsoft.VC80.DebugCRT' version='8.0.50727.762' processorArchitecture='x86' publicKeyToken='1fc8b3b9a1e18e3b'")
target_link_options(morvalen PRIVATE
    -nostdlib
    "LINKER:/nodefaultlib"
    "LINKER:/debug"
    # The debug entry names the PDB without the build path.
    "LINKER:/pdbaltpath:%_PDB%"
    "LINKER:/Brepro"
    "LINKER:/dynamicbase"
    "LINKER:/nxcompat"
    # Hosts of the runtime's own era check the version a module asks for,
    # and refuse 6.0.
    "SHELL:-Xlinker /subsystem:windows,5.01"
    # The manifest, the module's one resource, binds it to the runtime it
    # imports from; a DLL's manifest is resource 2.
    "LINKER:/manifest:embed"
    "LINKER:/manifestuac:no"
    "LINKER:/manifestdependency:${runtime_assembly}")
set_target_properties(morvalen PROPERTIES
    PREFIX ""
    PDB_NAME morvalen)
