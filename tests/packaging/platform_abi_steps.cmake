# The two steps of every run of the platform-ABI host (tests/downstream/
# platform_abi), for the scripts that build it against an install or a zip.
# They read SOURCE, TOOLS (an initial cache with the generator and the
# tools), TOOLCHAIN, RUN, PREFIX and WORK from the calling script.

# Configures and builds the host's project in `build`, with the generator and
# the tools that the calling build found, so it looks none up itself; the
# rest of the arguments say what it links against.
function(morvalen_build_platform_abi_host build)
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -C "${TOOLS}"
            "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DCMAKE_BUILD_TYPE=Release ${ARGN}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Runs the built host `program` under Wine on a file accessed at 1797903039 s
# (2026-12-22 01:30:39 UTC, which every runtime holds); `what` names it in
# the messages.
function(morvalen_run_platform_abi_host what program)
    set(file "${WORK}/accessed")
    file(WRITE "${file}" "")
    execute_process(COMMAND touch -a -d @1797903039 "${file}" COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "/" "\\" windows_file "Z:${file}")
    set(ENV{MORVALEN_FILE} "${windows_file}")
    execute_process(COMMAND ${RUN} "${PREFIX}" "${program}" OUTPUT_VARIABLE output RESULT_VARIABLE result)
    message(STATUS "${what}: ${output}")
    if(NOT result EQUAL 0 OR NOT output MATCHES "platform-ABI host: [0-9]+ passed, 0 failed")
        message(FATAL_ERROR "${what} failed (exit ${result})")
    endif()
endfunction()
