# The tests of a module's own tree, where no MinGW builds hosts (ARM64): the
# module checks (tests/trees/module_checks.cmake), the refused reference flavour,
# and freestanding hosts that this tree's own toolchain builds, run under the
# architecture's Wine (scripts/arm64-wine-run.sh, in the root that
# scripts/setup.sh made) with one server that stays up across them: the
# platform-ABI host against the installed SDK and against the unpacked zip,
# and a table of access times and failures. The first test starts the
# server, the last ends it.
set(runner ${PROJECT_SOURCE_DIR}/scripts/arm64-wine-run.sh)

# Each check under Wine: a CMake script given the runner and this tree.
function(morvalen_wine_script_test name script)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DRUN=${runner} -DPREFIX=${PROJECT_BINARY_DIR} -DTREE=${PROJECT_BINARY_DIR} ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/${script})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED arm64_wine)
endfunction()
include(trees/module_checks.cmake)

morvalen_module_checks(runtime-free ${PROJECT_BINARY_DIR}
    $<TARGET_FILE:morvalen> $<TARGET_PDB_FILE:morvalen> $<TARGET_LINKER_FILE:morvalen>)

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

morvalen_test_work(module.access_times work)
morvalen_wine_script_test(module.access_times freestanding/access_times.cmake
    -DHOST=$<TARGET_FILE:query_table_host> -DWORK=${work})

# The same table against a Debug build of the module, the one a Windows
# developer makes first, which calls the compiler's memory functions that no
# optimised build calls: built from these sources with this tree's toolchain
# in a tree of its own, and copied, with the host, into bin/debug/.
include(ExternalProject)
set(debug_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/debug)
ExternalProject_Add(morvalen_debug
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${PROJECT_BINARY_DIR}/morvalen_debug"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}" -DCMAKE_BUILD_TYPE=Debug
        -DMORVALEN_BUILD_TESTS=OFF "-DMORVALEN_WERROR=${MORVALEN_WERROR}"
    INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${debug_dir}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different <BINARY_DIR>/bin/morvalen.dll ${debug_dir}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:query_table_host> ${debug_dir}
    BUILD_ALWAYS ON
    DEPENDS query_table_host)
morvalen_test_work(module.access_times_debug work)
morvalen_wine_script_test(module.access_times_debug freestanding/access_times.cmake
    -DHOST=${debug_dir}/$<TARGET_FILE_NAME:query_table_host> -DWORK=${work})

# The platform-ABI host against the installed header and import library.
morvalen_platform_abi_host_test(runtime-free)

# The zip, unpacked: what it holds, its text, a find_package consumer for
# ARM64, and none for x64, x86, MinGW or Linux.
set(toolchains ${PROJECT_SOURCE_DIR}/cmake/toolchains)
set(mingw_toolchains ${CMAKE_CURRENT_SOURCE_DIR}/downstream/mingw)
morvalen_zip_test("-DREFUSED=${toolchains}/x86_64-windows-msvc-clang.cmake|${toolchains}/i686-windows-msvc-clang.cmake|${toolchains}/x86_64-w64-mingw32.cmake|${mingw_toolchains}/x86_64-no-processor.cmake|${mingw_toolchains}/i686-on-amd64.cmake|native")

# The reference flavour, which this architecture cannot have, is refused
# at configure time.
morvalen_test_work(package.reference_flavour_refused work)
add_test(NAME package.reference_flavour_refused
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN}
        -DTOOLS=${MORVALEN_NESTED_TOOLS} -DFLAVOUR=reference
        "-DSAYS=MORVALEN_WINDOWS_FLAVOUR=reference cannot be built for|2005 debug runtime|-DMORVALEN_WINDOWS_FLAVOUR=runtime-free"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/refused_flavour.cmake)

# The server: the prefix in the tree takes a quarter of a minute to make.
add_test(NAME arm64_wine.start COMMAND ${runner} ${PROJECT_BINARY_DIR} --start $<TARGET_FILE:query_table_host> "(null)")
set_tests_properties(arm64_wine.start PROPERTIES FIXTURES_SETUP arm64_wine TIMEOUT 900)
add_test(NAME arm64_wine.stop COMMAND ${runner} ${PROJECT_BINARY_DIR} --stop)
set_tests_properties(arm64_wine.stop PROPERTIES FIXTURES_CLEANUP arm64_wine)
