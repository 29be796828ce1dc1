# The tests of a module's own tree, where no MinGW builds hosts (ARM64): the
# PE checks and the doctored copies they must reject, the module built twice
# byte for byte, the refused reference flavour, the install prefix, and
# freestanding hosts that this tree's own toolchain builds, run under the
# architecture's Wine in one session whose server stays up across them
# (scripts/arm64-wine.sh): the
# platform-ABI host against the installed SDK and against the unpacked zip,
# and a table of access times and failures. The first test starts the
# session, the last ends it.
morvalen_find_python()
morvalen_find_tool(MORVALEN_LLVM_READOBJ llvm NAMES llvm-readobj llvm-readobj-14)
morvalen_find_tool(MORVALEN_LLVM_OBJDUMP llvm NAMES llvm-objdump llvm-objdump-14)
# The session's root is made with it, once.
morvalen_find_tool(MORVALEN_MMDEBSTRAP mmdebstrap NAMES mmdebstrap)
set(session ${PROJECT_SOURCE_DIR}/scripts/arm64-wine.sh)

morvalen_python_test(module.pe.runtime_free binary/check_module.py pe ${MORVALEN_WINDOWS_ARCH} runtime-free
    $<TARGET_FILE:morvalen> $<TARGET_PDB_FILE:morvalen> $<TARGET_LINKER_FILE:morvalen>)
morvalen_python_test(module.pe_catches_doctored_copies binary/doctored_module.py
    ${CMAKE_CURRENT_SOURCE_DIR}/binary/check_module.py ${MORVALEN_WINDOWS_ARCH} runtime-free
    $<TARGET_FILE:morvalen> $<TARGET_PDB_FILE:morvalen> $<TARGET_LINKER_FILE:morvalen>
    ${PROJECT_SOURCE_DIR}/src/win32/${MORVALEN_WINDOWS_NAMES}/morvalen.def ${MORVALEN_DLLTOOL}
    ${MORVALEN_DLLTOOL_MACHINE})

# A host that queries each path of its command line, built as the platform
# compiler's users build theirs: C++98 as a 2005-era compiler sees it, the
# header and the import library, no C runtime, kernel32 alone. It lands
# beside the DLL.
add_executable(query_table_host freestanding/query_table_host.cpp)
morvalen_link_import_library(query_table_host
    ${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi/${MORVALEN_WINDOWS_NAMES}/kernel32.def)
target_compile_options(query_table_host PRIVATE
    -std=c++98 -fms-compatibility-version=14.00 -ffreestanding -nostdinc++ -Wall -Wextra -Werror)
target_link_libraries(query_table_host PRIVATE morvalen)
target_link_options(query_table_host PRIVATE
    -nostdlib "LINKER:/nodefaultlib" "LINKER:/entry:query_table_host"
    "SHELL:-Xlinker /subsystem:console,${MORVALEN_SUBSYSTEM_VERSION}")

# Each check under Wine: a CMake script given the session's runner (as one
# argument: the scripts take it as a list) and this tree.
string(REPLACE ";" "\\;" run "${session};run")
function(morvalen_session_script_test name script)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DRUN=${run} -DPREFIX=${PROJECT_BINARY_DIR} -DTREE=${PROJECT_BINARY_DIR} ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/${script})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED arm64_wine)
endfunction()

morvalen_test_work(module.access_times work)
morvalen_session_script_test(module.access_times freestanding/access_times.cmake
    -DHOST=$<TARGET_FILE:query_table_host> -DWORK=${work})

# The platform-ABI host against the installed header and import library.
morvalen_test_work(package.platform_abi_host work)
morvalen_session_script_test(package.platform_abi_host packaging/platform_abi_host.cmake
    -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi
    -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN} -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
    -DCLANGXX=${MORVALEN_CLANGXX} -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL} -DFLAVOUR=runtime-free)

# The zip, unpacked: what it holds, its text, a find_package consumer for
# ARM64, and none for x64.
morvalen_test_work(package.zip_loads_under_wine work)
morvalen_session_script_test(package.zip_loads_under_wine packaging/zip_host.cmake
    -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work} -DNAME=${MORVALEN_PACKAGE_NAME}
    -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN}
    -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCLANGXX=${MORVALEN_CLANGXX}
    -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL}
    -DX64_TOOLCHAIN=${PROJECT_SOURCE_DIR}/cmake/toolchains/x86_64-windows-msvc-clang.cmake)

# The module, built twice elsewhere, byte for byte.
get_filename_component(module_toolchain_name ${MORVALEN_MODULE_TOOLCHAIN} NAME)
morvalen_test_work(package.reproducible_module work)
add_test(NAME package.reproducible_module
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DTOOLCHAIN_NAME=${module_toolchain_name}
        -DFLAVOUR=runtime-free -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
        -DCLANGXX=${MORVALEN_CLANGXX} -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_module.cmake)

# The reference flavour, which this architecture cannot have, is refused
# at configure time.
morvalen_test_work(package.reference_flavour_refused work)
add_test(NAME package.reference_flavour_refused
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN}
        -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCLANGXX=${MORVALEN_CLANGXX}
        -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/refused_flavour.cmake)

# `cmake --install` with no prefix stays inside the build tree.
morvalen_test_work(package.default_install_prefix work)
add_test(NAME package.default_install_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/default_install_prefix.cmake)

# The session: its root is made on first use (a few minutes), the prefix
# in it takes a quarter of a minute.
add_test(NAME arm64_wine.start COMMAND ${session} start ${PROJECT_BINARY_DIR})
set_tests_properties(arm64_wine.start PROPERTIES FIXTURES_SETUP arm64_wine TIMEOUT 900
    ENVIRONMENT "MORVALEN_MMDEBSTRAP=${MORVALEN_MMDEBSTRAP}")
add_test(NAME arm64_wine.stop COMMAND ${session} stop ${PROJECT_BINARY_DIR})
set_tests_properties(arm64_wine.stop PROPERTIES FIXTURES_CLEANUP arm64_wine)
