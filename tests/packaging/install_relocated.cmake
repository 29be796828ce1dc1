# Installs the build tree BUILD under one prefix, then moves the tree to
# PREFIX: what works from there works from any prefix.
#   cmake -DBUILD=... -DPREFIX=... -P install_relocated.cmake
file(REMOVE_RECURSE "${PREFIX}" "${PREFIX}.staged")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}.staged" COMMAND_ERROR_IS_FATAL ANY
    OUTPUT_QUIET)
file(RENAME "${PREFIX}.staged" "${PREFIX}")
