# The native module: libmorvalen.so, exporting exactly the list in
# exports.map and needing libc alone.
include(MorvalenHardening)

target_sources(morvalen PRIVATE posix/file_status.cpp)
# 64-bit file times and sizes on every architecture, 32-bit ones included;
# the interface has no time_t or off_t, so hosts are not affected.
target_compile_definitions(morvalen PRIVATE _FILE_OFFSET_BITS=64 _TIME_BITS=64)
# The same bytes from any checkout or build folder: the debug information
# names paths relative to the trees, and so does the link, which compiles
# again for link-time optimisation.
set(morvalen_prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
target_compile_options(morvalen PRIVATE ${morvalen_prefix_maps})
target_link_options(morvalen PRIVATE ${morvalen_prefix_maps})
set_target_properties(morvalen PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map)
morvalen_harden_shared_library(morvalen)
target_link_options(morvalen PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map")
