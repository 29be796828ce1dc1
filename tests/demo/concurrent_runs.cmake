# scripts/demo.sh run three times at once in one checkout, as two test
# stages or a reader's two terminals run it: each must answer. The checkout
# is a copy of what the demo reads, so that its one demo tree is new and
# all three build it.
#   cmake -DSOURCE=... -DWORK=... -P concurrent_runs.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/checkout")
file(COPY "${SOURCE}/CMakeLists.txt" "${SOURCE}/CMakePresets.json" "${SOURCE}/LICENSE" "${SOURCE}/NEWS.md"
    "${SOURCE}/README.md" "${SOURCE}/cmake" "${SOURCE}/src" "${SOURCE}/include" "${SOURCE}/host" "${SOURCE}/scripts"
    DESTINATION "${WORK}/checkout")
# The COMMANDs of one execute_process run at once.
set(commands)
foreach(run 1 2 3)
    list(APPEND commands COMMAND bash -c "bash scripts/demo.sh README.md >'${WORK}/${run}.out' 2>&1")
endforeach()
execute_process(${commands} WORKING_DIRECTORY "${WORK}/checkout" RESULTS_VARIABLE results)
foreach(run 1 2 3)
    math(EXPR index "${run} - 1")
    list(GET results ${index} result)
    file(READ "${WORK}/${run}.out" out)
    if(NOT result EQUAL 0 OR NOT out MATCHES "^README.md: status 0, quotient ")
        message(FATAL_ERROR "run ${run} of three at once of scripts/demo.sh: exit ${result}\n${out}")
    endif()
endforeach()
message(STATUS "three runs at once of scripts/demo.sh all answered")
file(REMOVE_RECURSE "${WORK}")
