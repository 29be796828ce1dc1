# morvalen.dll for Windows: freestanding, its own entry point, the export
# table in the architecture's morvalen.def, and one import. The flavour
# decides which: the platform runtime's _stat64i32 (reference), bound by a
# manifest, or the system's GetFileAttributesExA (runtime-free). What the
# architecture changes is in x86/, x64/ and arm64/, which the compiler's
# target chose; the .def files are those of the architecture's names.
# Options are spelled for the compiler's frontend: clang's GNU driver, as the
# project's toolchain files use it, or cl's, for cl.exe and clang-cl, which
# invoke the linker themselves.
include(MorvalenTools)
set(platform_dir ${CMAKE_CURRENT_SOURCE_DIR}/win32/${MORVALEN_WINDOWS_NAMES})
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    set(cl_frontend TRUE)
else()
    set(cl_frontend FALSE)
endif()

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
# The module's sources compiled as one translation unit, so that the file-
# status layer is inlined into the query: each call level costs a return
# that the processor mispredicts after the system's call, about 10 ns a
# query under Wine, a fifth of a percent. Link-time optimisation would do the same, but could
# drop the compiler support functions that no bitcode calls yet.
set_target_properties(morvalen PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
# The export table, given to the linker by a path inside the build tree that
# is the same in every build: the linker keeps its command line in the PDB.
# The path is taken from where the link runs: Ninja links from the top of the
# build tree, the other generators from the target's own folder.
configure_file(${platform_dir}/morvalen.def ${CMAKE_CURRENT_BINARY_DIR}/morvalen.def COPYONLY)
set(link_folder ${CMAKE_CURRENT_BINARY_DIR})
if(CMAKE_GENERATOR MATCHES "Ninja")
    set(link_folder ${CMAKE_BINARY_DIR})
endif()
file(RELATIVE_PATH def_in_build ${link_folder} ${CMAKE_CURRENT_BINARY_DIR}/morvalen.def)
target_link_options(morvalen PRIVATE "LINKER:/def:${def_in_build}")
set_property(TARGET morvalen APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/morvalen.def)

# What the compiler may call where no C runtime supplies it: a static
# library, so that only a build that calls one of its functions links it.
add_library(morvalen_compiler_support STATIC win32/compiler_support.cpp)
target_compile_features(morvalen_compiler_support PRIVATE cxx_std_20)
target_compile_options(morvalen_compiler_support PRIVATE ${MORVALEN_NO_EXCEPTIONS_OPTIONS})
set_target_properties(morvalen_compiler_support PROPERTIES CXX_EXTENSIONS OFF)
morvalen_options(morvalen_compiler_support)
target_link_libraries(morvalen PRIVATE morvalen_compiler_support)

# clang's own options, in the GNU driver's spelling.
set(clang_options
    -ffreestanding -nostdinc++ ${MORVALEN_PLATFORM_COMPILE_OPTIONS}
    # The same bytes from any checkout, build folder or command line: paths
    # relative to the source and build trees, no command line in the PDB.
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.
    -fdebug-compilation-dir=.
    -gno-codeview-command-line)
if(NOT cl_frontend)
    # CodeView debug information for the PDB beside the module, with SHA-256
    # source hashes.
    set(compile_options ${clang_options} -g -gcodeview "SHELL:-Xclang -gsrc-hash=sha256")
else()
    # Debug information in the objects, for the PDB beside the module, and no
    # security cookie, which would need the C runtime's start-up. The runtime
    # checks of cl's Debug flags need the C runtime too: clang-cl ignores
    # them, and cl.exe has them taken out below.
    set(compile_options /Z7 /GS-)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(TRANSFORM clang_options PREPEND "/clang:")
        list(APPEND compile_options ${clang_options} "SHELL:-Xclang -gsrc-hash=sha256")
    endif()
    foreach(config_flags CMAKE_CXX_FLAGS_DEBUG CMAKE_CXX_FLAGS_RELWITHDEBINFO)
        string(REGEX REPLACE "/RTC[1csu]*" "" ${config_flags} "${${config_flags}}")
    endforeach()
    # No runtime library and no default import libraries: the module links
    # against its own import library alone.
    set(CMAKE_CXX_STANDARD_LIBRARIES "")
    set_target_properties(morvalen morvalen_compiler_support PROPERTIES MSVC_RUNTIME_LIBRARY "")
endif()
foreach(target morvalen morvalen_compiler_support)
    target_include_directories(${target} SYSTEM PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win32/freestanding)
    target_compile_options(${target} PRIVATE ${compile_options})
endforeach()

# The import library of the one DLL imported from, made from our own list
# of what it exports.
# A toolchain file of ours found llvm-dlltool already; a configure without
# one finds it here, as LLVM installs it beside clang-cl.
if(NOT MORVALEN_DLLTOOL)
    morvalen_find_tool(MORVALEN_DLLTOOL llvm NAMES llvm-dlltool llvm-dlltool-19)
endif()
morvalen_link_import_library(morvalen ${import_def})

# clang's GNU driver hands link options on behind -Xlinker; cl's frontend
# calls the linker with them as they are. Source paths in the PDB relative
# to the tree is an option of lld-link's own.
set(pdb_source_path "LINKER:/pdbsourcepath:.")
if(cl_frontend AND NOT CMAKE_LINKER MATCHES "lld")
    set(pdb_source_path)
endif()
if(cl_frontend)
    # CMake's own manifest step around the link (mt.exe, then a second link)
    # stands aside where it reads /MANIFEST:NO; the linker embeds the
    # reference build's one manifest itself, as it does for clang's driver.
    set(no_default_libraries "/MANIFEST:NO")
    set(subsystem "/subsystem:windows,${MORVALEN_SUBSYSTEM_VERSION}")
else()
    set(no_default_libraries -nostdlib)
    set(subsystem "SHELL:-Xlinker /subsystem:windows,${MORVALEN_SUBSYSTEM_VERSION}")
endif()
target_link_options(morvalen PRIVATE
    ${no_default_libraries}
    "LINKER:/nodefaultlib"
    "LINKER:/debug"
    # The debug entry names the PDB without the build path.
    "LINKER:/pdbaltpath:%_PDB%"
    "LINKER:/Brepro"
    ${pdb_source_path}
    "LINKER:/dynamicbase"
    "LINKER:/nxcompat"
    # Compatible with the system's shadow stack (CET); the module has no
    # code that it would break.
    "LINKER:/cetcompat"
    ${MORVALEN_PLATFORM_LINK_OPTIONS}
    # Hosts of the runtime's own era check the version a module asks for,
    # and refuse 6.0.
    ${subsystem})
if(MORVALEN_WINDOWS_FLAVOUR STREQUAL "reference")
    # The manifest, the module's one resource, binds it to the runtime it
    # imports from; a DLL's manifest is resource 2.
    set(runtime_assembly "type='win32' name='Microsoft.VC80.DebugCRT' version='8.0.50727.762' processorArchitecture='${MORVALEN_MANIFEST_ARCHITECTURE}' publicKeyToken='1fc8b3b9a1e18e3b'")
    target_link_options(morvalen PRIVATE
        "LINKER:/manifest:embed"
        "LINKER:/manifestuac:no"
        "LINKER:/manifestdependency:${runtime_assembly}")
else()
    # Nothing to bind: no manifest. CMake's link rule asks for an embedded
    # manifest after the link options; the libraries come after that, so
    # this is a library item.
    if(NOT cl_frontend)
        target_link_libraries(morvalen PRIVATE -Wl,/manifest:no)
    endif()
    # The DLL that users ship says what it is: its one resource, the version
    # (what Explorer's Details and installers' file-version rules read),
    # with the flavour in its description. Compiled by llvm-rc, which needs
    # no SDK header and no preprocessor for it, and given to the linker as
    # the .res file, which it turns into the resource section itself, by
    # the same path in every build as the .def.
    morvalen_version_resource(rc morvalen morvalen.dll dll
        "morvalen: a file's last-access time (${MORVALEN_WINDOWS_FLAVOUR} build)")
    if(NOT MORVALEN_LLVM_RC)
        morvalen_find_tool(MORVALEN_LLVM_RC llvm NAMES llvm-rc llvm-rc-19)
    endif()
    set(res ${CMAKE_CURRENT_BINARY_DIR}/morvalen.res)
    # llvm-rc reads an argument that starts with / as an option, as rc.exe
    # does: a tree under /check or /dev reads as /c or /d and its value,
    # and the script goes missing. After --, an argument is a file.
    add_custom_command(OUTPUT ${res}
        COMMAND ${MORVALEN_LLVM_RC} -no-preprocess -fo ${res} -- ${rc}
        DEPENDS ${rc} ${PROJECT_SOURCE_DIR}/cmake/templates/version.rc.in
        COMMENT "The version resource of morvalen.dll"
        VERBATIM)
    add_custom_target(morvalen_version_resource DEPENDS ${res})
    add_dependencies(morvalen morvalen_version_resource)
    file(RELATIVE_PATH res_in_build ${link_folder} ${res})
    target_link_options(morvalen PRIVATE "LINKER:${res_in_build}")
    set_property(TARGET morvalen APPEND PROPERTY LINK_DEPENDS ${res})
endif()
set_target_properties(morvalen PROPERTIES
    PREFIX ""
    PDB_NAME morvalen)
