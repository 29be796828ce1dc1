# Builds and installs the project as a user does, with default options on a
# machine without GoogleTest: configure, build, install, then the installed
# demo host reads FILE and the plain tree's own tests pass. Configure must say
# in one line what it leaves out.
#   cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX=... -DFILE=... -P plain_build.cmake
file(REMOVE_RECURSE "${WORK}")
set(build "${WORK}/build")
set(prefix "${WORK}/prefix")

include(${CMAKE_CURRENT_LIST_DIR}/../matrix/run_step.cmake)

run(configure ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
    "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
string(REGEX MATCHALL "morvalen: leaves out [^\n]*\n" notes "${output}")
list(LENGTH notes count)
if(NOT count EQUAL 1 OR NOT notes MATCHES "the behaviour suite \\(GoogleTest not found")
    message(FATAL_ERROR "configure says of what it leaves out: '${notes}', expected one line naming the behaviour suite")
endif()
run(build ${CMAKE_COMMAND} --build "${build}")
run(install ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}")

foreach(pattern include/morvalen.h bin/morvalen-query lib*/libmorvalen.so.1 lib*/libmorvalen.so
        lib*/cmake/morvalen/morvalenConfig.cmake lib*/pkgconfig/morvalen.pc)
    file(GLOB_RECURSE found "${prefix}/${pattern}")
    if(NOT found)
        file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
        message(FATAL_ERROR "the plain install has no ${pattern}; it holds: ${installed}")
    endif()
endforeach()

run(demo "${prefix}/bin/morvalen-query" "${FILE}")
if(NOT output MATCHES "status 0, quotient")
    message(FATAL_ERROR "the installed demo host says: ${output}")
endif()
run(tests ${CMAKE_CTEST_COMMAND} --test-dir "${build}" --output-on-failure)
message(STATUS "${output}")
