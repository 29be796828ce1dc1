# The Windows hosts' build gets morvalen.dll from a build of its own with the
# module's toolchain, for the hosts' architecture and the flavour chosen by
# MORVALEN_WINDOWS_RUNTIME, and sees it as the imported target
# morvalen::morvalen.
include(ExternalProject)
include(MorvalenTools)
morvalen_find_msvc_abi_tools()

# The zip's name says the platform's name for the architecture.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(MORVALEN_WINDOWS_ARCH x64)
    set(MORVALEN_PACKAGE_NAME "morvalen-${PROJECT_VERSION}-win64")
    set(MORVALEN_MODULE_TOOLCHAIN "${PROJECT_SOURCE_DIR}/cmake/toolchains/x86_64-windows-msvc-clang.cmake")
else()
    set(MORVALEN_WINDOWS_ARCH x86)
    set(MORVALEN_PACKAGE_NAME "morvalen-${PROJECT_VERSION}-win32")
    set(MORVALEN_MODULE_TOOLCHAIN "${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-windows-msvc-clang.cmake")
endif()
# What the architecture changes, as the module's build sees it: the import
# library machine, the manifest's architecture.
include("${PROJECT_SOURCE_DIR}/src/win32/${MORVALEN_WINDOWS_ARCH}/platform.cmake")

# Builds the module of flavour `runtime` as the external project `name`,
# into `output_dir`: morvalen.dll, morvalen.pdb and morvalen.lib.
function(morvalen_module_project name runtime output_dir)
    ExternalProject_Add(${name}
        SOURCE_DIR "${PROJECT_SOURCE_DIR}"
        BINARY_DIR "${PROJECT_BINARY_DIR}/${name}"
        CMAKE_ARGS
            "-DCMAKE_TOOLCHAIN_FILE=${MORVALEN_MODULE_TOOLCHAIN}"
            "-DMORVALEN_CLANGXX=${MORVALEN_CLANGXX}"
            "-DMORVALEN_LLD_LINK=${MORVALEN_LLD_LINK}"
            "-DMORVALEN_DLLTOOL=${MORVALEN_DLLTOOL}"
            "-DCMAKE_BUILD_TYPE=Release"
            "-DMORVALEN_WINDOWS_RUNTIME=${runtime}"
            "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${output_dir}"
            "-DCMAKE_ARCHIVE_OUTPUT_DIRECTORY=${output_dir}"
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${output_dir}/morvalen.dll" "${output_dir}/morvalen.lib")
endfunction()

# The module, its import library and its PDB land beside the hosts that
# load it.
set(MORVALEN_MODULE_DLL "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvalen.dll")
set(MORVALEN_MODULE_PDB "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvalen.pdb")
set(MORVALEN_MODULE_IMPLIB "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvalen.lib")
morvalen_module_project(morvalen_module ${MORVALEN_WINDOWS_RUNTIME} "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")

add_library(morvalen SHARED IMPORTED GLOBAL)
set_target_properties(morvalen PROPERTIES
    IMPORTED_LOCATION "${MORVALEN_MODULE_DLL}"
    IMPORTED_IMPLIB "${MORVALEN_MODULE_IMPLIB}"
    INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/include")
add_library(morvalen::morvalen ALIAS morvalen)

# The other flavour is built beside it, in a folder of its own: the zip
# holds both, and hosts show what each needs where the runtime is missing.
if(MORVALEN_WINDOWS_RUNTIME STREQUAL "msvcr80d")
    set(MORVALEN_REFERENCE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    set(MORVALEN_RUNTIME_FREE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/runtime-free")
    morvalen_module_project(morvalen_other_module none "${MORVALEN_RUNTIME_FREE_DIR}")
else()
    set(MORVALEN_REFERENCE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/reference")
    set(MORVALEN_RUNTIME_FREE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    morvalen_module_project(morvalen_other_module msvcr80d "${MORVALEN_REFERENCE_DIR}")
endif()
