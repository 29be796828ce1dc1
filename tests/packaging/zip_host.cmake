# Packs the Windows build into its zip, unpacks it, and has a MinGW host
# that links nothing load the DLL from the unpacked tree under Wine.
#   cmake -DBUILD=... -DWORK=... -DRUN=... -DPREFIX=... -DHOST=... -DRUNTIME=... -DFILE=... -P zip_host.cmake
# A DLL's manifest dependencies resolve beside the DLL itself. On Windows the
# runtime comes from the system; here the stand-in assembly RUNTIME plays
# that part, beside the unpacked DLL, and the zip itself holds no runtime.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND cpack --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB zip "${WORK}/morvalen-*-win32.zip")
if(NOT zip)
    message(FATAL_ERROR "cpack made no zip")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zip}" WORKING_DIRECTORY "${WORK}/unpacked"
    COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE packed RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT packed)
set(expected bin/morvalen.dll bin/morvalen.pdb include/morvalen.h lib/morvalen.lib)
if(NOT packed STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${packed}, expected ${expected}")
endif()
file(COPY "${RUNTIME}" DESTINATION "${WORK}/unpacked/bin")
execute_process(COMMAND "${RUN}" "${PREFIX}" "${HOST}" --module "Z:${WORK}/unpacked/bin/morvalen.dll" "Z:${FILE}"
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
message(STATUS "${output}")
if(NOT result EQUAL 0 OR NOT output MATCHES "status 0, quotient")
    message(FATAL_ERROR "the host could not query through the unpacked DLL (exit ${result})")
endif()
