# Packs the Windows build into its zip and unpacks it, as a user of the SDK
# would: it must hold what the user needs and nothing else; each flavour's
# demo host must answer from its own folder under Wine with the DLL beside
# it; and a host configured with the module's own toolchain must find the
# SDK with find_package, link morvalen::runtime_free, copy the DLL beside
# itself from the target's location and run with nothing else deployed.
# Where the architecture has the runtime-free build alone (ARM64: RUNTIME
# not given), the zip holds that flavour and no demo host. A project of
# another processor, for Linux or in MinGW's ABI (REFUSED) must not find it.
#   cmake -DBUILD=... -DWORK=... -DRUN=... -DPREFIX=... [-DRUNTIME=... -DFILE=...] -DNAME=... -DSOURCE=...
#       -DTOOLCHAIN=... -DTOOLS=... [-DREFUSED=toolchain|...] [-DMINGW_TOOLCHAIN=... -DMINGW_SOURCE=...]
#       -P zip_host.cmake
# A DLL's manifest dependencies resolve beside the DLL itself. On Windows the
# reference build's runtime comes from the system; here the stand-in assembly
# RUNTIME plays that part, beside the unpacked reference DLL alone, and the
# zip itself holds no runtime.
include(${CMAKE_CURRENT_LIST_DIR}/platform_abi_steps.cmake)
file(REMOVE_RECURSE "${WORK}")
set(unpacked_into "${WORK}/unpacked")
file(MAKE_DIRECTORY "${unpacked_into}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip "${WORK}/${NAME}.zip")
if(NOT EXISTS "${zip}")
    message(FATAL_ERROR "cpack made no ${NAME}.zip")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zip}" WORKING_DIRECTORY "${unpacked_into}"
    COMMAND_ERROR_IS_FATAL ANY)
# The zip unpacks into one folder of its own name, as an SDK's does.
file(GLOB top RELATIVE "${unpacked_into}" "${unpacked_into}/*")
if(NOT top STREQUAL NAME)
    message(FATAL_ERROR "${NAME}.zip unpacks into '${top}', not into one folder ${NAME}")
endif()
set(unpacked "${unpacked_into}/${NAME}")
file(GLOB_RECURSE packed RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT packed)
set(expected LICENSE.txt README.txt include/morvalen.h lib/cmake/morvalen/morvalenConfig.cmake
    lib/cmake/morvalen/morvalenConfigVersion.cmake)
if(RUNTIME)
    list(APPEND expected
        reference/bin/morvalen-query.exe reference/bin/morvalen.dll reference/bin/morvalen.pdb reference/lib/morvalen.lib
        reference/lib/libmorvalen.dll.a runtime-free/bin/morvalen-query.exe runtime-free/lib/libmorvalen.dll.a)
    # The text says which DLL to ship and how other compilers reach the items.
    set(readme_says "runtime-free\\bin\\morvalen.dll" "14001" "GetProcAddress" "__thiscall"
        "?fnmorvalen@@YAHPADPAUTD1@@@Z" "?fnmorvalen@@YAHPEADPEAUTD1@@@Z" "find_package" "Microsoft C++ ABI"
        "a bare drive" "\\\\?\\\" before a path" "before 1970" "leave 0 and 0" ".pdb files" "libmorvalen.dll.a")
else()
    # The text says why there is one DLL, and what it was tested on.
    set(readme_says "runtime-free\\bin\\morvalen.dll" "never built for this architecture" "Windows 8"
        "emulated by qemu" "not on a real ARM64 machine" "GetProcAddress" "?fnmorvalen@@YAHPEADPEAUTD1@@@Z"
        "find_package" "Microsoft C++ ABI")
endif()
list(APPEND expected runtime-free/bin/morvalen.dll runtime-free/bin/morvalen.pdb runtime-free/lib/morvalen.lib)
list(SORT expected)
if(NOT packed STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${packed}, expected ${expected}")
endif()

# Both texts have the line ends of the system they are for.
foreach(text README.txt LICENSE.txt)
    file(READ "${unpacked}/${text}" content HEX)
    string(REGEX REPLACE "0d0a" "" bare "${content}")
    if(bare MATCHES "^(..)*0a" OR NOT content MATCHES "0d0a$")
        message(FATAL_ERROR "${text} has a line that does not end in CRLF")
    endif()
endforeach()
file(READ "${unpacked}/README.txt" readme)
foreach(needed IN LISTS readme_says)
    string(FIND "${readme}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt does not say ${needed}")
    endif()
endforeach()

if(RUNTIME)
    file(COPY "${RUNTIME}" DESTINATION "${unpacked}/reference/bin")
    foreach(flavour reference runtime-free)
        execute_process(COMMAND ${RUN} "${PREFIX}" "${unpacked}/${flavour}/bin/morvalen-query.exe" "Z:${FILE}"
            OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
        message(STATUS "${flavour}: ${output}${errors}")
        if(NOT result EQUAL 0 OR NOT output MATCHES "status 0, quotient")
            message(FATAL_ERROR "the unpacked ${flavour}/bin/morvalen-query.exe could not query (exit ${result})")
        endif()
    endforeach()
endif()

# A project that cannot link this SDK does not take it, and CMake says why:
# each of REFUSED (separated by "|") is a toolchain file, or "native" for
# this machine's own compiler.
string(REPLACE "|" ";" REFUSED "${REFUSED}")
foreach(refused IN LISTS REFUSED)
    get_filename_component(name "${refused}" NAME_WE)
    set(toolchain "")
    if(NOT refused STREQUAL "native")
        set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${refused}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/refused-${name}" -C "${TOOLS}" ${toolchain}
            "-DCMAKE_PREFIX_PATH=${unpacked}" -DMORVALEN_PACKAGE_TARGET=runtime_free
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(result EQUAL 0 OR NOT errors MATCHES "version: 1\\.0\\.0[^\n]* \\(Windows [^:]*: the platform compiler's C\\+\\+ ABI")
        message(FATAL_ERROR "a project with ${name} took the SDK, or was refused for another reason (exit ${result}): ${errors}")
    endif()
    string(REGEX MATCH "version: [^\n]*" reason "${errors}")
    message(STATUS "a project with ${name} does not take it: ${reason}")
endforeach()

# A MinGW project of this tree's toolchain links the SDK through its GNU
# import library and runs under Wine, every item.
if(MINGW_TOOLCHAIN)
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${MINGW_SOURCE}" -B "${WORK}/mingw-consumer" -C "${TOOLS}"
            "-DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN}" "-DCMAKE_PREFIX_PATH=${unpacked}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "a MinGW project did not take the SDK (exit ${result}): ${output}${errors}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/mingw-consumer"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the MinGW host did not build against the SDK (exit ${result}): ${output}${errors}")
    endif()
    execute_process(COMMAND ${RUN} "${PREFIX}" "${WORK}/mingw-consumer/mingw_host.exe" "Z:${FILE}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT output MATCHES
            "^status 0, quotient -?[0-9]+, remainder -?[0-9]+, nmorvalen 0 at load, 0 after the objects, 41 written, assignment returns the left-hand object")
        message(FATAL_ERROR "the MinGW host under Wine (exit ${result}): ${output}${errors}")
    endif()
    message(STATUS "the MinGW host: ${output}")
endif()

# A consumer of the unpacked SDK.
morvalen_build_platform_abi_host("${WORK}/consumer" "-DCMAKE_PREFIX_PATH=${unpacked}" -DMORVALEN_PACKAGE_TARGET=runtime_free)
if(NOT EXISTS "${WORK}/consumer/morvalen.dll")
    message(FATAL_ERROR "the consumer did not copy morvalen.dll beside itself")
endif()
morvalen_run_platform_abi_host("the find_package consumer of the unpacked zip" "${WORK}/consumer/platform_abi_host.exe")
