# The checks of a built Windows module, for every tree that builds one: a
# hosts tree for each flavour it builds, the ARM64 module's own tree for its
# one. The tree that includes this defines morvalen_wine_script_test(), a
# CMake script check given that tree's Wine runner.
morvalen_find_python()
morvalen_find_tool(MORVALEN_LLVM_READOBJ llvm NAMES llvm-readobj llvm-readobj-14)
morvalen_find_tool(MORVALEN_LLVM_OBJDUMP llvm NAMES llvm-objdump llvm-objdump-14)
# clang-tidy of LLVM 19, as every tree's lint, which knows the flags of the
# module's compile commands.
morvalen_find_tool(MORVALEN_RUN_CLANG_TIDY clang-tidy-19 NAMES run-clang-tidy-19)
# What a nested configure with the module's toolchain is given (-DTOOLS=):
# an initial cache with the generator and the tools found here. A hosts
# tree wrote it already for its external projects.
if(NOT DEFINED MORVALEN_NESTED_TOOLS)
    morvalen_nested_tools_file(MORVALEN_NESTED_TOOLS)
endif()

# The checks of one flavour's module, built in `build_tree`, under names
# that end in the flavour: the PE check of the DLL, PDB and import library,
# the doctored copies it must reject, the module built twice elsewhere byte
# for byte, and clang-tidy with the flags the module was compiled with.
function(morvalen_module_checks flavour build_tree dll pdb lib)
    string(REPLACE "-" "_" suffix ${flavour})
    morvalen_python_test(module.pe.${suffix} binary/check_module.py pe ${MORVALEN_WINDOWS_ARCH} ${flavour}
        ${dll} ${pdb} ${lib})
    morvalen_python_test(module.pe_catches_doctored_copies.${suffix} binary/doctored_module.py
        ${CMAKE_CURRENT_SOURCE_DIR}/binary/check_module.py ${MORVALEN_WINDOWS_ARCH} ${flavour} ${dll} ${pdb} ${lib}
        ${PROJECT_SOURCE_DIR}/src/win32/${MORVALEN_WINDOWS_NAMES}/morvalen.def ${MORVALEN_DLLTOOL}
        ${MORVALEN_DLLTOOL_MACHINE})

    # The exports held to the last release's (abi/), and the breaks that
    # must fail that check.
    set(exports ${PROJECT_SOURCE_DIR}/abi/morvalen.dll.exports)
    morvalen_python_test(abi.exports.${suffix} ../scripts/abi.py pe ${MORVALEN_WINDOWS_ARCH} ${exports} ${dll})
    morvalen_python_test(abi.exports_catch_breaks.${suffix} abi/abi_faults.py pe
        ${PROJECT_SOURCE_DIR}/scripts/abi.py ${exports} ${MORVALEN_WINDOWS_ARCH} ${dll})

    get_filename_component(toolchain_name ${MORVALEN_MODULE_TOOLCHAIN} NAME)
    morvalen_test_work(package.reproducible_module.${suffix} work)
    add_test(NAME package.reproducible_module.${suffix}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DTOOLCHAIN_NAME=${toolchain_name}
            -DFLAVOUR=${flavour} -DTOOLS=${MORVALEN_NESTED_TOOLS}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_module.cmake)

    if(MORVALEN_LINT)
        # Checks whose advice the module cannot take: DllMain keeps external
        # linkage, and an anonymous namespace would change the runtime-free
        # layer's bytes between builds.
        morvalen_clang_tidy_test(lint.clang_tidy_module.${suffix} ${MORVALEN_RUN_CLANG_TIDY} ${build_tree}
            "${PROJECT_SOURCE_DIR}/src/"
            "-checks=-misc-use-internal-linkage,-misc-use-anonymous-namespace")
    endif()
endfunction()

# The platform-ABI host against the installed header and the import library
# of one flavour; the rest of the arguments go to the script.
function(morvalen_platform_abi_host_test flavour)
    string(REPLACE "-" "_" suffix ${flavour})
    morvalen_test_work(package.platform_abi_host.${suffix} work)
    morvalen_wine_script_test(package.platform_abi_host.${suffix} packaging/platform_abi_host.cmake
        -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi
        -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN} -DTOOLS=${MORVALEN_NESTED_TOOLS} -DFLAVOUR=${flavour} ${ARGN})
endfunction()

# The zip, unpacked and used; the rest of the arguments go to the script.
function(morvalen_zip_test)
    # The oldest Windows the zip's README.txt names.
    if(DEFINED MORVALEN_OLDEST_WINDOWS)
        set(windows_version "${MORVALEN_OLDEST_WINDOWS}")
    else()
        set(windows_version "${MORVALEN_SUBSYSTEM_VERSION_NAME} (Windows version ${MORVALEN_SUBSYSTEM_VERSION})")
    endif()
    morvalen_test_work(package.zip_loads_under_wine work)
    morvalen_wine_script_test(package.zip_loads_under_wine zips/zip_host.cmake
        -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work} -DNAME=${MORVALEN_PACKAGE_NAME}
        -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/platform_abi -DTOOLCHAIN=${MORVALEN_MODULE_TOOLCHAIN}
        -DTOOLS=${MORVALEN_NESTED_TOOLS} -DC_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/downstream/c_host
        "-DWINDOWS_VERSION=${windows_version}" -DVERSION=${PROJECT_VERSION} -DARCH=${MORVALEN_WINDOWS_ARCH}
        -DMACHINE=${MORVALEN_COFF_MACHINE} -DPYTHON=${MORVALEN_PYTHON} -DREADOBJ=${MORVALEN_LLVM_READOBJ}
        -DCHECK_MODULE=${CMAKE_CURRENT_SOURCE_DIR}/binary/check_module.py ${ARGN})
endfunction()

# `cmake --install` with no prefix stays inside the build tree.
morvalen_test_work(package.default_install_prefix work)
add_test(NAME package.default_install_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${work}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/default_install_prefix.cmake)
