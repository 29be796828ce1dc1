# Installs the Windows build BUILD with no prefix, under the staging root
# WORK/root: everything must land in the build tree's own install folder and
# nothing in the host's /usr/local.
#   cmake -DBUILD=... -DWORK=... -P default_install_prefix.cmake
file(REMOVE_RECURSE "${WORK}")
set(root "${WORK}/root")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${root}" ${CMAKE_COMMAND} --install "${BUILD}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed "${root}/*")
set(outside)
foreach(file IN LISTS installed)
    string(FIND "${file}" "${root}${BUILD}/install/" at)
    if(NOT at EQUAL 0)
        list(APPEND outside "${file}")
    endif()
endforeach()
if(NOT installed OR outside)
    message(FATAL_ERROR "an install with no prefix put these outside ${BUILD}/install: ${outside}")
endif()
message(STATUS "installed under ${BUILD}/install: ${installed}")
