# What `cmake --install` of the Windows build lays out for hosts that use the
# platform's own compiler, and the zip that CPack makes of it.
install(FILES ${MORVALEN_MODULE_DLL} ${MORVALEN_MODULE_PDB} DESTINATION bin)
install(FILES ${MORVALEN_MODULE_IMPLIB} DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/include/morvalen.h DESTINATION include)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME morvalen)
set(CPACK_PACKAGE_FILE_NAME "morvalen-${PROJECT_VERSION}-win32")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
