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
# The query and the platform layer under it are two translation units, so
# without link-time optimisation the query is one call deeper than the
# system call it makes, and costs a return more after it. Optimised across
# them, outside Debug, wherever the compiler and linker can; a builder's own
# CMAKE_INTERPROCEDURAL_OPTIMIZATION decides instead where given.
if(NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT morvalen_ipo LANGUAGES CXX OUTPUT why)
    if(morvalen_ipo)
        set_target_properties(morvalen PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON
            INTERPROCEDURAL_OPTIMIZATION_DEBUG OFF)
    else()
        message(STATUS "The module is built without link-time optimisation: ${why}")
    endif()
endif()
