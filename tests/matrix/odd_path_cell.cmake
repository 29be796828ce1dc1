# A user's plain build, with its tests, in a checkout and a build folder
# whose paths hold a space, parentheses, an @ and a letter outside ASCII: the
# sources as they stand (not the build trees) copied into ROOT/"a checkout
# (é)@2", then the build cell in ROOT/"bü ild (2)"; the Windows hosts tree
# for x86 from the same checkout, with the module's own builds, the resource
# compilers, the import libraries' tools and the stand-in runtime
# (TOOLCHAIN), in ROOT/"hösts (x86)"; and the runtime-free module as the
# platform's command line builds it (CLANG_CL, with the module cell's
# arguments), in ROOT/"clang-cl (x86)".
#
# ROOT is a folder made for the run under /dev/shm, and removed after it:
# the Windows tools read an argument that starts with a slash as an option
# where its first letters spell one, so that a tree under /dev (or /check,
# /data, /usr) is read as /d (/c, /d, /u) and a value. Where /dev/shm takes
# no folder, ROOT is WORK, and the run says that it did not try such a path.
#   cmake -DSOURCE=... -DWORK=... -DCXX=... -DJOBS=... -DCELL=build_cell.cmake -DTOOLCHAIN=...
#         -DCLANG_CL=... -DPYTHON=... -DCHECK=... -DREADOBJ=... -DOBJDUMP=... -P odd_path_cell.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND mktemp -d /dev/shm/morvalen-paths.XXXXXX
    OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made ERROR_QUIET)
if(made EQUAL 0)
    set(scratch "${root}")
else()
    set(root "${WORK}")
    message(STATUS "/dev/shm takes no folder: the trees are in ${WORK}, and no path that reads as an option is tried")
endif()

macro(fail what)
    if(scratch)
        file(REMOVE_RECURSE "${scratch}")
    endif()
    message(FATAL_ERROR "${what} in a path with a space, parentheses and a non-ASCII letter, under ${root}, "
        "failed (${result})")
endmacro()

set(checkout "${root}/a checkout (é)@2")
file(MAKE_DIRECTORY "${checkout}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*" "${SOURCE}/.*")
foreach(entry IN LISTS entries)
    if(entry MATCHES "^(build|\\.git|\\.|\\.\\.)$")
        continue()
    endif()
    file(COPY "${SOURCE}/${entry}" DESTINATION "${checkout}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DKIND=native "-DSOURCE=${checkout}" "-DWORK=${root}/bü ild (2)"
        -DGENERATOR=Ninja -DCXX=${CXX} -DBUILD_TYPE=Debug -DRUN_TESTS=ON -DJOBS=${JOBS} -P ${CELL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    fail("the native build")
endif()
# The copy's own toolchain files, of TOOLCHAIN's and CLANG_CL's names.
get_filename_component(toolchain "${TOOLCHAIN}" NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -DKIND=hosts "-DSOURCE=${checkout}" "-DWORK=${root}/hösts (x86)"
        -DGENERATOR=Ninja -DJOBS=${JOBS} "-DTOOLCHAIN=${checkout}/cmake/toolchains/${toolchain}" -P ${CELL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    fail("the Windows hosts tree")
endif()
file(RELATIVE_PATH clang_cl "${SOURCE}" "${CLANG_CL}")
execute_process(COMMAND ${CMAKE_COMMAND} -DKIND=windows "-DSOURCE=${checkout}" "-DWORK=${root}/clang-cl (x86)"
        "-DTOOLCHAIN=${checkout}/${clang_cl}" -DTARGET=i686-pc-windows-msvc -DARCH=x86 -DFLAVOUR=runtime-free
        -DFLAVOUR_OPTION=ON -DBUILD_TYPE=Release -DPYTHON=${PYTHON} -DCHECK=${CHECK} -DREADOBJ=${READOBJ}
        -DOBJDUMP=${OBJDUMP} -P ${CELL}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    fail("the runtime-free module built by clang-cl")
endif()
if(scratch)
    file(REMOVE_RECURSE "${scratch}")
endif()
