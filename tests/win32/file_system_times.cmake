# Access times that only the file system itself can set, not SetFileTime:
# fractions of a second, which the query rounds toward minus infinity, and
# times before 1601, where a FILETIME's tick count is negative. Each is set
# on tmpfs from this side, and the demo host reads it under Wine.
# The reference build reads through the runtime, which represents no time
# before 1970: for FLAVOUR reference those cases claim nothing.
#   cmake -DRUN=... -DPREFIX=... -DHOST=... -DMODULE=... -DFLAVOUR=... -P file_system_times.cmake
#
# seconds:quotient:remainder, worked out by hand from the low 32 bits of the
# rounded-down time.
set(cases
    # 1.5 s: 1.
    "1.5:0:1"
    # -1.5 s: -2.
    "-1.5:0:-2"
    # -20000000000 s, about 1336: +5 * 2^32 gives 1474836480.
    "-20000000000:0:1474836480"
    # -20000000000.5 s: -20000000001, so one less.
    "-20000000000.5:0:1474836479")
set(scratch /dev/shm)
if(DEFINED ENV{MORVALEN_SCRATCH})
    set(scratch $ENV{MORVALEN_SCRATCH})
endif()
execute_process(COMMAND mktemp -d ${scratch}/morvalen-times-XXXXXXXX OUTPUT_VARIABLE work
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(failed 0)
foreach(case IN LISTS cases)
    string(REPLACE ":" ";" case "${case}")
    list(GET case 0 seconds)
    list(GET case 1 quotient)
    list(GET case 2 remainder)
    if(FLAVOUR STREQUAL "reference" AND seconds MATCHES "^-")
        message(STATUS "skipped: ${seconds} s: the runtime represents no time before 1970")
        continue()
    endif()
    set(file "${work}/t${seconds}")
    file(TOUCH "${file}")
    execute_process(COMMAND touch -a -d "@${seconds}" "${file}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${RUN} "${PREFIX}" "${HOST}" --module "${MODULE}" "Z:${file}"
        OUTPUT_VARIABLE output RESULT_VARIABLE result)
    string(STRIP "${output}" output)
    if(result EQUAL 0 AND output MATCHES "status 0, quotient ${quotient}, remainder ${remainder},")
        message(STATUS "ok: ${seconds} s: ${output}")
    else()
        message(STATUS "FAIL: ${seconds} s: expected quotient ${quotient}, remainder ${remainder}; got (exit ${result}) ${output}")
        math(EXPR failed "${failed} + 1")
    endif()
endforeach()
file(REMOVE_RECURSE "${work}")
if(failed)
    message(FATAL_ERROR "${failed} access times misread")
endif()
