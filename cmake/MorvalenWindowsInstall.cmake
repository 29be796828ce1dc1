# What `cmake --install` of a Windows build lays out for hosts, and the zip
# that CPack makes of it: each flavour in a folder named after it, with its
# DLL, PDB, import library and the demo host; the header; a CMake package
# with a target for each flavour; a README that says which DLL to ship; the
# licence and the changelog. Where no MinGW builds hosts (ARM64), the module's own tree
# installs its one flavour the same way, without the demo host.

# Nothing of a Windows build belongs in this machine's /usr/local: without a
# prefix of the user's, it installs into the build tree.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "${PROJECT_BINARY_DIR}/install" CACHE PATH "Install path prefix" FORCE)
endif()
if(MORVALEN_TARGET STREQUAL "windows-module")
    install(FILES $<TARGET_FILE:morvalen> $<TARGET_PDB_FILE:morvalen> DESTINATION ${MORVALEN_WINDOWS_FLAVOUR}/bin)
    install(FILES $<TARGET_LINKER_FILE:morvalen> DESTINATION ${MORVALEN_WINDOWS_FLAVOUR}/lib)
    set(readme_template README-runtime-free.txt.in)
else()
    # MinGW links the same DLLs through an import library of the names g++
    # gives the items, each an alias of a decorated export. Made in its own
    # folder under a name of its own, so that its bytes do not depend on
    # where the tree is.
    morvalen_find_tool(MORVALEN_MINGW_DLLTOOL ${MORVALEN_MINGW_PACKAGE} NAMES ${MORVALEN_MINGW_TRIPLE}-dlltool)
    set(gnu_def ${PROJECT_SOURCE_DIR}/src/win32/${MORVALEN_WINDOWS_ARCH}/morvalen-gnu.def)
    set(gnu_import_library ${PROJECT_BINARY_DIR}/windows/libmorvalen.dll.a)
    add_custom_command(OUTPUT ${gnu_import_library}
        COMMAND ${MORVALEN_MINGW_DLLTOOL} -t libmorvalen -d ${gnu_def} -l libmorvalen.dll.a
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/windows
        DEPENDS ${gnu_def}
        COMMENT "MinGW import library libmorvalen.dll.a"
        VERBATIM)
    add_custom_target(morvalen_gnu_import_library ALL DEPENDS ${gnu_import_library})
    get_target_property(shipped_query morvalen_query_shipped MORVALEN_SHIPPED_DIR)
    foreach(flavour reference:${MORVALEN_REFERENCE_DIR} runtime-free:${MORVALEN_RUNTIME_FREE_DIR})
        string(REPLACE ":" ";" flavour "${flavour}")
        list(GET flavour 0 name)
        list(GET flavour 1 directory)
        install(FILES ${directory}/morvalen.dll ${directory}/morvalen.pdb DESTINATION ${name}/bin)
        # The demo host loads the DLL beside it: one copy in each flavour's
        # folder, stripped, with its debug information beside it.
        install(PROGRAMS ${shipped_query}/morvalen-query.exe DESTINATION ${name}/bin)
        install(FILES ${shipped_query}/morvalen-query.debug DESTINATION ${name}/bin)
        install(FILES ${directory}/morvalen.lib ${gnu_import_library} DESTINATION ${name}/lib)
    endforeach()
    set(readme_template README.txt.in)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/morvalen.h DESTINATION include)

include(CMakePackageConfigHelpers)
set(config_dir lib/cmake/morvalen)
# A target for each flavour the architecture has, morvalen::reference and
# morvalen::runtime_free, and morvalen::morvalen, the DLL to ship: the
# runtime-free one, which every zip has.
set(MORVALEN_CONFIG_FLAVOURS morvalen:runtime-free)
foreach(flavour IN LISTS MORVALEN_WINDOWS_FLAVOURS)
    string(REPLACE "-" "_" target ${flavour})
    list(APPEND MORVALEN_CONFIG_FLAVOURS ${target}:${flavour})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/morvalenWindowsConfig.cmake.in
    ${PROJECT_BINARY_DIR}/windows/morvalenConfig.cmake @ONLY)
# Found only by a project that can link it: one for Windows, for this
# architecture, in the platform compiler's ABI or, where the tree made the
# GNU import library, in MinGW-w64's. What the project's compiler targets
# decides, never CMAKE_SYSTEM_PROCESSOR, which on Windows is the building
# machine's and which many a MinGW toolchain file leaves unset: the platform
# compiler's architecture, or MinGW's target triple (the compiler target the
# project set, else the compiler's -dumpmachine) with its pointer size.
set(architectures "x86:X86:^i[3-6]86-:4" "x64:x64:^x86_64-:8" "arm64:ARM64::8")
list(FILTER architectures INCLUDE REGEX "^${MORVALEN_WINDOWS_ARCH}:")
string(REPLACE ":" ";" architecture "${architectures}")
list(GET architecture 1 architecture_id)
list(GET architecture 2 mingw_triple)
list(GET architecture 3 pointer_size)
set(abis "the platform compiler's C++ ABI")
if(NOT DEFINED gnu_import_library)
    set(mingw_triple "")
elseif(mingw_triple)
    string(APPEND abis " or MinGW-w64")
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/windows/morvalenConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
string(CONFIGURE [=[
# Taken only by a project whose compiler targets @architecture_id@ Windows in @abis@;
# any other is told what it is and what this SDK needs. The compiler is the
# project's C++ compiler, or its C compiler where it has no C++ (a C program
# loads the DLL at run time).
set(_morvalen_project "")
get_property(_morvalen_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
list(FIND _morvalen_languages CXX _morvalen_cxx)
if(_morvalen_cxx EQUAL -1)
    set(_morvalen_language C)
else()
    set(_morvalen_language CXX)
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(_morvalen_project "a project for ${CMAKE_SYSTEM_NAME}")
elseif(MSVC OR CMAKE_${_morvalen_language}_SIMULATE_ID STREQUAL "MSVC")
    if(NOT CMAKE_${_morvalen_language}_COMPILER_ARCHITECTURE_ID STREQUAL "@architecture_id@")
        set(_morvalen_project "a project in the platform compiler's C++ ABI for ${CMAKE_${_morvalen_language}_COMPILER_ARCHITECTURE_ID}")
    endif()
elseif(MINGW)
    set(_morvalen_triple "${CMAKE_${_morvalen_language}_COMPILER_TARGET}")
    if(NOT _morvalen_triple)
        execute_process(COMMAND "${CMAKE_${_morvalen_language}_COMPILER}" -dumpmachine OUTPUT_VARIABLE _morvalen_triple
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if("@mingw_triple@" STREQUAL "" OR NOT _morvalen_triple MATCHES "@mingw_triple@"
            OR NOT CMAKE_SIZEOF_VOID_P EQUAL @pointer_size@)
        set(_morvalen_project "a MinGW-w64 project for ${_morvalen_triple}, with ${CMAKE_SIZEOF_VOID_P}-byte pointers")
    endif()
else()
    set(_morvalen_project "a Windows project in neither ABI")
endif()
if(_morvalen_project)
    set(PACKAGE_VERSION "${PACKAGE_VERSION} (Windows @architecture_id@: @abis@; this is ${_morvalen_project})")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
unset(_morvalen_project)
unset(_morvalen_triple)
unset(_morvalen_languages)
unset(_morvalen_cxx)
unset(_morvalen_language)
]=] version_check @ONLY)
file(APPEND ${PROJECT_BINARY_DIR}/windows/morvalenConfigVersion.cmake "${version_check}")
install(FILES ${PROJECT_BINARY_DIR}/windows/morvalenConfig.cmake ${PROJECT_BINARY_DIR}/windows/morvalenConfigVersion.cmake
    DESTINATION ${config_dir})

# The decorated names, which configure_file would read as @VARIABLES@ if
# they stood in the template itself.
set(X86_CONSTRUCTOR "??0Cmorvalen@@QAE@XZ")
set(X86_ASSIGNMENT "??4Cmorvalen@@QAEAAV0@ABV0@@Z")
set(X86_QUERY "?fnmorvalen@@YAHPADPAUTD1@@@Z")
set(X64_CONSTRUCTOR "??0Cmorvalen@@QEAA@XZ")
set(X64_ASSIGNMENT "??4Cmorvalen@@QEAAAEAV0@AEBV0@@Z")
set(X64_QUERY "?fnmorvalen@@YAHPEADPEAUTD1@@@Z")
set(DATA "?nmorvalen@@3HA")
# What both texts say of the release a zip came from: its version, its
# signatures, who signed it.
include(MorvalenTools)
morvalen_licence(copyright MORVALEN_LICENCE_HOLDER)
file(READ ${PROJECT_SOURCE_DIR}/cmake/templates/README-release.txt.in MORVALEN_README_RELEASE)
string(CONFIGURE "${MORVALEN_README_RELEASE}" MORVALEN_README_RELEASE @ONLY)
# configure_file gives the template's own lines CRLF, not those inside a
# value: the section's are given theirs here, less the last, the
# template's.
string(REGEX REPLACE "\n$" "" MORVALEN_README_RELEASE "${MORVALEN_README_RELEASE}")
string(REPLACE "\n" "\r\n" MORVALEN_README_RELEASE "${MORVALEN_README_RELEASE}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/${readme_template} ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY
    NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/windows/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
# What changed in each version, and what a version promises.
configure_file(${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_BINARY_DIR}/windows/NEWS.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt ${PROJECT_BINARY_DIR}/windows/LICENSE.txt
    ${PROJECT_BINARY_DIR}/windows/NEWS.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME morvalen)
set(CPACK_PACKAGE_FILE_NAME "${MORVALEN_PACKAGE_NAME}")
# Unpacked, the zip is one folder of its own name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
