# Runs a command and checks its exit status and each of its two streams,
# which PASS_REGULAR_EXPRESSION alone does not: it ignores the exit status
# and reads both streams as one. "^$" asks for a stream that stays empty.
# With STDOUT_FILE, standard output goes to that file (/dev/full, say) and
# STDOUT is not checked.
#   cmake -DEXIT=N -DSTDOUT=REGEX -DSTDERR=REGEX [-DSTDOUT_FILE=PATH] -P expect_run.cmake -- COMMAND [ARG...]
set(command "")
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(after_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_separator TRUE)
    endif()
endforeach()
if(NOT command OR NOT DEFINED EXIT OR NOT DEFINED STDERR OR (NOT DEFINED STDOUT AND NOT DEFINED STDOUT_FILE))
    message(FATAL_ERROR
        "usage: cmake -DEXIT=N -DSTDOUT=REGEX -DSTDERR=REGEX [-DSTDOUT_FILE=PATH] -P expect_run.cmake -- COMMAND [ARG...]")
endif()
if(DEFINED STDOUT_FILE)
    execute_process(COMMAND ${command} OUTPUT_FILE "${STDOUT_FILE}" ERROR_VARIABLE err RESULT_VARIABLE result)
    set(out "")
else()
    execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
endif()
message(STATUS "exit ${result}\n-- stdout:\n${out}-- stderr:\n${err}")
if(NOT result STREQUAL "${EXIT}")
    message(FATAL_ERROR "exit status ${result}, expected ${EXIT}")
endif()
if(NOT DEFINED STDOUT_FILE AND NOT "${out}" MATCHES "${STDOUT}")
    message(FATAL_ERROR "standard output does not match ${STDOUT}")
endif()
if(NOT "${err}" MATCHES "${STDERR}")
    message(FATAL_ERROR "standard error does not match ${STDERR}")
endif()
