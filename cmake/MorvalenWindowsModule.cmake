# The Windows hosts' build gets morvalen.dll from builds of its own with the
# module's toolchain, for the hosts' architecture: one external project per
# flavour the architecture has, morvalen_reference and morvalen_runtime_free,
# each linked once. The reference build lands beside the hosts and is the
# imported target morvalen::morvalen; the runtime-free one lands in
# bin/runtime-free/, as the zip holds it.
include(ExternalProject)
include(MorvalenTools)
include(MorvalenWindowsArchitecture)
morvalen_nested_tools_file(MORVALEN_NESTED_TOOLS)

# Builds the module of flavour `flavour` as the external project
# morvalen_FLAVOUR into `output_dir`: morvalen.dll, morvalen.pdb and
# morvalen.lib, at Release or the build type given after it (whose project is
# morvalen_FLAVOUR_TYPE). The project gets the tools found here, and writes
# its compile commands for the linter.
function(morvalen_module_project flavour output_dir)
    set(build_type Release)
    string(REPLACE "-" "_" name "morvalen_${flavour}")
    if(ARGC GREATER 2)
        set(build_type ${ARGV2})
        string(TOLOWER "${name}_${build_type}" name)
    endif()
    ExternalProject_Add(${name}
        SOURCE_DIR "${PROJECT_SOURCE_DIR}"
        BINARY_DIR "${PROJECT_BINARY_DIR}/${name}"
        CMAKE_ARGS
            -C "${MORVALEN_NESTED_TOOLS}"
            "-DCMAKE_TOOLCHAIN_FILE=${MORVALEN_MODULE_TOOLCHAIN}"
            "-DCMAKE_BUILD_TYPE=${build_type}"
            "-DMORVALEN_WINDOWS_FLAVOUR=${flavour}"
            "-DMORVALEN_WERROR=${MORVALEN_WERROR}"
            "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
        # Built inside its own tree, where the linker's paths are the same in
        # every build, and copied out.
        INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different <BINARY_DIR>/bin/morvalen.dll <BINARY_DIR>/bin/morvalen.pdb
                <BINARY_DIR>/lib/morvalen.lib ${output_dir}
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${output_dir}/morvalen.dll" "${output_dir}/morvalen.lib")
    add_dependencies(morvalen_modules ${name})
endfunction()

# What hosts and tests depend on: every flavour's build.
add_custom_target(morvalen_modules)
set(MORVALEN_REFERENCE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
set(MORVALEN_RUNTIME_FREE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/runtime-free")
morvalen_module_project(reference "${MORVALEN_REFERENCE_DIR}")
morvalen_module_project(runtime-free "${MORVALEN_RUNTIME_FREE_DIR}")
# The DLLs a Windows developer makes first, for the suite: a Debug build calls
# code that no optimised one calls (the compiler's memory functions).
if(MORVALEN_BUILD_TESTS)
    set(MORVALEN_DEBUG_REFERENCE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/debug")
    set(MORVALEN_DEBUG_RUNTIME_FREE_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/debug/runtime-free")
    morvalen_module_project(reference "${MORVALEN_DEBUG_REFERENCE_DIR}" Debug)
    morvalen_module_project(runtime-free "${MORVALEN_DEBUG_RUNTIME_FREE_DIR}" Debug)
endif()

# The reference module and its import library lie beside the hosts that
# load it.
set(MORVALEN_MODULE_DLL "${MORVALEN_REFERENCE_DIR}/morvalen.dll")
set(MORVALEN_MODULE_IMPLIB "${MORVALEN_REFERENCE_DIR}/morvalen.lib")
add_library(morvalen SHARED IMPORTED GLOBAL)
set_target_properties(morvalen PROPERTIES
    IMPORTED_LOCATION "${MORVALEN_MODULE_DLL}"
    IMPORTED_IMPLIB "${MORVALEN_MODULE_IMPLIB}"
    INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/include")
add_library(morvalen::morvalen ALIAS morvalen)
