# morvalen.dll for Windows: freestanding, its own entry point, the export
# table in the architecture's morvalen.def, and one import. The flavour
# decides which: the platform runtime's _stat64i32 (reference), bound by a
# manifest, or the system's GetFileAttributesExA (runtime-free). What the
# architecture changes is in x86/, x64/ and arm64/, which the toolchain
# chose; the .def files are those of the architecture's names.
set(platform_dir ${CMAKE_CURRENT_SOURCE_DIR}/win32/${MORVALEN_WINDOWS_NAMES})

if(MORVALEN_WINDOWS_FLAVOUR STREQUAL "reference")
    set(file_status win32/file_status_reference.cpp)
    set(import_def ${CMAKE_CURRENT_SOURCE_DIR}/win32/msvcr80d.def)
else()
    set(file_status win32/file_status_runtime_free.cpp)
    set(import_def ${platform_dir}/kernel32.def)
endif()

target_sources(morvalen PRIVATE
    ${file_status}
    win32/entry.cpp)
# The export table, given to the linker by a path inside the build tree that
# is the same in every build: the linker keeps its command line in the PDB.
configure_file(${platform_dir}/morvalen.def ${CMAKE_CURRENT_BINARY_DIR}/morvalen.def COPYONLY)
file(RELATIVE_PATH def_in_build ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/morvalen.def)
target_link_options(morvalen PRIVATE "LINKER:/def:${def_in_build}")
set_property(TARGET morvalen APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/morvalen.def)
target_include_directories(morvalen SYSTEM PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win32/freestanding)
target_compile_options(morvalen PRIVATE
    -ffreestanding -nostdinc++ ${MORVALEN_PLATFORM_COMPILE_OPTIONS}
    # CodeView debug information for the PDB beside the module.
    -g -gcodeview
    # The same bytes from any checkout, build folder or command line: paths
    # relative to the source and build trees, no command line in the PDB,
    # SHA-256 source hashes.
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.
    -fdebug-compilation-dir=.
    -gno-codeview-command-line
    "SHELL:-Xclang -gsrc-hash=sha256")

# The import library of the one DLL imported from, made from our own list
# of what it exports.
morvalen_link_import_library(morvalen ${import_def})

target_link_options(morvalen PRIVATE
    -nostdlib
    "LINKER:/nodefaultlib"
    "LINKER:/debug"
    # The debug entry names the PDB without the build path.
    "LINKER:/pdbaltpath:%_PDB%"
    "LINKER:/Brepro"
    "LINKER:/pdbsourcepath:."
    "LINKER:/dynamicbase"
    "LINKER:/nxcompat"
    # Compatible with the system's shadow stack (CET); the module has no
    # code that it would break.
    "LINKER:/cetcompat"
    ${MORVALEN_PLATFORM_LINK_OPTIONS}
    # Hosts of the runtime's own era check the version a module asks for,
    # and refuse 6.0.
    "SHELL:-Xlinker /subsystem:windows,${MORVALEN_SUBSYSTEM_VERSION}")
if(MORVALEN_WINDOWS_FLAVOUR STREQUAL "reference")
    # The manifest, the module's one resource, binds it to the runtime it
    # imports from; a DLL's manifest is resource 2.
    set(runtime_assembly "type='win32' name='Microsoft.VC80.DebugCRT' version='8.0.50727.762' processorArchitecture='${MORVALEN_MANIFEST_ARCHITECTURE}' publicKeyToken='1fc8b3b9a1e18e3b'")
    target_link_options(morvalen PRIVATE
        "LINKER:/manifest:embed"
        "LINKER:/manifestuac:no"
        "LINKER:/manifestdependency:${runtime_assembly}")
else()
    # Nothing to bind: no manifest, and no resource at all. CMake's link rule
    # asks for an embedded manifest after the link options; the libraries
    # come after that, so this is a library item.
    target_link_libraries(morvalen PRIVATE -Wl,/manifest:no)
endif()
set_target_properties(morvalen PROPERTIES
    PREFIX ""
    PDB_NAME morvalen)
