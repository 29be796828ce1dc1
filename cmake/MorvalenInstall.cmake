# What `cmake --install` lays out for native hosts, relocatable to any
# prefix. The Debian packages are made by debian/ from the same rules.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/morvalen")

install(TARGETS morvalen EXPORT morvalenTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/morvalen.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT morvalenTargets NAMESPACE morvalen:: DESTINATION ${config_dir} COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/templates/morvalenConfig.cmake.in
    ${PROJECT_BINARY_DIR}/morvalenConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/morvalenConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/morvalenConfig.cmake ${PROJECT_BINARY_DIR}/morvalenConfigVersion.cmake
    DESTINATION ${config_dir} COMPONENT development)

# The .pc finds its prefix from where it lies, so the tree can move; under
# /usr, as a distribution installs it, it names /usr itself, so that
# pkg-config leaves out the system's own -I and -L.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(MORVALEN_PC_PREFIX "/usr")
else()
    file(RELATIVE_PATH pc_prefix_from_pcdir "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
    string(REGEX REPLACE "/$" "" pc_prefix_from_pcdir "${pc_prefix_from_pcdir}")
    set(MORVALEN_PC_PREFIX "\${pcfiledir}/${pc_prefix_from_pcdir}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/morvalen.pc.in ${PROJECT_BINARY_DIR}/morvalen.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/morvalen.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(TARGET morvalen-query)
    install(TARGETS morvalen-query RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
    # The manual page is kept by hand beside the program, so that no build, a
    # cross-build included, has to run the program to make it; a test holds it
    # to what --help offers.
    install(FILES ${PROJECT_SOURCE_DIR}/host/morvalen-query.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endif()
