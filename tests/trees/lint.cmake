# Static checks of the project's own code, run as tests of the native tree:
# formatting, clang-tidy over the tree's compile commands, and cppcheck. Any
# finding fails. Each Windows tree lints its own sources the same way
# (tests/trees/windows.cmake, tests/trees/module_checks.cmake). Each tool is needed: a
# missing one stops the configuration and names the Debian package
# (MORVALEN_LINT=OFF leaves them out). clang-format and clang-tidy are
# LLVM 19's, which Debian 12 and 13 both ship, so that both give one verdict.
morvalen_find_tool(MORVALEN_CLANG_FORMAT clang-format-19 NAMES clang-format-19)
morvalen_find_tool(MORVALEN_RUN_CLANG_TIDY clang-tidy-19 NAMES run-clang-tidy-19)
morvalen_find_tool(MORVALEN_CPPCHECK cppcheck NAMES cppcheck)

file(GLOB_RECURSE morvalen_lint_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/include/*.h
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
    ${PROJECT_SOURCE_DIR}/host/*.h ${PROJECT_SOURCE_DIR}/host/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)

# A failure names the files and the command that lays them out.
add_test(NAME lint.clang_format
    COMMAND sh -c [[
out=$("$0" --dry-run -Werror "$@" 2>&1) && exit 0
printf '%s\n' "$out"
files=$(printf '%s\n' "$out" | sed -n 's/:[0-9]*:[0-9]*: error: code should be clang-formatted.*//p' | sort -u | sed "s/.*/'&'/" | tr '\n' ' ')
echo "lint: laid out otherwise than $0 lays them out; to mend: $0 -i $files"
exit 1]] ${MORVALEN_CLANG_FORMAT} ${morvalen_lint_sources})

morvalen_clang_tidy_test(lint.clang_tidy ${MORVALEN_RUN_CLANG_TIDY} ${PROJECT_BINARY_DIR}
    "${PROJECT_SOURCE_DIR}/(src|host|tests|bench|fuzz)/"
    # GCC's link-time optimisation flags mean nothing to clang.
    -extra-arg=-Wno-ignored-optimization-argument)

add_test(NAME lint.cppcheck
    COMMAND ${MORVALEN_CPPCHECK} --enable=warning,style,performance,portability --error-exitcode=1
        --inline-suppr --std=c++20 --quiet --library=googletest --suppress=useStlAlgorithm
        # cppcheck 2.17 says where it limits its analysis; 2.10 does not.
        --suppress=normalCheckLevelMaxBranches
        -I ${PROJECT_SOURCE_DIR}/include -I ${PROJECT_SOURCE_DIR}/src -I ${PROJECT_SOURCE_DIR}/host
        -I ${PROJECT_SOURCE_DIR}/tests/support -I ${PROJECT_SOURCE_DIR}/tests/behaviour
        ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/host ${PROJECT_SOURCE_DIR}/tests
        ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/fuzz)
