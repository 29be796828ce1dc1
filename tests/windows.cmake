# The Windows hosts tree's own tests, after the shared ones, all under Wine in
# one prefix of the build tree: the behaviour suite against each runtime the
# flavour can meet, two suites at once, the PE checks and the doctored copies
# they must reject, the demo host where the runtime is missing, times only the
# file system sets, a host in the platform compiler's ABI, the zip and the
# install prefix. The first test makes the prefix, the last stops its server.
morvalen_find_python()
morvalen_find_tool(MORVALEN_LLVM_READOBJ llvm NAMES llvm-readobj llvm-readobj-14)
morvalen_find_tool(MORVALEN_LLVM_OBJDUMP llvm NAMES llvm-objdump llvm-objdump-14)
morvalen_find_tool(MORVALEN_OBJDUMP ${MORVALEN_OBJDUMP_PACKAGE} NAMES ${MORVALEN_OBJDUMP_NAME})

# Windows' own name for a file of this machine, as Wine maps it.
function(morvalen_wine_path variable path)
    string(REPLACE "/" "\\" path "Z:${path}")
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()
# A check written as a CMake script, given the Wine runner and its prefix.
function(morvalen_wine_script_test name script)
    # The runner as one argument: the scripts take it as a list.
    string(REPLACE ";" "\\;" run "${MORVALEN_WINE_RUN}")
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DRUN=${run} -DPREFIX=${MORVALEN_WINEPREFIX} ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/${script})
endfunction()

# The reference build runs against runtimes deployed beside it; the
# runtime-free build runs with none anywhere.
if(MORVALEN_WINDOWS_FLAVOUR STREQUAL "reference")
    add_subdirectory(win32/runtime)
    set(binds_runtime 1)
else()
    set(binds_runtime 0)
endif()
target_compile_definitions(morvalen_behaviour_tests PRIVATE MORVALEN_TEST_MODULE_BINDS_RUNTIME=${binds_runtime})
target_include_directories(morvalen_behaviour_tests PRIVATE win32)
add_dependencies(morvalen_behaviour_tests morvalen_modules)
if(binds_runtime)
    add_dependencies(morvalen_behaviour_tests morvalen_test_runtime morvalen_wine_deployment)
endif()

gtest_discover_tests(morvalen_behaviour_tests
    DISCOVERY_MODE PRE_TEST
    # The first run makes the Wine prefix.
    DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED wine)
if(binds_runtime)
    # The same suite against Wine's own runtime.
    morvalen_wine_path(wine_runtime_module "${MORVALEN_WINE_RUNTIME_DIR}/morvalen.dll")
    gtest_discover_tests(morvalen_behaviour_tests
        TEST_PREFIX wine_msvcr80.
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "MORVALEN_MODULE=${wine_runtime_module}")
endif()

# Two suites at once in two prefixes, whose process ids repeat.
set(second_prefix ${MORVALEN_WINEPREFIX}-second)
morvalen_python_test(concurrent.two_suites support/two_at_once.py
    ${MORVALEN_WINE_RUN} ${MORVALEN_WINEPREFIX} $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1
    -- ${MORVALEN_WINE_RUN} ${second_prefix} $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1
    --finally ${MORVALEN_WINE_RUN} ${second_prefix} --stop)
set_tests_properties(concurrent.two_suites PROPERTIES RUN_SERIAL ON)

# Each flavour's DLL as built here; the zip ships both.
foreach(flavour reference:reference:${MORVALEN_REFERENCE_DIR} runtime_free:runtime-free:${MORVALEN_RUNTIME_FREE_DIR})
    string(REPLACE ":" ";" flavour "${flavour}")
    list(GET flavour 0 name)
    list(GET flavour 1 flavour_name)
    list(GET flavour 2 directory)
    morvalen_python_test(module.pe.${name} binary/check_module.py pe ${MORVALEN_WINDOWS_ARCH} ${flavour_name}
        ${directory}/morvalen.dll ${directory}/morvalen.pdb ${directory}/morvalen.lib)
endforeach()
morvalen_python_test(module.pe_catches_doctored_copies binary/doctored_module.py
    ${CMAKE_CURRENT_SOURCE_DIR}/binary/check_module.py ${MORVALEN_WINDOWS_ARCH} ${MORVALEN_WINDOWS_FLAVOUR}
    ${MORVALEN_MODULE_DLL} ${MORVALEN_MODULE_PDB} ${MORVALEN_MODULE_IMPLIB}
    ${PROJECT_SOURCE_DIR}/src/win32/${MORVALEN_WINDOWS_NAMES}/morvalen.def ${MORVALEN_DLLTOOL}
    ${MORVALEN_DLLTOOL_MACHINE})

# Where the runtime is not installed, the reference build cannot load and the
# host says what is missing and what needs nothing; the runtime-free build
# loads there.
if(binds_runtime)
    morvalen_wine_path(lone_module "${MORVALEN_NO_RUNTIME_DIR}/morvalen.dll")
    morvalen_wine_path(runtime_free_module "${MORVALEN_RUNTIME_FREE_DIR}/morvalen.dll")
    morvalen_demo_test(runtime_free_module_without_runtime 0 "status 0, quotient" "^$"
        --module ${runtime_free_module} ${demo_file})
else()
    morvalen_wine_path(lone_module "${MORVALEN_REFERENCE_DIR}/morvalen.dll")
endif()
morvalen_demo_test(module_without_runtime 2 "^$"
    "\\(error 126[^\n]*Microsoft.VC80.DebugCRT 8.0.50727.762 \\(${MORVALEN_MANIFEST_ARCHITECTURE}\\), which is not installed; the runtime-free build"
    --module ${lone_module} ${demo_file})

# A bare --module name is the file in the current directory, not the DLL
# beside the program; the runtime-free DLL loads from anywhere.
morvalen_test_work(demo.bare_module_name work)
morvalen_wine_script_test(demo.bare_module_name demo/bare_module_name.cmake
    -DHOST=$<TARGET_FILE:morvalen-query> -DMODULE=${MORVALEN_RUNTIME_FREE_DIR}/morvalen.dll -DNAME=morvalen.dll
    -DWORK=${work} -DFILE=${demo_file})

morvalen_wine_path(module_under_test "${MORVALEN_MODULE_DLL}")
morvalen_wine_script_test(demo.times_only_the_file_system_sets win32/file_system_times.cmake
    -DHOST=$<TARGET_FILE:morvalen-query> -DMODULE=${module_under_test} -DFLAVOUR=${MORVALEN_WINDOWS_FLAVOUR})

# A host in the platform compiler's ABI, against the installed header and one
# flavour's import library. The reference build gets the stand-in runtime
# beside it, in the part of the one Windows provides.
if(binds_runtime)
    set(abi_flavour -DFLAVOUR=reference -DRUNTIME=$<TARGET_FILE_DIR:morvalen_test_runtime>)
else()
    set(abi_flavour -DFLAVOUR=runtime-free)
endif()
morvalen_test_work(package.platform_abi_host work)
morvalen_wine_script_test(package.platform_abi_host packaging/platform_abi_host.cmake
    -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi
    -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN} -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
    -DCLANGXX=${MORVALEN_CLANGXX} -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL} ${abi_flavour})

if(binds_runtime)
    # The zip is made from the reference build's tree.
    morvalen_test_work(package.zip_loads_under_wine work)
    morvalen_wine_script_test(package.zip_loads_under_wine packaging/zip_host.cmake
        -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work} -DNAME=${MORVALEN_PACKAGE_NAME}
        -DRUNTIME=$<TARGET_FILE_DIR:morvalen_test_runtime> -DFILE=${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt
        -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN}
        -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCLANGXX=${MORVALEN_CLANGXX}
        -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL})
endif()

# The module of this tree's flavour, built twice elsewhere, byte for byte.
get_filename_component(module_toolchain_name ${MORVALEN_MODULE_TOOLCHAIN} NAME)
morvalen_test_work(package.reproducible_module work)
add_test(NAME package.reproducible_module
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DTOOLCHAIN_NAME=${module_toolchain_name}
        -DFLAVOUR=${MORVALEN_WINDOWS_FLAVOUR} -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
        -DCLANGXX=${MORVALEN_CLANGXX} -DLLD_LINK=${MORVALEN_LLD_LINK} -DDLLTOOL=${MORVALEN_DLLTOOL}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_module.cmake)

# `cmake --install` with no prefix stays inside the build tree.
morvalen_test_work(package.default_install_prefix work)
add_test(NAME package.default_install_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/default_install_prefix.cmake)

# Every test here runs in the prefix; the last one stops its server, so that
# nothing is left running.
get_directory_property(wine_tests TESTS)
set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine)
# The first program makes the prefix, and Wine says so on standard error,
# which the demo host's checks read.
add_test(NAME wine.prefix COMMAND ${MORVALEN_WINE_RUN} ${MORVALEN_WINEPREFIX} $<TARGET_FILE:morvalen-query> --version)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.stop COMMAND ${MORVALEN_WINE_RUN} ${MORVALEN_WINEPREFIX} --stop)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
