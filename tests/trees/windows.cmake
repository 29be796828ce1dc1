# The Windows hosts tree's own tests, after the shared ones, all under Wine in
# one prefix of the build tree, for both flavours: the behaviour suite of
# each flavour, the reference build's against two runtimes; two suites at
# once; each flavour's module checks, platform-ABI host and file-system
# times; the demo host where the runtime is missing; the zip, the install
# prefix and clang-tidy over the hosts' Windows sources. The first test starts
# the prefix's server and makes the prefix, the last stops the server.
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
include(trees/module_checks.cmake)

# The reference build runs against runtimes deployed beside it; the
# runtime-free build runs with none anywhere.
add_subdirectory(win32/runtime)
add_dependencies(morvalen_behaviour_tests morvalen_modules morvalen_test_runtime morvalen_wine_deployment
    morvalen_debug_deployment)
target_include_directories(morvalen_behaviour_tests PRIVATE win32)
# The suite runs through support/wine_gtest.py, which takes the verdict
# from its XML report in one case alone: Wine's own crash as the process
# ends, after the verdict was written.
set(gtest_runner ${MORVALEN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/support/wine_gtest.py ${MORVALEN_WINE_RUN})
set_target_properties(morvalen_behaviour_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${gtest_runner};${MORVALEN_WINEPREFIX}")
morvalen_python_test(support.wine_gtest support/wine_gtest_test.py ${CMAKE_CURRENT_SOURCE_DIR}/support/wine_gtest.py)

# The behaviour suite once per flavour and runtime, its names prefixed with
# them: the reference build beside the suite against the stand-in, the same
# against Wine's own runtime, and the runtime-free build.
function(morvalen_behaviour_suite prefix flavour module)
    gtest_discover_tests(morvalen_behaviour_tests
        TEST_PREFIX ${prefix}
        DISCOVERY_MODE PRE_TEST
        # The first run makes the Wine prefix.
        DISCOVERY_TIMEOUT 120
        # Each property takes one value here, so the two variables go in two.
        PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "MORVALEN_MODULE=${module}"
            ENVIRONMENT_MODIFICATION "MORVALEN_MODULE_FLAVOUR=set:${flavour}")
endfunction()
morvalen_wine_path(reference_module "${MORVALEN_REFERENCE_DIR}/morvalen.dll")
morvalen_wine_path(wine_runtime_module "${MORVALEN_WINE_RUNTIME_DIR}/morvalen.dll")
morvalen_wine_path(runtime_free_module "${MORVALEN_RUNTIME_FREE_DIR}/morvalen.dll")
morvalen_behaviour_suite(reference. reference ${reference_module})
morvalen_behaviour_suite(wine_msvcr80. reference ${wine_runtime_module})
morvalen_behaviour_suite(runtime_free. runtime-free ${runtime_free_module})
# Both flavours again as Debug builds, the reference one beside the stand-in.
morvalen_wine_path(debug_reference_module "${MORVALEN_DEBUG_REFERENCE_DIR}/morvalen.dll")
morvalen_wine_path(debug_runtime_free_module "${MORVALEN_DEBUG_RUNTIME_FREE_DIR}/morvalen.dll")
morvalen_behaviour_suite(debug_reference. reference ${debug_reference_module})
morvalen_behaviour_suite(debug_runtime_free. runtime-free ${debug_runtime_free_module})

# Two suites at once in two prefixes, whose process ids repeat: the
# reference build in one, the runtime-free build in the other.
set(second_prefix ${MORVALEN_WINEPREFIX}-second)
morvalen_python_test(concurrent.two_suites support/two_at_once.py
    ${gtest_runner} ${MORVALEN_WINEPREFIX} $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1
    -- ${CMAKE_COMMAND} -E env MORVALEN_MODULE=${runtime_free_module} MORVALEN_MODULE_FLAVOUR=runtime-free
    ${gtest_runner} ${second_prefix} $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1
    --finally ${MORVALEN_WINE_RUN} ${second_prefix} --stop)
set_tests_properties(concurrent.two_suites PROPERTIES RUN_SERIAL ON)

# Each flavour's DLL as built here, and what the zip ships of it.
foreach(flavour reference runtime-free)
    string(REPLACE "-" "_" name ${flavour})
    string(TOUPPER ${name} name)
    set(directory ${MORVALEN_${name}_DIR})
    string(REPLACE "-" "_" project morvalen_${flavour})
    morvalen_module_checks(${flavour} ${PROJECT_BINARY_DIR}/${project}
        ${directory}/morvalen.dll ${directory}/morvalen.pdb ${directory}/morvalen.lib)
endforeach()

# Where the runtime is not installed, the reference build cannot load and the
# host says what is missing and what needs nothing; the runtime-free build
# loads there.
morvalen_wine_path(lone_module "${MORVALEN_NO_RUNTIME_DIR}/morvalen.dll")
morvalen_demo_test(runtime_free_module_without_runtime 0 "status 0, quotient" "^$"
    --module ${runtime_free_module} ${demo_file})
morvalen_demo_test(module_without_runtime 2 "^$"
    "\\(error 126[^\n]*Microsoft.VC80.DebugCRT 8.0.50727.762 \\(${MORVALEN_MANIFEST_ARCHITECTURE}\\), which is not installed; the runtime-free build"
    --module ${lone_module} ${demo_file})

# A bare --module name is the file in the current directory, not the DLL
# beside the program; the runtime-free DLL loads from anywhere.
morvalen_test_work(demo.bare_module_name work)
morvalen_wine_script_test(demo.bare_module_name demo/bare_module_name.cmake
    -DHOST=$<TARGET_FILE:morvalen-query> -DMODULE=${MORVALEN_RUNTIME_FREE_DIR}/morvalen.dll -DNAME=morvalen.dll
    -DWORK=${work} -DFILE=${demo_file})

# Times only the file system sets, read through each flavour.
morvalen_wine_script_test(demo.times_only_the_file_system_sets.reference win32/file_system_times.cmake
    -DHOST=$<TARGET_FILE:morvalen-query> -DMODULE=${reference_module} -DFLAVOUR=reference)
morvalen_wine_script_test(demo.times_only_the_file_system_sets.runtime_free win32/file_system_times.cmake
    -DHOST=$<TARGET_FILE:morvalen-query> -DMODULE=${runtime_free_module} -DFLAVOUR=runtime-free)

# A hosts tree builds both flavours and refuses the option that picks one,
# and does not keep it for the next configure.
morvalen_test_work(package.hosts_tree_refuses_a_flavour work)
add_test(NAME package.hosts_tree_refuses_a_flavour
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
        -DTOOLS=${MORVALEN_NESTED_TOOLS} -DFLAVOUR=runtime-free
        "-DSAYS=chooses the flavour of a module's own tree|Configure it without -DMORVALEN_WINDOWS_FLAVOUR"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/refused_flavour.cmake)

# A host in the platform compiler's ABI, against the installed header and
# each flavour's import library. The reference build gets the stand-in
# runtime beside it, in the part of the one Windows provides.
morvalen_platform_abi_host_test(reference -DRUNTIME=$<TARGET_FILE_DIR:morvalen_test_runtime>)
morvalen_platform_abi_host_test(runtime-free)

# The zip holds both flavours; the stand-in plays the system's runtime. The
# other processors' projects, the other processor's MinGW ones (with the
# processor set, without it, or with the building machine's) and a Linux
# one do not take it; this tree's own MinGW project links it, and MinGW
# projects of this processor that CMake tells no processor or another take it.
file(GLOB refused ${PROJECT_SOURCE_DIR}/cmake/toolchains/*-windows-msvc-clang.cmake
    ${PROJECT_SOURCE_DIR}/cmake/toolchains/*-w64-mingw32.cmake)
file(GLOB mingw_toolchains ${CMAKE_CURRENT_SOURCE_DIR}/downstream/mingw/*.cmake)
string(REGEX REPLACE "-.*" "" mingw_architecture ${MORVALEN_MINGW_TRIPLE})
set(mingw_accepted ${mingw_toolchains})
list(FILTER mingw_accepted INCLUDE REGEX "/${mingw_architecture}-[^/]*$")
list(REMOVE_ITEM mingw_toolchains ${mingw_accepted})
list(APPEND refused ${mingw_toolchains})
get_filename_component(own_toolchain "${MORVALEN_MODULE_TOOLCHAIN}" ABSOLUTE)
get_filename_component(own_mingw_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE)
list(REMOVE_ITEM refused "${own_toolchain}" "${own_mingw_toolchain}")
list(APPEND refused native)
string(REPLACE ";" "|" refused "${refused}")
string(REPLACE ";" "|" mingw_accepted "${mingw_accepted}")
morvalen_zip_test(-DRUNTIME=$<TARGET_FILE_DIR:morvalen_test_runtime> -DFILE=${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt
    "-DREFUSED=${refused}" -DMINGW_TOOLCHAIN=${own_mingw_toolchain} -DMINGW_CXX=${CMAKE_CXX_COMPILER}
    -DMINGW_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/mingw "-DMINGW_ACCEPTED=${mingw_accepted}")

# The hosts' Windows sources, which the native tree does not compile, with
# the flags their targets here were built with. clang cannot find MinGW's
# C++ headers by itself; CMake found the compiler's own search list, less
# GCC's own intrinsics headers, which clang replaces with its own.
if(MORVALEN_LINT)
    morvalen_find_tool(MORVALEN_RUN_CLANG_TIDY clang-tidy-19 NAMES run-clang-tidy-19)
    set(search_list ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(FILTER search_list EXCLUDE REGEX "/lib/gcc/[^/]+/[^/]+/include(-fixed)?$")
    list(TRANSFORM search_list PREPEND "-extra-arg=-isystem")
    morvalen_clang_tidy_test(lint.clang_tidy_hosts ${MORVALEN_RUN_CLANG_TIDY} ${PROJECT_BINARY_DIR}
        "${PROJECT_SOURCE_DIR}/(host/.*_win32|tests/support/.*_win32|tests/win32/).*\\.cpp$"
        -extra-arg=--target=${MORVALEN_MINGW_TRIPLE} ${search_list})
endif()

# Every test here runs in the prefix; the last one stops its server, so that
# nothing is left running.
get_directory_property(wine_tests TESTS)
set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine)
# The first test starts the prefix's one server, which every program of the
# run connects to, and its program makes the prefix before any other runs
# (Wine says so on standard error, which the demo host's checks read).
add_test(NAME wine.prefix
    COMMAND ${MORVALEN_WINE_RUN} ${MORVALEN_WINEPREFIX} --start $<TARGET_FILE:morvalen-query> --version)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.stop COMMAND ${MORVALEN_WINE_RUN} ${MORVALEN_WINEPREFIX} --stop)
# --stop fails when a prefix's server cannot be stopped: a server program
# whose -k fails (3) and whose -w finds nothing to wait for, in a prefix of
# the test's own.
list(GET MORVALEN_WINE_RUN 0 wine_run_script)
list(GET MORVALEN_WINE_RUN 1 wine_arch)
list(GET MORVALEN_WINE_RUN 2 wine_loader)
morvalen_test_work(support.wine_run_stop_fails work)
file(MAKE_DIRECTORY ${work}/prefix)
file(WRITE ${work}/wineserver "#!/bin/sh\n[ \"$1\" = -w ] && exit 0\necho 'wineserver: cannot stop the server' >&2\nexit 3\n")
file(CHMOD ${work}/wineserver PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
add_test(NAME support.wine_run_stop_fails
    COMMAND ${CMAKE_COMMAND} -DEXIT=3 -DSTDOUT=^$ "-DSTDERR=^wine-run: could not stop the server of " -P ${CMAKE_CURRENT_SOURCE_DIR}/support/expect_run.cmake
        -- ${wine_run_script} ${wine_arch} ${wine_loader} ${work}/wineserver ${work}/prefix --stop)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
