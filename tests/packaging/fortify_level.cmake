# The module's fortify level: 2 when the builder's flags name none, and the
# builder's own when they do (a distribution's build flags choose one), read
# from the compile commands of a release configure of the library alone.
#   cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX=... -P fortify_level.cmake
file(REMOVE_RECURSE "${WORK}")

# flags|the level the library's sources are built with: the last -D or -U
# of _FORTIFY_SOURCE on their command line ("none" after a -U)
set(cases
    "|2"
    "-O2 -D_FORTIFY_SOURCE=3|3"
    "-D_FORTIFY_SOURCE=1 -Wall|1"
    "-U_FORTIFY_SOURCE|none")
set(index 0)
foreach(case IN LISTS cases)
    string(REGEX MATCH "^([^|]*)\\|(.*)$" fields "${case}")
    set(flags "${CMAKE_MATCH_1}")
    set(expected "${CMAKE_MATCH_2}")
    math(EXPR index "${index} + 1")
    set(build "${WORK}/${index}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Release
            "-DCMAKE_CXX_FLAGS=${flags}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
            -DMORVALEN_BUILD_TESTS=OFF -DMORVALEN_BUILD_DEMO=OFF -DMORVALEN_BUILD_BENCHMARKS=OFF
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configure with CXXFLAGS '${flags}' failed (${result}):\n${out}${err}")
    endif()
    file(READ "${build}/compile_commands.json" commands)
    string(JSON count LENGTH "${commands}")
    math(EXPR last "${count} - 1")
    set(seen 0)
    foreach(i RANGE ${last})
        string(JSON file GET "${commands}" ${i} file)
        if(NOT file MATCHES "/src/.*\\.cpp$")
            continue()
        endif()
        string(JSON command GET "${commands}" ${i} command)
        string(REGEX MATCHALL "-[DU]_FORTIFY_SOURCE(=[0-9]+)?" settings "${command}")
        set(level none)
        foreach(setting IN LISTS settings)
            if(setting MATCHES "^-D_FORTIFY_SOURCE=([0-9]+)$")
                set(level ${CMAKE_MATCH_1})
            else()
                set(level none)
            endif()
        endforeach()
        if(NOT level STREQUAL expected)
            message(FATAL_ERROR "with CXXFLAGS '${flags}', ${file} is built at fortify level ${level}, "
                "expected ${expected}:\n${command}")
        endif()
        math(EXPR seen "${seen} + 1")
    endforeach()
    if(seen EQUAL 0)
        message(FATAL_ERROR "no compile command for the library's sources in ${build}/compile_commands.json")
    endif()
    message(STATUS "CXXFLAGS '${flags}': ${seen} sources at fortify level ${expected}")
endforeach()
