# Gives files of WORK access times across the 32-bit boundaries, then runs
# the freestanding host HOST once on them all, on a missing file and on a
# null path, under Wine through RUN (with TREE, the build tree, as its first
# argument), and compares each line with what the rule gives, worked out
# here: the time's low 32 bits read as a signed number t, then t divided by
# 2147483647, truncated toward zero, and the remainder, with the sign of t.
# A failed query gives -1, with both fields written as 0.
#   cmake -DRUN=... -DTREE=... -DHOST=... -DWORK=... -P access_times.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The epoch, one second before it, each side of the divisor and of 2^31 and
# 2^32, 2^32 + 5, the earliest second that a signed 32-bit time holds, and
# a time past 2^33, which every file system here holds (1901 to 2446).
set(times 0 -1 1 2147483646 2147483647 2147483648 2147483649 2147483650 4294967295 4294967296 4294967301
    -2147483647 -2147483648 8589934599)
set(arguments)
set(expected)
set(cases)
set(index 0)
foreach(time IN LISTS times)
    math(EXPR index "${index} + 1")
    set(file "${WORK}/accessed_${index}")
    file(WRITE "${file}" "")
    execute_process(COMMAND touch -a -d @${time} "${file}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND stat -c %X "${file}" OUTPUT_VARIABLE held OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    if(NOT held STREQUAL time)
        message(FATAL_ERROR "the file system under ${WORK} holds ${held} for an access time of ${time}")
    endif()
    math(EXPR low "(${time}) & 4294967295")
    if(low GREATER_EQUAL 2147483648)
        math(EXPR low "${low} - 4294967296")
    endif()
    math(EXPR quotient "${low} / 2147483647")
    math(EXPR remainder "${low} % 2147483647")
    # Named from WORK, where the host runs: it splits its command line at
    # spaces, and the tree's path may hold one.
    list(APPEND arguments "accessed_${index}")
    list(APPEND expected "0 ${quotient} ${remainder}")
    list(APPEND cases "access time ${time}")
endforeach()
list(APPEND arguments "missing" "(null)")
list(APPEND expected "-1 0 0" "-1 0 0")
list(APPEND cases "a missing file" "a null path")

execute_process(COMMAND ${RUN} "${TREE}" "${HOST}" ${arguments} WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
string(REPLACE "\r\n" "\n" output "${output}")
string(REGEX REPLACE "\n$" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
list(LENGTH cases count)
list(LENGTH lines got)
set(failed 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    list(GET cases ${i} case)
    list(GET expected ${i} want)
    set(line "(no line)")
    if(i LESS got)
        list(GET lines ${i} line)
    endif()
    if(line STREQUAL want)
        message(STATUS "ok: ${case}: ${line}")
    else()
        message(STATUS "FAIL: ${case}: got ${line}, expected ${want}")
        math(EXPR failed "${failed} + 1")
    endif()
endforeach()
if(NOT result EQUAL 0 OR NOT got EQUAL count OR failed GREATER 0)
    message(FATAL_ERROR "${failed} of ${count} cases failed; the host gave ${got} lines and exit ${result}\n${errors}")
endif()
