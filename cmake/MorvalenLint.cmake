# Static checks of the project's own code, run as tests: formatting,
# clang-tidy for each build of the sources, and cppcheck. Any finding fails.
find_program(MORVALEN_CLANG_FORMAT clang-format)
find_program(MORVALEN_CLANG_TIDY clang-tidy)
find_program(MORVALEN_RUN_CLANG_TIDY run-clang-tidy)
find_program(MORVALEN_CPPCHECK cppcheck)

file(GLOB_RECURSE morvalen_lint_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/include/*.h
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
    ${PROJECT_SOURCE_DIR}/host/*.h ${PROJECT_SOURCE_DIR}/host/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)

if(MORVALEN_CLANG_FORMAT)
    add_test(NAME lint.clang_format
        COMMAND ${MORVALEN_CLANG_FORMAT} --dry-run -Werror ${morvalen_lint_sources})
endif()

if(MORVALEN_RUN_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
    add_test(NAME lint.clang_tidy
        COMMAND ${MORVALEN_RUN_CLANG_TIDY} -quiet -p ${PROJECT_BINARY_DIR}
            # GCC's link-time optimisation flags mean nothing to clang.
            -extra-arg=-Wno-ignored-optimization-argument "${PROJECT_SOURCE_DIR}/(src|host|tests|bench|fuzz)/")
endif()

if(MORVALEN_CLANG_TIDY)
    # The Windows sources, as their own compilers see them.
    set(src ${PROJECT_SOURCE_DIR}/src)
    add_test(NAME lint.clang_tidy_win32_module
        COMMAND ${MORVALEN_CLANG_TIDY} --quiet
            ${src}/query.cpp ${src}/items.cpp ${src}/win32/file_status.cpp ${src}/win32/entry.cpp
            -- --target=i686-pc-windows-msvc -std=c++20 -ffreestanding -nostdinc++ -DMORVALEN_BUILDING
            -isystem ${src}/win32/freestanding -I${PROJECT_SOURCE_DIR}/include -I${src})
    set(mingw_include /usr/lib/gcc/i686-w64-mingw32/12-posix/include/c++)
    if(IS_DIRECTORY ${mingw_include})
        add_test(NAME lint.clang_tidy_win32_hosts
            COMMAND ${MORVALEN_CLANG_TIDY} --quiet
                ${PROJECT_SOURCE_DIR}/host/module_loader_win32.cpp
                ${PROJECT_SOURCE_DIR}/tests/support/scratch_win32.cpp
                ${PROJECT_SOURCE_DIR}/tests/win32/runtime/stat64i32.cpp
                -- --target=i686-w64-mingw32 -std=c++20
                -I${PROJECT_SOURCE_DIR}/include -I${src} -I${src}/win32
                -I${PROJECT_SOURCE_DIR}/host -I${PROJECT_SOURCE_DIR}/tests/support -I${PROJECT_SOURCE_DIR}/tests/win32
                -isystem ${mingw_include} -isystem ${mingw_include}/i686-w64-mingw32
                -isystem /usr/i686-w64-mingw32/include)
    endif()
endif()

if(MORVALEN_CPPCHECK)
    add_test(NAME lint.cppcheck
        COMMAND ${MORVALEN_CPPCHECK} --enable=warning,style,performance,portability --error-exitcode=1
            --inline-suppr --std=c++20 --quiet --library=googletest --suppress=useStlAlgorithm
            -I ${PROJECT_SOURCE_DIR}/include -I ${PROJECT_SOURCE_DIR}/src -I ${PROJECT_SOURCE_DIR}/host
            -I ${PROJECT_SOURCE_DIR}/tests/support -I ${PROJECT_SOURCE_DIR}/tests/behaviour
            ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/host ${PROJECT_SOURCE_DIR}/tests
            ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/fuzz)
endif()
