# A user's plain build, with its tests, in a checkout and a build folder
# whose paths hold a space, parentheses, an @ and a letter outside ASCII: the
# sources as they stand (not the build trees) copied into WORK/"a checkout
# (é)@2", then the build cell in WORK/"bü ild (2)"; and the Windows hosts
# tree for x86 from the same checkout, with the module's own builds, the
# resource compilers, the import libraries' tools and the stand-in runtime
# (TOOLCHAIN), in WORK/"hösts (x86)".
#   cmake -DSOURCE=... -DWORK=... -DCXX=... -DJOBS=... -DCELL=build_cell.cmake -DTOOLCHAIN=... -P odd_path_cell.cmake
file(REMOVE_RECURSE "${WORK}")
set(checkout "${WORK}/a checkout (é)@2")
file(MAKE_DIRECTORY "${checkout}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*" "${SOURCE}/.*")
foreach(entry IN LISTS entries)
    if(entry MATCHES "^(build|\\.git|\\.|\\.\\.)$")
        continue()
    endif()
    file(COPY "${SOURCE}/${entry}" DESTINATION "${checkout}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DKIND=native "-DSOURCE=${checkout}" "-DWORK=${WORK}/bü ild (2)"
        -DGENERATOR=Ninja -DCXX=${CXX} -DBUILD_TYPE=Debug -DRUN_TESTS=ON -DJOBS=${JOBS} -P ${CELL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the build in a path with a space, parentheses and a non-ASCII letter failed (${result})")
endif()
# The copy's own toolchain file, of TOOLCHAIN's name.
get_filename_component(toolchain "${TOOLCHAIN}" NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -DKIND=hosts "-DSOURCE=${checkout}" "-DWORK=${WORK}/hösts (x86)"
        -DGENERATOR=Ninja -DJOBS=${JOBS} "-DTOOLCHAIN=${checkout}/cmake/toolchains/${toolchain}" -P ${CELL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the Windows hosts tree in a path with a space, parentheses and a non-ASCII letter "
        "failed (${result})")
endif()
