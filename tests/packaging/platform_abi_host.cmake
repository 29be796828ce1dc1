# Installs the Windows build BUILD under WORK/prefix, builds the platform-ABI
# host against the installed header and the import library of one flavour
# (FLAVOUR: reference or runtime-free, the folder it is installed under)
# with the module's toolchain, and runs it under Wine beside that flavour's
# DLL. For the reference build, the runtime assembly RUNTIME plays the part
# of the one Windows provides; the runtime-free build gets none.
# The host's project is configured with the generator and the tools that the
# calling build found, so it looks none up itself.
#   cmake -DBUILD=... -DWORK=... -DSOURCE=... -DTOOLCHAIN=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCLANGXX=...
#       -DLLD_LINK=... -DDLLTOOL=... -DRUN=... -DPREFIX=... -DFLAVOUR=... [-DRUNTIME=...] -P platform_abi_host.cmake
file(REMOVE_RECURSE "${WORK}")
set(installed "${WORK}/prefix")
set(flavour "${installed}/${FLAVOUR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${installed}" OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/host" -G "${GENERATOR}"
        "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DMORVALEN_CLANGXX=${CLANGXX}"
        "-DMORVALEN_LLD_LINK=${LLD_LINK}" "-DMORVALEN_DLLTOOL=${DLLTOOL}" -DCMAKE_BUILD_TYPE=Release
        "-DMORVALEN_PREFIX=${installed}"
        "-DMORVALEN_LIBDIR=${flavour}/lib"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/host" COMMAND_ERROR_IS_FATAL ANY)
file(COPY "${WORK}/host/platform_abi_host.exe" ${RUNTIME} DESTINATION "${flavour}/bin")

# 1797903039 s: 2026-12-22 01:30:39 UTC, which every runtime holds.
set(file "${WORK}/accessed")
file(WRITE "${file}" "")
execute_process(COMMAND touch -a -d @1797903039 "${file}" COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "/" "\\" windows_file "Z:${file}")
set(ENV{MORVALEN_FILE} "${windows_file}")
execute_process(COMMAND ${RUN} "${PREFIX}" "${flavour}/bin/platform_abi_host.exe"
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
message(STATUS "${output}")
if(NOT result EQUAL 0 OR NOT output MATCHES "platform-ABI host: [0-9]+ passed, 0 failed")
    message(FATAL_ERROR "the platform-ABI host failed (exit ${result})")
endif()
