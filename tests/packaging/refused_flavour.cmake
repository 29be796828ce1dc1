# Configures a tree with TOOLCHAIN and MORVALEN_WINDOWS_FLAVOUR=FLAVOUR, which
# that tree refuses (a flavour the architecture cannot have, or any flavour in
# a hosts tree, which builds both): the configuration must fail, saying each
# of SAYS ("|"-separated), before anything is built. The refused value must
# not stay in the cache: the same tree then configures without it.
#   cmake -DSOURCE=... -DWORK=... -DTOOLCHAIN=... -DTOOLS=... -DFLAVOUR=... -DSAYS=... -P refused_flavour.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -C "${TOOLS}"
        "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DMORVALEN_WINDOWS_FLAVOUR=${FLAVOUR}
    OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
# CMake folds a message into indented lines.
string(REGEX REPLACE "[ \n]+" " " said "${errors}")
message(STATUS "${said}")
string(REPLACE "|" ";" SAYS "${SAYS}")
foreach(needed IN LISTS SAYS)
    string(FIND "${said}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "configuring MORVALEN_WINDOWS_FLAVOUR=${FLAVOUR} gave exit ${result} and did not say '${needed}'")
    endif()
endforeach()
if(result EQUAL 0 OR EXISTS "${WORK}/build.ninja" OR EXISTS "${WORK}/Makefile")
    message(FATAL_ERROR "MORVALEN_WINDOWS_FLAVOUR=${FLAVOUR} was configured (exit ${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}"
    OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "after the refusal, the next configure without the option failed too (exit ${result}): ${errors}")
endif()
