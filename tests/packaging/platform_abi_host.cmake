# Installs the Windows build BUILD under WORK/prefix, builds the platform-ABI
# host against the installed header and the import library of one flavour
# (FLAVOUR: reference or runtime-free, the folder it is installed under)
# with the module's toolchain, and runs it under Wine beside that flavour's
# DLL. For the reference build, the runtime assembly RUNTIME plays the part
# of the one Windows provides; the runtime-free build gets none.
#   cmake -DBUILD=... -DWORK=... -DSOURCE=... -DTOOLCHAIN=... -DTOOLS=... -DRUN=... -DPREFIX=... -DFLAVOUR=...
#       [-DRUNTIME=...] -P platform_abi_host.cmake
include(${CMAKE_CURRENT_LIST_DIR}/platform_abi_steps.cmake)
file(REMOVE_RECURSE "${WORK}")
set(installed "${WORK}/prefix")
set(flavour "${installed}/${FLAVOUR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${installed}" OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
morvalen_build_platform_abi_host("${WORK}/host" "-DMORVALEN_PREFIX=${installed}" "-DMORVALEN_LIBDIR=${flavour}/lib")
file(COPY "${WORK}/host/platform_abi_host.exe" ${RUNTIME} DESTINATION "${flavour}/bin")
morvalen_run_platform_abi_host("the platform-ABI host" "${flavour}/bin/platform_abi_host.exe")
