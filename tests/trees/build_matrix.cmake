# Every build a user makes, each a plain build with no developer option, in
# a folder of its own and as a test of its own, so that one cell's failure
# hides no other's. The native library, its demo host and the behaviour
# suite at each build type ("" is none), with each compiler installed and
# with both of CMake's usual generators, the suite run at Debug and Release;
# both configurations of one Ninja Multi-Config tree; the Windows module
# alone at each build type, architecture and flavour, with the project's
# toolchain files and with the platform compiler's own command line
# (clang-cl) and a toolchain of the developer's.
set(matrix_build_types "" Debug Release RelWithDebInfo MinSizeRel)
set(cell_script ${CMAKE_CURRENT_SOURCE_DIR}/matrix/build_cell.cmake)
# A native cell builds with as many jobs as it declares to ctest, so that
# the matrix keeps to ctest's job limit whatever the generator's default.
set(cell_jobs 3)

# A compiler's cell name: its family and major version, from where its
# executable really lies (g++-12, clang++ in llvm-19).
function(morvalen_compiler_label variable compiler)
    file(REAL_PATH "${compiler}" real)
    if(real MATCHES "llvm-([0-9]+)/")
        set(${variable} clang${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(real MATCHES "g\\+\\+-([0-9]+)$")
        set(${variable} gcc${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        get_filename_component(name "${real}" NAME)
        set(${variable} ${name} PARENT_SCOPE)
    endif()
endfunction()

# g++ and the default clang, and clang 19 where it is another.
set(matrix_compilers ${MORVALEN_GXX} ${MORVALEN_CLANGXX})
find_program(MORVALEN_CLANGXX_19 NAMES clang++-19 PATHS /usr/lib/llvm-19/bin)
if(MORVALEN_CLANGXX_19)
    list(APPEND matrix_compilers ${MORVALEN_CLANGXX_19})
endif()
set(matrix_labels)
foreach(compiler IN LISTS matrix_compilers)
    morvalen_compiler_label(label ${compiler})
    if(label IN_LIST matrix_labels)
        continue()
    endif()
    list(APPEND matrix_labels ${label})
    foreach(generator Ninja "Unix Makefiles")
        string(REPLACE " " "_" generator_name "${generator}")
        foreach(build_type IN LISTS matrix_build_types)
            set(type_name ${build_type})
            if(NOT build_type)
                set(type_name none)
            endif()
            # The suite runs at Debug and Release. A generator changes the
            # build's rules, not its compile commands: at the other build
            # types Makefiles build the library and the demo host, and leave
            # the suite's compiles to the Ninja cell of the same type.
            set(run_tests OFF)
            set(targets)
            if(build_type MATCHES "^(Debug|Release)$")
                set(run_tests ON)
            elseif(generator STREQUAL "Unix Makefiles")
                set(targets morvalen,morvalen-query)
            endif()
            set(name build.native.${label}.${generator_name}.${type_name})
            morvalen_test_work(${name} work)
            add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DKIND=native -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
                "-DGENERATOR=${generator}" -DCXX=${compiler} "-DBUILD_TYPE=${build_type}" -DRUN_TESTS=${run_tests}
                -DJOBS=${cell_jobs} "-DTARGETS=${targets}" -P ${cell_script})
            set_tests_properties(${name} PROPERTIES PROCESSORS ${cell_jobs})
        endforeach()
    endforeach()
    set(name build.native.${label}.Ninja_Multi-Config)
    morvalen_test_work(${name} work)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DKIND=native -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
        "-DGENERATOR=Ninja Multi-Config" -DCXX=${compiler} -DCONFIGS=Debug,Release -DRUN_TESTS=ON -DJOBS=${cell_jobs} -P ${cell_script})
    set_tests_properties(${name} PROPERTIES PROCESSORS ${cell_jobs})
endforeach()

# g++ with each linker that Debian ships for it, where it is installed, with
# and without link-time optimisation: each must link the module with its
# exports, which the suite looks up.
foreach(linker bfd gold lld mold)
    find_program(MORVALEN_LD_${linker} ld.${linker})
    if(NOT MORVALEN_LD_${linker})
        continue()
    endif()
    morvalen_compiler_label(label ${MORVALEN_GXX})
    foreach(lto ON OFF)
        set(lto_name lto)
        if(NOT lto)
            set(lto_name no_lto)
        endif()
        set(name build.native.${label}.ld_${linker}.${lto_name})
        morvalen_test_work(${name} work)
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DKIND=native -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
            -DGENERATOR=Ninja -DCXX=${MORVALEN_GXX} -DBUILD_TYPE=Release -DRUN_TESTS=ON -DJOBS=${cell_jobs}
            -DLINKER=${linker} -DLTO=${lto} -P ${cell_script})
        set_tests_properties(${name} PROPERTIES PROCESSORS ${cell_jobs})
    endforeach()
endforeach()

# The i386 toolchain keeps its own flags whatever CMAKE_CXX_FLAGS the user
# gives: none of its own, another flag, and -m32 alone.
foreach(case "g:-g" "m32:-m32")
    string(REPLACE ":" ";" case "${case}")
    list(GET case 0 case_name)
    list(GET case 1 flags)
    set(name build.native.i386.cxx_flags_${case_name})
    morvalen_test_work(${name} work)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DKIND=native -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
        -DGENERATOR=Ninja -DCXX=${MORVALEN_GXX} -DBUILD_TYPE=Debug -DRUN_TESTS=ON -DJOBS=${cell_jobs}
        -DNATIVE_TOOLCHAIN=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-linux-gnu.cmake -DCXX_FLAGS=${flags}
        -P ${cell_script})
    set_tests_properties(${name} PROPERTIES PROCESSORS ${cell_jobs})
endforeach()
# -m32 without the toolchain: configure says what is really missing.
morvalen_test_work(build.native.m32_without_toolchain work)
add_test(NAME build.native.m32_without_toolchain COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}
    -B ${work} -G Ninja -DCMAKE_CXX_COMPILER=${MORVALEN_GXX} -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32
    -DCMAKE_SHARED_LINKER_FLAGS=-m32 -DMORVALEN_DEVELOPER_MODE=ON)
# CMake wraps the message's lines where it likes.
string(REPLACE " " "[ \n]+" says
    "installed GoogleTest is 64-bit only, and a 32-bit build takes the toolchain file cmake/toolchains/i686-linux-gnu.cmake")
set_tests_properties(build.native.m32_without_toolchain PROPERTIES PASS_REGULAR_EXPRESSION "${says}")

# Embedded with add_subdirectory, with each option the README names.
foreach(option BUILD_TESTS BUILD_DEMO INSTALL WERROR)
    string(TOLOWER ${option} option_name)
    set(name build.embedded.${option_name})
    morvalen_test_work(${name} work)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} -DOPTION=${option}
        -DJOBS=${cell_jobs} -P ${CMAKE_CURRENT_SOURCE_DIR}/matrix/embedded_cell.cmake)
    set_tests_properties(${name} PROPERTIES PROCESSORS ${cell_jobs})
endforeach()

# The Windows module alone. Each architecture's facts say its flavours, the
# default first; the default is built as a user does, without the option.
morvalen_find_python()
morvalen_find_tool(MORVALEN_LLVM_READOBJ llvm NAMES llvm-readobj llvm-readobj-19)
morvalen_find_tool(MORVALEN_LLVM_OBJDUMP llvm NAMES llvm-objdump llvm-objdump-19)
# What the developer's toolchain names: clang-cl and lld-link of LLVM 19.
morvalen_find_tool(MORVALEN_CLANG_CL clang-19 NAMES clang-cl-19)
morvalen_find_tool(MORVALEN_LLD_LINK_19 lld-19 NAMES lld-link-19)
set(module_check ${CMAKE_CURRENT_SOURCE_DIR}/binary/check_module.py)
# A checkout and build folders whose paths hold a space, parentheses, an @
# and a letter outside ASCII, under a folder that the Windows tools could
# read as an option: the native tree, the Windows hosts tree and clang-cl's
# module.
morvalen_test_work(build.native.odd_paths work)
add_test(NAME build.native.odd_paths COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
    -DCXX=${MORVALEN_GXX} -DJOBS=${cell_jobs} -DCELL=${cell_script}
    -DTOOLCHAIN=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake
    -DCLANG_CL=${CMAKE_CURRENT_SOURCE_DIR}/platform_compiler/clang-cl.cmake -DPYTHON=${MORVALEN_PYTHON}
    -DCHECK=${module_check} -DREADOBJ=${MORVALEN_LLVM_READOBJ} -DOBJDUMP=${MORVALEN_LLVM_OBJDUMP}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/matrix/odd_path_cell.cmake)
set_tests_properties(build.native.odd_paths PROPERTIES PROCESSORS ${cell_jobs})
# morvalen_module_cell(NAME TOOLCHAIN ARCH FLAVOUR BUILD_TYPE [ARGS...])
function(morvalen_module_cell name toolchain arch flavour build_type)
    morvalen_test_work(${name} work)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DKIND=windows -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work}
        -DTOOLCHAIN=${toolchain} -DARCH=${arch} -DFLAVOUR=${flavour} "-DBUILD_TYPE=${build_type}"
        -DPYTHON=${MORVALEN_PYTHON} -DCHECK=${module_check} -DREADOBJ=${MORVALEN_LLVM_READOBJ}
        -DOBJDUMP=${MORVALEN_LLVM_OBJDUMP} ${ARGN} -P ${cell_script})
endfunction()
# The cells of one architecture, whose facts (its flavours, the default
# first, and whether its tree installs) are read in this function's scope.
function(morvalen_architecture_cells triple arch)
    include(${PROJECT_SOURCE_DIR}/src/win32/${arch}/platform.cmake)
    set(install OFF)
    if(MORVALEN_WINDOWS_HOSTS STREQUAL "freestanding")
        set(install ON)
    endif()
    list(GET MORVALEN_WINDOWS_FLAVOURS 0 default_flavour)
    foreach(flavour IN LISTS MORVALEN_WINDOWS_FLAVOURS)
        string(REPLACE "-" "_" flavour_name ${flavour})
        set(flavour_option ON)
        if(flavour STREQUAL default_flavour)
            set(flavour_option OFF)
        endif()
        foreach(build_type IN LISTS matrix_build_types)
            set(type_name ${build_type})
            if(NOT build_type)
                set(type_name none)
            endif()
            morvalen_module_cell(build.windows.${arch}.${flavour_name}.${type_name}
                ${PROJECT_SOURCE_DIR}/cmake/toolchains/${triple}-windows-msvc-clang.cmake ${arch} ${flavour}
                "${build_type}" -DFLAVOUR_OPTION=${flavour_option} -DINSTALL=${install})
        endforeach()
        # CMake's default generator here, which links from the target's
        # own folder rather than the tree's top.
        morvalen_module_cell(build.windows.${arch}.${flavour_name}.Unix_Makefiles
            ${PROJECT_SOURCE_DIR}/cmake/toolchains/${triple}-windows-msvc-clang.cmake ${arch} ${flavour}
            Release -DFLAVOUR_OPTION=${flavour_option} -DINSTALL=${install} "-DGENERATOR=Unix Makefiles")
        # The platform compiler's command line, clang-cl, under a toolchain
        # of the developer's own that names nothing of the project's.
        if(NOT arch STREQUAL "arm64")
            foreach(build_type "" Debug Release)
                set(type_name ${build_type})
                if(NOT build_type)
                    set(type_name none)
                endif()
                morvalen_module_cell(build.windows_clang_cl.${arch}.${flavour_name}.${type_name}
                    ${CMAKE_CURRENT_SOURCE_DIR}/platform_compiler/clang-cl.cmake ${arch} ${flavour} "${build_type}"
                    -DTARGET=${triple}-pc-windows-msvc -DFLAVOUR_OPTION=ON)
            endforeach()
            morvalen_module_cell(build.windows_clang_cl.${arch}.${flavour_name}.Unix_Makefiles
                ${CMAKE_CURRENT_SOURCE_DIR}/platform_compiler/clang-cl.cmake ${arch} ${flavour} Release
                -DTARGET=${triple}-pc-windows-msvc -DFLAVOUR_OPTION=ON "-DGENERATOR=Unix Makefiles")
        endif()
    endforeach()
endfunction()
# The MinGW hosts tree with Makefiles, built alone: its suites are the
# windows-x86 preset's.
morvalen_test_work(build.windows_hosts.x86.Unix_Makefiles work)
add_test(NAME build.windows_hosts.x86.Unix_Makefiles COMMAND ${CMAKE_COMMAND} -DKIND=hosts
    -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${work} "-DGENERATOR=Unix Makefiles" -DJOBS=${cell_jobs}
    -DTOOLCHAIN=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake -P ${cell_script})
# The matrix's longest cell: ctest starts it first.
set_tests_properties(build.windows_hosts.x86.Unix_Makefiles PROPERTIES PROCESSORS ${cell_jobs} COST 500)
morvalen_architecture_cells(i686 x86)
morvalen_architecture_cells(x86_64 x64)
morvalen_architecture_cells(aarch64 arm64)
