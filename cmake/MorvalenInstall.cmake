# What `cmake --install` lays out for native hosts, relocatable to any
# prefix, and the Debian package that CPack makes of it.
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

# The .pc finds its prefix from where it lies, so the tree can move.
file(RELATIVE_PATH MORVALEN_PC_PREFIX_FROM_PCDIR "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" MORVALEN_PC_PREFIX_FROM_PCDIR "${MORVALEN_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/morvalen.pc.in ${PROJECT_BINARY_DIR}/morvalen.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/morvalen.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(TARGETS morvalen-query RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()

# The Debian package holds the module and what hosts build against; the
# demo host stays in the install tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvalen)
set(CPACK_PACKAGE_VENDOR "morvalen developers")
set(CPACK_PACKAGE_CONTACT "morvalen developers <maintainers@users.noreply.c-seed-cf5005f8.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
