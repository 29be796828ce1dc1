# The programs that the build, its tests and its nested projects run, found
# once at configure time by the names that scripts/setup.sh's Debian packages
# install. Each is kept as an absolute path in the cache and handed on as
# one, so no nested project or test script looks a tool up by a name of its
# own. A missing tool stops the configuration and names its package.
include_guard(GLOBAL)

# morvalen_find_tool(VARIABLE PACKAGE NAMES name... [PATHS dir... [NO_DEFAULT_PATH]] [VALIDATOR function])
function(morvalen_find_tool variable package)
    cmake_parse_arguments(PARSE_ARGV 2 arg "NO_DEFAULT_PATH" "VALIDATOR" "NAMES;PATHS")
    set(options)
    if(arg_VALIDATOR)
        list(APPEND options VALIDATOR ${arg_VALIDATOR})
    endif()
    if(arg_NO_DEFAULT_PATH)
        list(APPEND options NO_DEFAULT_PATH)
    endif()
    # Tools run on this machine, whatever system the build is for.
    find_program(${variable} NAMES ${arg_NAMES} PATHS ${arg_PATHS} ${options} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${variable})
        list(GET arg_NAMES 0 name)
        message(FATAL_ERROR "${name} is missing: install the Debian package ${package}")
    endif()
endfunction()

# lld 14 writes an export directory with ordinal base 0 and an empty entry 0;
# lld 19 starts at 1. Any lld-link of 19 or later does.
function(morvalen_lld_link_19_or_later result candidate)
    execute_process(COMMAND ${candidate} --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT version MATCHES "LLD ([0-9]+)" OR CMAKE_MATCH_1 LESS 19)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# What builds the Windows module and anything else in the platform compiler's
# ABI: clang 19, lld-link 19 and llvm-dlltool. clang links through the
# lld-link of its own directory, so that is the one checked: Debian's lld-19
# puts it in /usr/lib/llvm-19/bin, whatever an unversioned lld-link on the
# PATH is.
function(morvalen_find_msvc_abi_tools)
    # clang 16 or later can leave the command line out of the PDB; Debian 12
    # has clang 19 beside its default 14, and 19 is Debian 13's default.
    morvalen_find_tool(MORVALEN_CLANGXX clang-19 NAMES clang++-19 PATHS /usr/lib/llvm-19/bin)
    file(REAL_PATH "${MORVALEN_CLANGXX}" clang_file)
    get_filename_component(clang_dir "${clang_file}" DIRECTORY)
    morvalen_find_tool(MORVALEN_LLD_LINK lld-19 NAMES lld-link PATHS ${clang_dir} NO_DEFAULT_PATH
        VALIDATOR morvalen_lld_link_19_or_later)
    morvalen_find_tool(MORVALEN_DLLTOOL llvm NAMES llvm-dlltool llvm-dlltool-19 llvm-dlltool-14)
endfunction()

# Writes the one list of what a nested project in the module's toolchain is
# given, so that it looks nothing up itself: this build's generator and make
# program and the tools above, as an initial cache for `cmake -C`. Sets
# `variable` to the file's path.
function(morvalen_nested_tools_file variable)
    morvalen_find_msvc_abi_tools()
    set(file "${PROJECT_BINARY_DIR}/nested-tools.cmake")
    file(CONFIGURE OUTPUT "${file}" CONTENT [[
set(CMAKE_GENERATOR "@CMAKE_GENERATOR@" CACHE INTERNAL "")
set(CMAKE_MAKE_PROGRAM "@CMAKE_MAKE_PROGRAM@" CACHE FILEPATH "")
set(MORVALEN_CLANGXX "@MORVALEN_CLANGXX@" CACHE FILEPATH "")
set(MORVALEN_LLD_LINK "@MORVALEN_LLD_LINK@" CACHE FILEPATH "")
set(MORVALEN_DLLTOOL "@MORVALEN_DLLTOOL@" CACHE FILEPATH "")
]] @ONLY)
    set(${variable} "${file}" PARENT_SCOPE)
endfunction()

# Links `target` against an import library for the DLL that the .def file
# `def` lists, made in the current build folder by llvm-dlltool for the
# toolchain's architecture.
function(morvalen_link_import_library target def)
    get_filename_component(name ${def} NAME_WE)
    set(library ${CMAKE_CURRENT_BINARY_DIR}/${name}.lib)
    add_custom_command(OUTPUT ${library}
        COMMAND ${MORVALEN_DLLTOOL} -m ${MORVALEN_DLLTOOL_MACHINE} ${MORVALEN_DLLTOOL_OPTIONS} -d ${def} -l ${library}
        DEPENDS ${def}
        COMMENT "Import library for ${name}.dll"
        VERBATIM)
    add_custom_target(${target}_${name}_import_library DEPENDS ${library})
    add_dependencies(${target} ${target}_${name}_import_library)
    target_link_libraries(${target} PRIVATE ${library})
endfunction()

function(morvalen_find_python)
    morvalen_find_tool(MORVALEN_PYTHON python3 NAMES python3)
endfunction()

# LICENSE's first copyright line into `copyright`, and its holder into
# `holder`: what every shipped file that names its maker says.
macro(morvalen_licence copyright holder)
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE ${copyright} REGEX "^Copyright " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" ${holder} "${${copyright}}")
endmacro()

# Writes the version resource script of a shipped Windows file, from the
# project's version and LICENSE's first copyright line, into the current
# build folder as NAME.rc, and sets `variable` to its path. FILE is the
# file's own name, KIND app or dll.
function(morvalen_version_resource variable name file kind description)
    morvalen_licence(MORVALEN_COPYRIGHT MORVALEN_LICENCE_HOLDER)
    set(MORVALEN_RC_NAME ${name})
    set(MORVALEN_RC_FILE ${file})
    set(MORVALEN_RC_DESCRIPTION "${description}")
    # VFT_APP or VFT_DLL.
    if(kind STREQUAL "dll")
        set(MORVALEN_RC_FILETYPE 0x2)
    else()
        set(MORVALEN_RC_FILETYPE 0x1)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
    set(${variable} ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PARENT_SCOPE)
endfunction()
