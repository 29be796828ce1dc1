# One cell of the build matrix: a user's plain build, with no developer
# option, as the README gives it, in a folder of its own. It fails if the
# build fails, if a compile command asks for warnings as errors, or if any
# compiler or linker warns at all; then, where asked, it runs the tree's own
# tests or checks the Windows module it installed.
#   cmake -DKIND=native -DSOURCE=... -DWORK=... -DGENERATOR=... -DCXX=... -DJOBS=... [-DBUILD_TYPE=...]
#         [-DTARGETS=a,b] [-DLINKER=bfd|gold|lld|mold] [-DLTO=ON|OFF] [-DNATIVE_TOOLCHAIN=...] [-DCXX_FLAGS=...]
#         [-DCONFIGS=Debug,Release] [-DRUN_TESTS=ON] -P build_cell.cmake
#   cmake -DKIND=hosts -DSOURCE=... -DWORK=... -DTOOLCHAIN=... -DGENERATOR=... -DJOBS=... -P build_cell.cmake
#   cmake -DKIND=windows -DSOURCE=... -DWORK=... -DTOOLCHAIN=... [-DTARGET=...] [-DGENERATOR=...] -DARCH=... -DFLAVOUR=...
#         [-DFLAVOUR_OPTION=ON] [-DINSTALL=ON] [-DBUILD_TYPE=...] -DPYTHON=... -DCHECK=... -DREADOBJ=... -DOBJDUMP=... -P build_cell.cmake
# BUILD_TYPE empty or unset: configure gives none. CONFIGS: a multi-config
# generator's configurations, comma-separated, each built and tested.
# TARGETS: what to build, comma-separated, where not everything.
# The tree is kept from a cell's pass to its next run, which then builds
# only what changed; after a failure, or with no earlier pass, it starts
# afresh, so that a warning that failed a run is printed again by the next.
set(build "${WORK}/build")
if(EXISTS "${WORK}/passed")
    file(REMOVE "${WORK}/passed")
else()
    file(REMOVE_RECURSE "${WORK}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
# A step that must also print no warning: a warning is a fault of the code,
# even where it stops nothing. The tests' own output may say "warning:".
function(run_clean step)
    run("${step}" ${ARGN})
    string(REGEX MATCHALL "[^\n]*warning:[^\n]*" warnings "${output}")
    if(warnings)
        string(REPLACE ";" "\n" warnings "${warnings}")
        message(FATAL_ERROR "${step} warns:\n${warnings}\n--- its whole output:\n${output}")
    endif()
endfunction()

set(configure ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
if(DEFINED BUILD_TYPE AND NOT BUILD_TYPE STREQUAL "")
    list(APPEND configure "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}")
endif()

if(KIND STREQUAL "native")
    if(NATIVE_TOOLCHAIN)
        list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${NATIVE_TOOLCHAIN}")
    endif()
    if(DEFINED CXX_FLAGS)
        list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
    endif()
    if(LINKER)
        list(APPEND configure "-DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=${LINKER}" "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=${LINKER}")
    endif()
    if(DEFINED LTO)
        list(APPEND configure "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${LTO}")
        # GCC's link-time optimiser writes a makefile naming its temporary
        # files, unescaped: under a TMPDIR with a space or a parenthesis
        # (the stage's own, in a checkout at such a path) make misreads it.
        # The cell's build then has the system's, as most users do; GCC
        # removes what it makes there.
        if(LTO AND "$ENV{TMPDIR}" MATCHES "[^A-Za-z0-9_./@+-]")
            unset(ENV{TMPDIR})
        endif()
    endif()
    run_clean(configure ${configure} -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}")
    file(READ "${build}/compile_commands.json" commands)
    if(commands MATCHES "-Werror")
        message(FATAL_ERROR "a plain build compiles with -Werror: a newer compiler's warning would stop it")
    endif()
    # One pass with no configuration named, for a single-config generator.
    string(REPLACE "," ";" CONFIGS "${CONFIGS}")
    if(NOT CONFIGS)
        set(CONFIGS "-")
    endif()
    foreach(config IN LISTS CONFIGS)
        set(config_option)
        if(config STREQUAL "-")
            set(config "")
        else()
            set(config_option --config ${config})
        endif()
        set(target_option)
        if(TARGETS)
            string(REPLACE "," ";" TARGETS "${TARGETS}")
            set(target_option --target ${TARGETS})
        endif()
        run_clean("build ${config}" ${CMAKE_COMMAND} --build "${build}" ${config_option} ${target_option} --parallel ${JOBS})
        if(NOT EXISTS "${build}/bin/${config}/morvalen-query" AND NOT EXISTS "${build}/bin/morvalen-query")
            message(FATAL_ERROR "the build made no demo host")
        endif()
        if(RUN_TESTS)
            set(config_option)
            if(config)
                set(config_option -C ${config})
            endif()
            run("tests ${config}" ${CMAKE_CTEST_COMMAND} --test-dir "${build}" ${config_option} --output-on-failure
                --no-tests=error)
        endif()
    endforeach()
elseif(KIND STREQUAL "hosts")
    # The Windows hosts and tests with the MinGW toolchain file, as a user
    # configures them, built and not run (the presets' trees run them).
    run_clean(configure ${configure} -G "${GENERATOR}" "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
    run_clean(build ${CMAKE_COMMAND} --build "${build}" --parallel ${JOBS})
elseif(KIND STREQUAL "windows")
    # The README's commands for the module alone: a toolchain file, the
    # flavour where it is given, the build and, where the tree has install
    # rules (ARM64's), the install into the build tree.
    if(NOT GENERATOR)
        set(GENERATOR Ninja)
    endif()
    list(APPEND configure -G "${GENERATOR}" "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
    if(TARGET)
        list(APPEND configure "-DCMAKE_CXX_COMPILER_TARGET=${TARGET}")
    endif()
    if(FLAVOUR_OPTION)
        list(APPEND configure "-DMORVALEN_WINDOWS_FLAVOUR=${FLAVOUR}")
    endif()
    run_clean(configure ${configure})
    run_clean(build ${CMAKE_COMMAND} --build "${build}")
    set(module "${build}")
    if(INSTALL)
        run_clean(install ${CMAKE_COMMAND} --install "${build}")
        set(module "${build}/install/${FLAVOUR}")
    endif()
    run_clean("module check" ${CMAKE_COMMAND} -E env "MORVALEN_LLVM_READOBJ=${READOBJ}" "MORVALEN_LLVM_OBJDUMP=${OBJDUMP}"
        ${PYTHON} ${CHECK} pe ${ARCH} ${FLAVOUR}
        "${module}/bin/morvalen.dll" "${module}/bin/morvalen.pdb" "${module}/lib/morvalen.lib")
else()
    message(FATAL_ERROR "KIND must be native or windows, not '${KIND}'")
endif()
file(TOUCH "${WORK}/passed")
