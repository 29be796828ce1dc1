# A user's plain build, with its tests, in a checkout and a build folder
# whose paths hold a space and a letter outside ASCII: the sources as they
# stand (not the build trees) copied into WORK/"a checkout é", then the build
# cell in WORK/"bü ild".
#   cmake -DSOURCE=... -DWORK=... -DCXX=... -DJOBS=... -DCELL=build_cell.cmake -P odd_path_cell.cmake
file(REMOVE_RECURSE "${WORK}")
set(checkout "${WORK}/a checkout é")
file(MAKE_DIRECTORY "${checkout}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*" "${SOURCE}/.*")
foreach(entry IN LISTS entries)
    if(entry MATCHES "^(build|\\.git|\\.|\\.\\.)$")
        continue()
    endif()
    file(COPY "${SOURCE}/${entry}" DESTINATION "${checkout}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DKIND=native "-DSOURCE=${checkout}" "-DWORK=${WORK}/bü ild"
        -DGENERATOR=Ninja -DCXX=${CXX} -DBUILD_TYPE=Debug -DRUN_TESTS=ON -DJOBS=${JOBS} -P ${CELL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the build in a path with a space and a non-ASCII letter failed (${result})")
endif()
