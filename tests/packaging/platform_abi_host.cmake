# Installs the Windows build BUILD under WORK/prefix, builds the platform-ABI
# host against the installed header and import library with the module's
# toolchain, and runs it under Wine beside the installed DLL, with the
# runtime assembly RUNTIME playing the part of the one Windows provides.
#   cmake -DBUILD=... -DWORK=... -DSOURCE=... -DTOOLCHAIN=... -DRUN=... -DPREFIX=... -DRUNTIME=... -P platform_abi_host.cmake
file(REMOVE_RECURSE "${WORK}")
set(installed "${WORK}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${installed}" OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/host" -G Ninja
        "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DCMAKE_BUILD_TYPE=Release "-DMORVALEN_PREFIX=${installed}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/host" COMMAND_ERROR_IS_FATAL ANY)
file(COPY "${WORK}/host/platform_abi_host.exe" "${RUNTIME}" DESTINATION "${installed}/bin")

# 1797903039 s: 2026-12-22 01:30:39 UTC, which every runtime holds.
set(file "${WORK}/accessed")
file(WRITE "${file}" "")
execute_process(COMMAND touch -a -d @1797903039 "${file}" COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "/" "\\" windows_file "Z:${file}")
set(ENV{MORVALEN_FILE} "${windows_file}")
execute_process(COMMAND "${RUN}" "${PREFIX}" "${installed}/bin/platform_abi_host.exe"
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
message(STATUS "${output}")
if(NOT result EQUAL 0 OR NOT output MATCHES "platform-ABI host: [0-9]+ passed, 0 failed")
    message(FATAL_ERROR "the platform-ABI host failed (exit ${result})")
endif()
