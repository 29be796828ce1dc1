# The Windows hosts' build gets morvalen.dll from a build of its own with the
# module's toolchain, and sees it as the imported target morvalen::morvalen.
include(ExternalProject)

set(MORVALEN_MODULE_BINARY_DIR "${PROJECT_BINARY_DIR}/module")
set(MORVALEN_MODULE_DLL "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvalen.dll")
set(MORVALEN_MODULE_PDB "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvalen.pdb")
set(MORVALEN_MODULE_IMPLIB "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvalen.lib")

ExternalProject_Add(morvalen_module
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${MORVALEN_MODULE_BINARY_DIR}"
    CMAKE_ARGS
        "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-windows-msvc-clang.cmake"
        "-DCMAKE_BUILD_TYPE=Release"
        # The module, its import library and its PDB land beside the hosts
        # that load it.
        "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
        "-DCMAKE_ARCHIVE_OUTPUT_DIRECTORY=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${MORVALEN_MODULE_DLL}" "${MORVALEN_MODULE_IMPLIB}")

add_library(morvalen SHARED IMPORTED GLOBAL)
set_target_properties(morvalen PROPERTIES
    IMPORTED_LOCATION "${MORVALEN_MODULE_DLL}"
    IMPORTED_IMPLIB "${MORVALEN_MODULE_IMPLIB}"
    INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/include")
add_library(morvalen::morvalen ALIAS morvalen)
