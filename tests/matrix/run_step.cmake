# A step of a user's build, for the scripts that make one: run(STEP COMMAND...)
# runs the command, fails with its output if it fails, and leaves what it
# printed in `output`.
function(run step)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed (${result}):\n${out}${err}")
    endif()
    set(output "${out}${err}" PARENT_SCOPE)
endfunction()
