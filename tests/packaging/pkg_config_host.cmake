# Builds the downstream host with the flags that pkg-config gives for the
# installed tree at PREFIX, and runs it.
#   cmake -DPKG_CONFIG=... -DPREFIX=... -DLIBDIR=... -DCXX=... -DSOURCE=... -DOUTPUT=... -P pkg_config_host.cmake
get_filename_component(work "${OUTPUT}" DIRECTORY)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs morvalen
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PKG_CONFIG} --variable=libdir morvalen
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# pkg-config escapes a space in a path with a backslash, as a shell reads it.
string(REGEX REPLACE "\\\\(.)" "\\1" libdir "${libdir}")
message(STATUS "pkg-config: ${flags}")
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${CXX} -std=c++11 ${SOURCE} ${flags} -Wl,-rpath,${libdir} -o ${OUTPUT}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
