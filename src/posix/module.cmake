# The native module: libmorvalen.so, exporting exactly the list in
# exports.map and needing libc alone.
include(MorvalenHardening)

target_sources(morvalen PRIVATE posix/file_status.cpp)
set_target_properties(morvalen PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map)
morvalen_harden_shared_library(morvalen)
target_link_options(morvalen PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map")
