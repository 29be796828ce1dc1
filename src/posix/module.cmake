# The native module: libmorvalen.so, exporting exactly the list in
# exports.map, needing libc alone and hardened as a distribution builds it.
target_sources(morvalen PRIVATE posix/file_status.cpp)
set_target_properties(morvalen PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map)
target_compile_options(morvalen PRIVATE
    -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
target_link_options(morvalen PRIVATE
    "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/posix/exports.map"
    # Nothing of the C++ runtime is used, so it is not needed either.
    "LINKER:--as-needed"
    "LINKER:--no-undefined"
    "LINKER:-z,relro,-z,now"
    "LINKER:-z,noexecstack"
    "LINKER:-z,text")
