# The native tree's own tests, after the shared ones: the behaviour suite
# directly and the benchmark's no-allocation run; then, as developer checks,
# the built file, the header under old compilers, valgrind, two suites at
# once, the linters, the package as each kind of consumer takes it, and the
# README's examples.
if(TARGET morvalen_behaviour_tests)
    add_dependencies(morvalen_behaviour_tests morvalen)
    # A suite built for another machine is listed when CTest runs it, not
    # after it is linked: the machine that builds it may be unable to run it.
    set(discovery POST_BUILD)
    if(CMAKE_CROSSCOMPILING)
        set(discovery PRE_TEST)
    endif()
    gtest_discover_tests(morvalen_behaviour_tests DISCOVERY_MODE ${discovery})
endif()
# Not a timing: a short run that fails if a query allocates on the heap.
if(TARGET morvalen_bench)
    add_test(NAME bench.no_heap_allocation
        COMMAND morvalen_bench --benchmark_filter=side_by_side --benchmark_min_time=0.01)
endif()
# The demo host with a module named as a file in the current directory (as
# under Wine).
morvalen_test_work(demo.bare_module_name work)
add_test(NAME demo.bare_module_name COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:morvalen-query>
    -DMODULE=$<TARGET_FILE:morvalen> -DNAME=libmorvalen.so.1 -DWORK=${work} -DFILE=${demo_file}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/demo/bare_module_name.cmake)
# A sanitized module needs its runtime, and a module for another machine
# (i386) that machine's tools: only the plain native one is checked further.
if(NOT MORVALEN_DEVELOPER_MODE OR NOT MORVALEN_SANITIZE STREQUAL "" OR CMAKE_CROSSCOMPILING)
    return()
endif()

morvalen_find_python()
# The demo host's names against ls's own for the same files, with names
# that only this side's file systems hold, and its options.
morvalen_test_work(demo.names work)
morvalen_python_test(demo.names demo/names.py $<TARGET_FILE:morvalen-query> ${work})
# scripts/demo.sh from another folder, with a path relative to it.
morvalen_test_work(demo.concurrent_runs work)
add_test(NAME demo.concurrent_runs COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/demo/concurrent_runs.cmake)
morvalen_test_work(demo.script_from_elsewhere work)
add_test(NAME demo.script_from_elsewhere COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/demo/script_from_elsewhere.cmake)
morvalen_find_tool(MORVALEN_VALGRIND valgrind NAMES valgrind)
morvalen_find_tool(MORVALEN_READELF binutils NAMES readelf)
morvalen_find_tool(MORVALEN_CLANGXX clang NAMES clang++ clang++-14)
morvalen_find_tool(MORVALEN_GXX g++ NAMES g++ g++-12)
morvalen_find_tool(MORVALEN_LLVM_NM llvm NAMES llvm-nm llvm-nm-14)
morvalen_find_tool(MORVALEN_PKG_CONFIG pkg-config NAMES pkg-config pkgconf)

# A check written as a CMake script, given its inputs as -D definitions.
function(morvalen_script_test name script)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${CMAKE_CURRENT_SOURCE_DIR}/${script})
endfunction()
# A whole consumer project in tests/downstream/, built and run by CTest.
function(morvalen_downstream_test name project)
    morvalen_test_work(${name} work)
    add_test(NAME ${name}
        COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${CMAKE_CURRENT_SOURCE_DIR}/downstream/${project} ${work}
            --build-generator ${CMAKE_GENERATOR} --build-makeprogram ${CMAKE_MAKE_PROGRAM}
            --build-options -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} ${ARGN}
            --test-command downstream_host)
endfunction()

morvalen_python_test(module.elf binary/check_module.py elf $<TARGET_FILE:morvalen>)
# The interface held to the last release's (abi/), where there is a
# baseline for this architecture and the module has the DWARF that abidiff
# reads types from; and the breaks it must catch.
set(abi_baseline ${PROJECT_SOURCE_DIR}/abi/libmorvalen.so.1.${CMAKE_LIBRARY_ARCHITECTURE}.abi)
if(NOT MORVALEN_DEVELOPER_MODE)
elseif(NOT EXISTS ${abi_baseline})
    message(STATUS "No ABI check: abi/ holds no baseline for ${CMAKE_LIBRARY_ARCHITECTURE}")
elseif(NOT CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
    message(STATUS "No ABI check: a ${CMAKE_BUILD_TYPE} build has no DWARF for abidiff to read")
else()
    morvalen_find_tool(MORVALEN_ABIDIFF abigail-tools NAMES abidiff)
    add_test(NAME abi.native COMMAND ${MORVALEN_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/abi.py elf ${abi_baseline}
        $<TARGET_FILE:morvalen>)
    add_test(NAME abi.native_catches_breaks COMMAND ${MORVALEN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/abi/abi_faults.py
        elf ${PROJECT_SOURCE_DIR}/scripts/abi.py ${abi_baseline} ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
    set_tests_properties(abi.native abi.native_catches_breaks PROPERTIES ENVIRONMENT "MORVALEN_ABIDIFF=${MORVALEN_ABIDIFF}")
endif()
morvalen_python_test(header.old_compilers header/check_header.py
    ${MORVALEN_CLANGXX} ${MORVALEN_GXX} ${MORVALEN_LLVM_NM} ${PROJECT_SOURCE_DIR}/include)
morvalen_python_test(concurrent.two_suites support/two_at_once.py
    $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1 -- $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1)

# The whole suite, failure paths included, reads nothing uninitialised and
# leaks nothing.
add_test(NAME memcheck.behaviour_suite
    COMMAND ${MORVALEN_VALGRIND} --quiet --error-exitcode=1 --leak-check=full
        --errors-for-leak-kinds=definite,indirect --track-origins=yes --fair-sched=yes
        $<TARGET_FILE:morvalen_behaviour_tests> --gtest_brief=1)
set_tests_properties(memcheck.behaviour_suite PROPERTIES ENVIRONMENT "MORVALEN_MODULE=$<TARGET_FILE:morvalen>")

if(MORVALEN_LINT)
    include(trees/lint.cmake)
endif()
if(MORVALEN_BUILD_MATRIX)
    include(trees/build_matrix.cmake)
endif()

# A user's plain build and install, with default options and no GoogleTest.
morvalen_test_work(package.plain_build work)
morvalen_script_test(package.plain_build packaging/plain_build.cmake
    -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DGENERATOR=${CMAKE_GENERATOR}
    -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCXX=${CMAKE_CXX_COMPILER} -DFILE=${demo_file})

# The fortify level a builder's flags choose stands, with one configuration
# and with several.
morvalen_test_work(package.fortify_level work)
morvalen_script_test(package.fortify_level packaging/fortify_level.cmake
    -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DGENERATOR=Ninja
    -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCXX=${CMAKE_CXX_COMPILER})
morvalen_test_work(package.fortify_level_multi_config work)
morvalen_script_test(package.fortify_level_multi_config packaging/fortify_level.cmake
    -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} "-DGENERATOR=Ninja Multi-Config"
    -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCXX=${CMAKE_CXX_COMPILER})

# Installed to one prefix and moved: what works from there works from any.
morvalen_test_work(package.install_relocated work)
set(prefix ${work}/prefix)
morvalen_script_test(package.install_relocated packaging/install_relocated.cmake
    -DBUILD=${PROJECT_BINARY_DIR} -DPREFIX=${prefix})
morvalen_downstream_test(package.find_package find_package -DCMAKE_PREFIX_PATH=${prefix})
morvalen_test_work(package.pkg_config work)
morvalen_script_test(package.pkg_config packaging/pkg_config_host.cmake
    -DPKG_CONFIG=${MORVALEN_PKG_CONFIG} -DPREFIX=${prefix} -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DCXX=${CMAKE_CXX_COMPILER}
    -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/host.cpp -DOUTPUT=${work}/pkg_config_host)
add_test(NAME package.installed_demo COMMAND ${prefix}/bin/morvalen-query ${demo_file})
morvalen_test_work(package.installed_demo_without_library work)
morvalen_script_test(package.installed_demo_without_library demo/installed_without_library.cmake
    -DHOST=${prefix}/bin/morvalen-query -DOTHER=$<TARGET_FILE_DIR:morvalen> -DWORK=${work} -DFILE=${demo_file})
set_tests_properties(package.installed_demo PROPERTIES PASS_REGULAR_EXPRESSION "status 0, quotient")
set_tests_properties(package.install_relocated PROPERTIES FIXTURES_SETUP installed)
morvalen_python_test(package.readme_install_list docs/readme_install_list.py ${PROJECT_SOURCE_DIR}/README.md ${prefix})
set_tests_properties(package.find_package package.pkg_config package.installed_demo
    package.installed_demo_without_library package.readme_install_list
    PROPERTIES FIXTURES_REQUIRED installed)

morvalen_downstream_test(package.add_subdirectory subdirectory -DMORVALEN_SOURCE_DIR=${PROJECT_SOURCE_DIR})
morvalen_python_test(package.manual_page packaging/manual_page.py
    ${PROJECT_SOURCE_DIR}/host/morvalen-query.1 $<TARGET_FILE:morvalen-query> ${PROJECT_VERSION})
# The Windows zips' README.txt names each path form where the parity suite
# expects the two DLLs to differ.
morvalen_python_test(package.readme_txt_differences zips/readme_txt_differences.py
    ${CMAKE_CURRENT_SOURCE_DIR}/behaviour/path_forms_test.cpp ${PROJECT_SOURCE_DIR}/cmake/templates/README.txt.in)
# The source package from git's index, whatever a reader saved in the tree.
find_package(Git QUIET)
if(Git_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    morvalen_test_work(package.source_leaves_out_untracked work)
    morvalen_script_test(package.source_leaves_out_untracked packaging/source_leaves_out_untracked.cmake
        -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DGIT=${GIT_EXECUTABLE})
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog)
    morvalen_script_test(package.changelog_version packaging/changelog_version.cmake
        -DCHANGELOG=${PROJECT_SOURCE_DIR}/debian/changelog -DNEWS=${PROJECT_SOURCE_DIR}/NEWS.md -DVERSION=${PROJECT_VERSION})
else()
    # The release tarball has no debian/; the source package has.
    add_test(NAME package.changelog_version COMMAND ${CMAKE_COMMAND} -E echo
        "skipped: needs debian/changelog, which the source package has and the release tarball does not")
    set_tests_properties(package.changelog_version PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endif()

# The stages that the release tarball and the source package run, and why
# the others cannot: a check of the developer's test command, not of a
# distribution's build.
if(MORVALEN_DEVELOPER_MODE AND EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog)
    morvalen_test_work(package.tarball_stages work)
    morvalen_python_test(package.tarball_stages packaging/tarball_stages.py ${PROJECT_SOURCE_DIR} ${work})
endif()
# The README's plain build, then its examples, in a copy of the checkout.
morvalen_python_test(example.readme docs/readme_examples.py ${PROJECT_SOURCE_DIR}/README.md ${MORVALEN_CLANGXX})
set_tests_properties(example.readme PROPERTIES TIMEOUT 600)
# Every command of README.md and HACKING.md is run by a test or says why not;
# the test command runs the ones that need every tree built.
morvalen_python_test(docs.commands docs/doc_commands.py check ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/HACKING.md)
morvalen_python_test(docs.commands_faults docs/doc_commands_test.py ${CMAKE_CURRENT_SOURCE_DIR}/docs/doc_commands.py)
morvalen_python_test(docs.output docs/doc_output_test.py)
morvalen_python_test(docs.layout docs/layout_names.py ${PROJECT_SOURCE_DIR}/HACKING.md ${PROJECT_SOURCE_DIR})
# The README's platforms and the cross builds that the test command runs:
# Debian's list, where this is Debian.
find_program(MORVALEN_DPKG_ARCHITECTURE dpkg-architecture)
if(MORVALEN_DPKG_ARCHITECTURE)
    morvalen_python_test(docs.readme_platforms docs/readme_platforms.py ${PROJECT_SOURCE_DIR}/README.md
        ${PROJECT_SOURCE_DIR})
endif()
# The README's table of inputs and the suites that hold the module to it.
morvalen_python_test(docs.readme_inputs docs/readme_inputs.py ${PROJECT_SOURCE_DIR}/README.md
    $<TARGET_FILE:morvalen_behaviour_tests>)
morvalen_python_test(example.python_ctypes examples/python_ctypes_test.py $<TARGET_FILE:morvalen>)
# The test command's runner, interrupted and left a process, with stand-ins
# for ctest.
morvalen_test_work(stages.runner work)
file(MAKE_DIRECTORY ${work})
morvalen_python_test(stages.runner stages/run_test.py ${PROJECT_SOURCE_DIR}/tests/stages/run.py ${work})
# What a failed stage says of its failed tests, from a log of ctest's.
morvalen_test_work(stages.failures work)
morvalen_python_test(stages.failures stages/failures_test.py ${PROJECT_SOURCE_DIR}/tests/stages/failures.py ${work})
# What the benchmark's figures say, from fixture runs of its harnesses.
morvalen_test_work(bench.ratios work)
morvalen_python_test(bench.ratios bench/ratios_test.py ${PROJECT_SOURCE_DIR}/scripts/bench_ratios.py ${work})
# A stage's kept verdict, with stand-in stages in a checkout of their own.
morvalen_test_work(stages.kept_verdicts work)
file(MAKE_DIRECTORY ${work})
morvalen_python_test(stages.kept_verdicts stages/stage_test.py ${PROJECT_SOURCE_DIR}/tests/stages/stage.sh
    ${PROJECT_SOURCE_DIR}/tests/stages/inputs.py ${work})
