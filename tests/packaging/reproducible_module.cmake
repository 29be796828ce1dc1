# Builds the Windows module of one flavour twice, from two copies of its
# sources at different paths and depths, into two build trees, and compares
# the bytes of morvalen.dll, morvalen.pdb and morvalen.lib: nothing of where
# or when it was built may reach them.
#   cmake -DSOURCE=... -DWORK=... -DTOOLCHAIN_NAME=... -DFLAVOUR=... -DTOOLS=...
#       -P reproducible_module.cmake
file(REMOVE_RECURSE "${WORK}")
set(trees "${WORK}/a/src" "${WORK}/deeper/than/the/other/src-b")
set(index 0)
foreach(tree IN LISTS trees)
    math(EXPR index "${index} + 1")
    file(MAKE_DIRECTORY "${tree}")
    file(COPY "${SOURCE}/CMakeLists.txt" "${SOURCE}/LICENSE" "${SOURCE}/cmake" "${SOURCE}/src" "${SOURCE}/include" DESTINATION "${tree}")
    set(build "${tree}/../build-${index}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${tree}" -B "${build}" -C "${TOOLS}"
            "-DCMAKE_TOOLCHAIN_FILE=${tree}/cmake/toolchains/${TOOLCHAIN_NAME}"
            -DCMAKE_BUILD_TYPE=Release "-DMORVALEN_WINDOWS_FLAVOUR=${FLAVOUR}" -DMORVALEN_INSTALL=OFF
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND builds "${build}")
endforeach()
list(GET builds 0 first)
list(GET builds 1 second)
set(differ "")
foreach(file bin/morvalen.dll bin/morvalen.pdb lib/morvalen.lib)
    file(SHA256 "${first}/${file}" one)
    file(SHA256 "${second}/${file}" two)
    message(STATUS "${file}: ${one} ${two}")
    if(NOT one STREQUAL two)
        list(APPEND differ "${file}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(differ)
    message(FATAL_ERROR "built twice, these differ: ${differ}")
endif()
