# scripts/demo.sh as its reader runs it: from a folder of their own, with a
# path relative to that folder. It builds the demo preset's tree in SOURCE.
#   cmake -DSOURCE=... -DWORK=... -P script_from_elsewhere.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/my file" "")
execute_process(COMMAND bash "${SOURCE}/scripts/demo.sh" "my file" WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT out MATCHES "^'my file': status 0, quotient ")
    message(FATAL_ERROR "scripts/demo.sh 'my file' from ${WORK}: exit ${result}\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
