# The installed demo host whose prefix has lost its library loads no other
# copy, though the dynamic loader's search path offers one: it fails, naming
# the library its prefix should hold. HOST is the installed program; OTHER,
# a folder with a libmorvalen.so.1.
#   cmake -DHOST=... -DOTHER=... -DWORK=... -DFILE=... -P installed_without_library.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin")
file(COPY_FILE "${HOST}" "${WORK}/bin/morvalen-query")
if(NOT EXISTS "${OTHER}/libmorvalen.so.1")
    message(FATAL_ERROR "${OTHER} has no libmorvalen.so.1 to offer")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${OTHER}" "${WORK}/bin/morvalen-query" "${FILE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
# The name is quoted as ls quotes it where the path needs it (a space).
string(FIND "${err}" "${WORK}/bin/" named)
if(NOT result EQUAL 2 OR named EQUAL -1 OR NOT err MATCHES "^morvalen-query: cannot load '?[^\n]*/libmorvalen\\.so\\.1'? ")
    message(FATAL_ERROR "without its prefix's library: exit ${result}: ${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
