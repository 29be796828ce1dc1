# One path is one line on standard output, with fields that split at the
# first ": ", whatever the file's name holds: names with a control character,
# a quote or ": " come back quoted as a POSIX shell reads them, colons
# spelt out.
#   cmake -DHOST=... -DWORK=... -P names.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# name | the field expected for it
set(cases
    "plain|plain"
    "two\nlines|'two'$'\\012''lines'"
    "c: status 0, quotient 1|'c'$'\\072'' status 0, quotient 1'"
    "it's|'it'\\''s'"
    "tab\there|'tab'$'\\011''here'"
    "a:b|a:b")
set(arguments "")
set(expected "")
foreach(case IN LISTS cases)
    string(FIND "${case}" "|" bar)
    string(SUBSTRING "${case}" 0 ${bar} name)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${case}" ${bar} -1 field)
    file(TOUCH "${WORK}/${name}")
    list(APPEND arguments "${name}")
    list(APPEND expected "${field}")
endforeach()
execute_process(COMMAND "${HOST}" ${arguments} WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "exit ${result}: ${err}")
endif()
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(LENGTH lines count)
list(LENGTH cases wanted)
if(NOT count EQUAL wanted)
    message(FATAL_ERROR "${wanted} paths gave ${count} lines:\n${out}")
endif()
set(failed 0)
foreach(line field IN ZIP_LISTS lines expected)
    string(FIND "${line}" ": " split)
    string(SUBSTRING "${line}" 0 ${split} got)
    if(NOT got STREQUAL field)
        message(STATUS "FAIL: the line '${line}' names '${got}', expected '${field}'")
        math(EXPR failed "${failed} + 1")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed)
    message(FATAL_ERROR "${failed} names printed wrongly")
endif()
message(STATUS "${out}")
