# Static checks of the project's own code, run as tests of the native tree:
# formatting, clang-tidy for each build of the sources, and cppcheck. Any
# finding fails. Each tool is needed: a missing one stops the configuration
# and names the Debian package (MORVALEN_LINT=OFF leaves them out).
morvalen_find_tool(MORVALEN_CLANG_FORMAT clang-format NAMES clang-format clang-format-14)
morvalen_find_tool(MORVALEN_CLANG_TIDY clang-tidy NAMES clang-tidy clang-tidy-14)
morvalen_find_tool(MORVALEN_RUN_CLANG_TIDY clang-tidy NAMES run-clang-tidy run-clang-tidy-14)
morvalen_find_tool(MORVALEN_CPPCHECK cppcheck NAMES cppcheck)
morvalen_find_tool(MORVALEN_MINGW_X86_CXX g++-mingw-w64-i686 NAMES i686-w64-mingw32-g++-posix i686-w64-mingw32-g++)
# A bounded number of clang-tidy processes, however many cores there are.
cmake_host_system_information(RESULT morvalen_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(morvalen_cores GREATER 8)
    set(morvalen_cores 8)
endif()

file(GLOB_RECURSE morvalen_lint_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/include/*.h
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
    ${PROJECT_SOURCE_DIR}/host/*.h ${PROJECT_SOURCE_DIR}/host/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)

add_test(NAME lint.clang_format
    COMMAND ${MORVALEN_CLANG_FORMAT} --dry-run -Werror ${morvalen_lint_sources})

add_test(NAME lint.clang_tidy
    COMMAND ${MORVALEN_RUN_CLANG_TIDY} -quiet -j ${morvalen_cores} -p ${PROJECT_BINARY_DIR}
        # GCC's link-time optimisation flags mean nothing to clang.
        -extra-arg=-Wno-ignored-optimization-argument "${PROJECT_SOURCE_DIR}/(src|host|tests|bench|fuzz)/")

# The Windows sources, as their own compilers see them: the module's, both
# flavours, for each architecture that src/win32/ has.
set(src ${PROJECT_SOURCE_DIR}/src)
function(morvalen_lint_windows_module platform)
    # The architecture's facts, in this function's scope alone.
    include(${platform})
    add_test(NAME lint.clang_tidy_${MORVALEN_PACKAGE_SUFFIX}_module
        COMMAND ${MORVALEN_CLANG_TIDY} --quiet
            ${src}/query.cpp ${src}/items.cpp ${src}/win32/file_status_reference.cpp
            ${src}/win32/file_status_runtime_free.cpp ${src}/win32/entry.cpp
            -- --target=${MORVALEN_MSVC_TRIPLE} -std=c++20 -ffreestanding -nostdinc++ -DMORVALEN_BUILDING
            -isystem ${src}/win32/freestanding -I${PROJECT_SOURCE_DIR}/include -I${src})
endfunction()
file(GLOB windows_platforms ${src}/win32/*/platform.cmake)
foreach(platform IN LISTS windows_platforms)
    morvalen_lint_windows_module(${platform})
endforeach()

# MinGW's own search list, whichever version it is.
execute_process(COMMAND ${MORVALEN_MINGW_X86_CXX} -E -x c++ - -v INPUT_FILE /dev/null
    OUTPUT_QUIET ERROR_VARIABLE mingw_search RESULT_VARIABLE mingw_result)
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" mingw_search "${mingw_search}")
string(REGEX MATCHALL "[^ \n]+" mingw_dirs "${CMAKE_MATCH_1}")
if(NOT mingw_result EQUAL 0 OR NOT mingw_dirs)
    message(FATAL_ERROR "${MORVALEN_MINGW_X86_CXX} gives no include search list")
endif()
list(TRANSFORM mingw_dirs PREPEND "-isystem")
add_test(NAME lint.clang_tidy_win32_hosts
    COMMAND ${MORVALEN_CLANG_TIDY} --quiet
        ${PROJECT_SOURCE_DIR}/host/module_loader_win32.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/scratch_win32.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/platform_win32.cpp
        ${PROJECT_SOURCE_DIR}/tests/win32/runtime/stat64i32.cpp
        -- --target=i686-w64-mingw32 -std=c++20 -DMORVALEN_TEST_MODULE_BINDS_RUNTIME=1
        -I${PROJECT_SOURCE_DIR}/include -I${src} -I${src}/win32
        -I${PROJECT_SOURCE_DIR}/host -I${PROJECT_SOURCE_DIR}/tests/support -I${PROJECT_SOURCE_DIR}/tests/win32
        ${mingw_dirs})

add_test(NAME lint.cppcheck
    COMMAND ${MORVALEN_CPPCHECK} --enable=warning,style,performance,portability --error-exitcode=1
        --inline-suppr --std=c++20 --quiet --library=googletest --suppress=useStlAlgorithm
        -I ${PROJECT_SOURCE_DIR}/include -I ${PROJECT_SOURCE_DIR}/src -I ${PROJECT_SOURCE_DIR}/host
        -I ${PROJECT_SOURCE_DIR}/tests/support -I ${PROJECT_SOURCE_DIR}/tests/behaviour
        ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/host ${PROJECT_SOURCE_DIR}/tests
        ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/fuzz)
