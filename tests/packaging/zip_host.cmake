# Packs the Windows build into its zip, unpacks it, and has a MinGW host that
# links nothing load each of the two DLLs from the unpacked tree under Wine:
# the reference build in bin/, the runtime-free one in runtime-free/bin/.
#   cmake -DBUILD=... -DWORK=... -DRUN=... -DPREFIX=... -DHOST=... -DRUNTIME=... -DFILE=... -DNAME=... -P zip_host.cmake
# A DLL's manifest dependencies resolve beside the DLL itself. On Windows the
# runtime comes from the system; here the stand-in assembly RUNTIME plays
# that part, beside the unpacked reference DLL alone, and the zip itself
# holds no runtime.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip "${WORK}/${NAME}.zip")
if(NOT EXISTS "${zip}")
    message(FATAL_ERROR "cpack made no ${NAME}.zip")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zip}" WORKING_DIRECTORY "${WORK}/unpacked"
    COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE packed RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT packed)
set(expected bin/morvalen.dll bin/morvalen.pdb include/morvalen.h lib/morvalen.lib
    runtime-free/bin/morvalen.dll runtime-free/bin/morvalen.pdb runtime-free/lib/morvalen.lib)
if(NOT packed STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${packed}, expected ${expected}")
endif()
file(COPY "${RUNTIME}" DESTINATION "${WORK}/unpacked/bin")
foreach(dll bin/morvalen.dll runtime-free/bin/morvalen.dll)
    execute_process(COMMAND ${RUN} "${PREFIX}" "${HOST}" --module "Z:${WORK}/unpacked/${dll}" "Z:${FILE}"
        OUTPUT_VARIABLE output RESULT_VARIABLE result)
    message(STATUS "${dll}: ${output}")
    if(NOT result EQUAL 0 OR NOT output MATCHES "status 0, quotient")
        message(FATAL_ERROR "the host could not query through the unpacked ${dll} (exit ${result})")
    endif()
endforeach()
