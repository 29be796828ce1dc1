# What `cmake --install` of a Windows build lays out for hosts that use the
# platform's own compiler, and the zip that CPack makes of it: the reference
# build in bin/ and lib/, the runtime-free build in runtime-free/, so that a
# user picks one by folder.

# Nothing of a Windows build belongs in this machine's /usr/local: without a
# prefix of the user's, it installs into the build tree.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "${PROJECT_BINARY_DIR}/install" CACHE PATH "Install path prefix" FORCE)
endif()
install(FILES ${MORVALEN_REFERENCE_DIR}/morvalen.dll ${MORVALEN_REFERENCE_DIR}/morvalen.pdb DESTINATION bin)
install(FILES ${MORVALEN_REFERENCE_DIR}/morvalen.lib DESTINATION lib)
install(FILES ${MORVALEN_RUNTIME_FREE_DIR}/morvalen.dll ${MORVALEN_RUNTIME_FREE_DIR}/morvalen.pdb
    DESTINATION runtime-free/bin)
install(FILES ${MORVALEN_RUNTIME_FREE_DIR}/morvalen.lib DESTINATION runtime-free/lib)
install(FILES ${PROJECT_SOURCE_DIR}/include/morvalen.h DESTINATION include)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME morvalen)
set(CPACK_PACKAGE_FILE_NAME "${MORVALEN_PACKAGE_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
