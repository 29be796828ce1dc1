# The module's fortify level: 2 when the builder's flags name none, and the
# builder's own when they do (a distribution's build flags choose one), in
# CMAKE_CXX_FLAGS or in the Release configuration's own, read from the
# compile commands that Ninja runs for a release build of the library alone.
# GENERATOR is Ninja or Ninja Multi-Config, whose Release is one of several.
#   cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX=... -P fortify_level.cmake
file(REMOVE_RECURSE "${WORK}")

# variable|flags|the level the library's sources are built with: the last -D
# or -U of _FORTIFY_SOURCE on their command line ("none" after a -U)
set(cases
    "CMAKE_CXX_FLAGS||2"
    "CMAKE_CXX_FLAGS|-O2 -D_FORTIFY_SOURCE=3|3"
    "CMAKE_CXX_FLAGS|-D_FORTIFY_SOURCE=1 -Wall|1"
    "CMAKE_CXX_FLAGS|-U_FORTIFY_SOURCE|none"
    "CMAKE_CXX_FLAGS_RELEASE|-O2 -D_FORTIFY_SOURCE=3|3")
# A multi-config generator's user names no build type.
set(build_type -DCMAKE_BUILD_TYPE=Release)
if(GENERATOR STREQUAL "Ninja Multi-Config")
    set(build_type)
endif()
set(index 0)
foreach(case IN LISTS cases)
    string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" fields "${case}")
    set(variable "${CMAKE_MATCH_1}")
    set(flags "${CMAKE_MATCH_2}")
    set(expected "${CMAKE_MATCH_3}")
    math(EXPR index "${index} + 1")
    set(build "${WORK}/${index}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}" ${build_type}
            "-D${variable}=${flags}"
            -DMORVALEN_BUILD_TESTS=OFF -DMORVALEN_BUILD_DEMO=OFF -DMORVALEN_BUILD_BENCHMARKS=OFF
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configure with ${variable} '${flags}' failed (${result}):\n${out}${err}")
    endif()
    set(ninja_file build.ninja)
    if(GENERATOR STREQUAL "Ninja Multi-Config")
        set(ninja_file build-Release.ninja)
    endif()
    execute_process(COMMAND ${MAKE_PROGRAM} -C "${build}" -f ${ninja_file} -t commands morvalen
        OUTPUT_VARIABLE commands RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ninja lists no commands for the library in ${build}")
    endif()
    string(REPLACE "\n" ";" commands "${commands}")
    set(seen 0)
    foreach(command IN LISTS commands)
        # The source as Ninja's command line gives it: bare, or in single
        # quotes where the checkout's path has a space or another of the
        # shell's special characters.
        if(NOT command MATCHES " -c ('[^']*/src/[^']*\\.cpp'|[^ ']*/src/[^ ]*\\.cpp)$")
            continue()
        endif()
        set(file "${CMAKE_MATCH_1}")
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
            message(FATAL_ERROR "with ${variable} '${flags}', ${file} is built at fortify level ${level}, "
                "expected ${expected}:\n${command}")
        endif()
        math(EXPR seen "${seen} + 1")
    endforeach()
    if(seen EQUAL 0)
        message(FATAL_ERROR "no compile command for the library's sources in ${build}/${ninja_file}")
    endif()
    message(STATUS "${variable} '${flags}': ${seen} sources at fortify level ${expected}")
endforeach()
