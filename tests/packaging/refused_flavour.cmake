# Configures the module with TOOLCHAIN and MORVALEN_WINDOWS_FLAVOUR=reference,
# a flavour that the architecture cannot have: the configuration must fail,
# saying why and what to build instead, before anything is built.
#   cmake -DSOURCE=... -DWORK=... -DTOOLCHAIN=... -DTOOLS=... -P refused_flavour.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -C "${TOOLS}"
        "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DMORVALEN_WINDOWS_FLAVOUR=reference
    OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
# CMake folds a message into indented lines.
string(REGEX REPLACE "[ \n]+" " " said "${errors}")
message(STATUS "${said}")
foreach(needed "MORVALEN_WINDOWS_FLAVOUR=reference cannot be built for" "2005 debug runtime"
        "-DMORVALEN_WINDOWS_FLAVOUR=runtime-free")
    string(FIND "${said}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "configuring the reference flavour gave exit ${result} and did not say '${needed}'")
    endif()
endforeach()
if(result EQUAL 0 OR EXISTS "${WORK}/build.ninja" OR EXISTS "${WORK}/Makefile")
    message(FATAL_ERROR "the reference flavour was configured (exit ${result})")
endif()
