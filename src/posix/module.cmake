# The native module: libmorvalen.so, exporting exactly the list in
# exports.map and needing libc alone.
include(MorvalenHardening)

target_sources(morvalen PRIVATE posix/file_status.cpp)
# 64-bit file times and sizes on every architecture, 32-bit ones included;
# the interface has no time_t or off_t, so hosts are not affected.
target_compile_definitions(morvalen PRIVATE _FILE_OFFSET_BITS=64 _TIME_BITS=64)
set_target_properties(morvalen PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map)
morvalen_harden_shared_library(morvalen)
target_link_options(morvalen PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map")
