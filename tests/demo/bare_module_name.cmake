# --module names a file: a bare name is the file in the current directory,
# in both spellings of the option, never one that the loader would find
# elsewhere (beside the program, or on its search path). MODULE is a module
# to copy there; NAME is a name the loader could find elsewhere, given here
# to a file that is not a module, which must then fail to load. RUN, if
# given with PREFIX, runs the host (Wine and its prefix).
#   cmake [-DRUN=... -DPREFIX=...] -DHOST=... -DMODULE=... -DNAME=... -DWORK=... -DFILE=... -P bare_module_name.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(extension "${MODULE}" LAST_EXT)
file(COPY_FILE "${MODULE}" "${WORK}/mod${extension}")
foreach(option "--module;mod${extension}" "--module=mod${extension}")
    execute_process(COMMAND ${RUN} ${PREFIX} "${HOST}" ${option} "${FILE}" WORKING_DIRECTORY "${WORK}"
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT out MATCHES "status 0, quotient")
        message(FATAL_ERROR "${option}: exit ${result}: ${out}${err}")
    endif()
endforeach()
file(WRITE "${WORK}/${NAME}" "not a module\n")
execute_process(COMMAND ${RUN} ${PREFIX} "${HOST}" --module "${NAME}" "${FILE}" WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 2 OR NOT err MATCHES "cannot load [^\n]*${NAME}")
    message(FATAL_ERROR "--module ${NAME} with a file of that name here that is no module: exit ${result}: ${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
