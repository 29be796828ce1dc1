# Packs the Windows build into its zip and unpacks it, as a user of the SDK
# would: it must hold what the user needs and nothing else; each flavour's
# demo host must answer from its own folder under Wine with the DLL beside
# it; and a host configured with the module's own toolchain must find the
# SDK with find_package, link morvalen::morvalen, copy the DLL beside itself
# and install both as README.txt says, and run with nothing else deployed.
# Where the architecture has the runtime-free build alone (ARM64: RUNTIME
# not given), the zip holds that flavour and no demo host. A project of
# another processor, for Linux or in MinGW's ABI (REFUSED) must not find it,
# and CMake must say what it is; each of MINGW_ACCEPTED, MinGW toolchains
# that set no processor or the building machine's, must. A C project takes
# it too. The shipped demo hosts carry the version VERSION and are
# stripped; README.txt's MinGW command (run with MINGW_CXX) makes a program
# that starts with nothing but the DLL beside it, and its command that
# shows an import library's machine shows MACHINE. The zip is unpacked into
# a folder whose path has a space.
#   cmake -DBUILD=... -DWORK=... -DRUN=... -DPREFIX=... [-DRUNTIME=... -DFILE=...] -DNAME=... -DSOURCE=...
#       -DTOOLCHAIN=... -DTOOLS=... -DWINDOWS_VERSION=... -DVERSION=... -DMACHINE=... -DPYTHON=...
#       -DCHECK_MODULE=... -DREADOBJ=... -DC_SOURCE=... [-DREFUSED=toolchain|...]
#       [-DMINGW_TOOLCHAIN=... -DMINGW_SOURCE=... -DMINGW_CXX=... -DMINGW_ACCEPTED=toolchain|...] -P zip_host.cmake
# A DLL's manifest dependencies resolve beside the DLL itself. On Windows the
# reference build's runtime comes from the system; here the stand-in assembly
# RUNTIME plays that part, beside the unpacked reference DLL alone, and the
# zip itself holds no runtime.
include(${CMAKE_CURRENT_LIST_DIR}/../packaging/platform_abi_steps.cmake)
file(REMOVE_RECURSE "${WORK}")
set(unpacked_into "${WORK}/Program Files (x86)/vendor sdk")
file(MAKE_DIRECTORY "${unpacked_into}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip "${WORK}/${NAME}.zip")
if(NOT EXISTS "${zip}")
    message(FATAL_ERROR "cpack made no ${NAME}.zip")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zip}" WORKING_DIRECTORY "${unpacked_into}"
    COMMAND_ERROR_IS_FATAL ANY)
# The zip unpacks into one folder of its own name, as an SDK's does.
file(GLOB top RELATIVE "${unpacked_into}" "${unpacked_into}/*")
if(NOT top STREQUAL NAME)
    message(FATAL_ERROR "${NAME}.zip unpacks into '${top}', not into one folder ${NAME}")
endif()
set(unpacked "${unpacked_into}/${NAME}")
file(GLOB_RECURSE packed RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT packed)
set(expected LICENSE.txt NEWS.txt README.txt include/morvalen.h lib/cmake/morvalen/morvalenConfig.cmake
    lib/cmake/morvalen/morvalenConfigVersion.cmake)
if(RUNTIME)
    list(APPEND expected
        reference/bin/morvalen-query.exe reference/bin/morvalen-query.debug reference/bin/morvalen.dll
        reference/bin/morvalen.pdb reference/lib/morvalen.lib reference/lib/libmorvalen.dll.a
        runtime-free/bin/morvalen-query.exe runtime-free/bin/morvalen-query.debug runtime-free/lib/libmorvalen.dll.a)
    # The text says which DLL to ship and how other compilers reach the items.
    set(readme_says "14001" "__thiscall" "?fnmorvalen@@YAHPADPAUTD1@@@Z" "?fnmorvalen@@YAHPEADPEAUTD1@@@Z"
        "a bare drive" "\\\\?\\\" before a path" "before 1970" "libmorvalen.dll.a" "morvalen::reference"
        "HOW IT WAS TESTED" "Not on Windows itself" "host.exe and morvalen.dll are all there is to ship")
else()
    # The text says why there is one DLL, and what it was tested on.
    set(readme_says "never built for this architecture" "emulated by qemu" "not on a real ARM64 machine"
        "?fnmorvalen@@YAHPEADPEAUTD1@@@Z")
endif()
# What every zip's text says alike: the DLL to ship and its target, the
# lowest Windows version by name and number, the record after a failure,
# what the .pdb is for, and the CMake lines that put the DLL beside a
# program and in its install.
list(APPEND readme_says "runtime-free\\bin\\morvalen.dll" "GetProcAddress" "find_package" "Microsoft C++ ABI"
    "${WINDOWS_VERSION} or later" "it leaves 0 and 0 in the record" "The morvalen.pdb beside each morvalen.dll"
    "target_link_libraries(host PRIVATE morvalen::morvalen)" "$<TARGET_RUNTIME_DLLS:host>"
    "install(IMPORTED_RUNTIME_ARTIFACTS morvalen::morvalen)"
    # That the 32 bits are signed, the changelog, the CMake it needs, C, and
    # how to see an import library's architecture.
    "quotient 0 and remainder -1294967296" "NEWS.txt" "CMake (3.21 or later" "project(host LANGUAGES C)"
    "Machine: ${MACHINE}"
    # The path's code page and length, and that there is no other entry point.
    "ANSI code page" "no wide-character entry point" "260 characters"
    # How to see a deployed DLL's version and check its signature, and
    # where the checksums are.
    "(Get-Item morvalen.dll).VersionInfo" "signtool verify /pa /v morvalen.dll" "Get-AuthenticodeSignature"
    "SHA256SUMS" "${VERSION}")
list(APPEND expected runtime-free/bin/morvalen.dll runtime-free/bin/morvalen.pdb runtime-free/lib/morvalen.lib)
list(SORT expected)
if(NOT packed STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${packed}, expected ${expected}")
endif()

# Both texts have the line ends of the system they are for.
foreach(text README.txt LICENSE.txt NEWS.txt)
    file(READ "${unpacked}/${text}" content HEX)
    string(REGEX REPLACE "0d0a" "" bare "${content}")
    if(bare MATCHES "^(..)*0a" OR NOT content MATCHES "0d0a$")
        message(FATAL_ERROR "${text} has a line that does not end in CRLF")
    endif()
endforeach()
file(READ "${unpacked}/README.txt" readme)
foreach(needed IN LISTS readme_says)
    string(FIND "${readme}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt does not say ${needed}")
    endif()
endforeach()

# The holder that every version resource must name.
file(STRINGS "${unpacked}/LICENSE.txt" copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ (.*)\r?$" "\\1" holder "${copyright}")
# The DLL that users ship says its version and flavour; the reference one
# has no version.
set(flavours runtime-free)
if(RUNTIME)
    list(APPEND flavours reference)
endif()
foreach(flavour IN LISTS flavours)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "MORVALEN_LLVM_READOBJ=${READOBJ}"
            ${PYTHON} ${CHECK_MODULE} dll ${ARCH} ${flavour} "${unpacked}/${flavour}/bin/morvalen.dll" ${VERSION}
            "${holder}"
        OUTPUT_VARIABLE output RESULT_VARIABLE result)
    message(STATUS "${output}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the unpacked ${flavour}/bin/morvalen.dll: ${output}")
    endif()
endforeach()

if(RUNTIME)
    file(COPY "${RUNTIME}" DESTINATION "${unpacked}/reference/bin")
    foreach(flavour reference runtime-free)
        execute_process(COMMAND ${RUN} "${PREFIX}" "${unpacked}/${flavour}/bin/morvalen-query.exe" "Z:${FILE}"
            OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
        message(STATUS "${flavour}: ${output}${errors}")
        if(NOT result EQUAL 0 OR NOT output MATCHES "status 0, quotient")
            message(FATAL_ERROR "the unpacked ${flavour}/bin/morvalen-query.exe could not query (exit ${result})")
        endif()
        # Its version resource, read back, and its DWARF beside it.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env "MORVALEN_LLVM_READOBJ=${READOBJ}"
                ${PYTHON} ${CHECK_MODULE} program ${ARCH} "${unpacked}/${flavour}/bin/morvalen-query.exe" ${VERSION}
                "${holder}"
            OUTPUT_VARIABLE output RESULT_VARIABLE result)
        message(STATUS "${output}")
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "the unpacked ${flavour}/bin/morvalen-query.exe: ${output}")
        endif()
    endforeach()
endif()

# README.txt's command that shows an import library's machine, with the
# LLVM tool this machine has, from the unpacked folder: every member of
# each morvalen.lib is this zip's architecture.
string(REGEX MATCH "\n    (llvm-readobj --file-headers [^\r\n]*)" line "${readme}")
string(REPLACE "llvm-readobj " "" arguments "${CMAKE_MATCH_1}")
string(REPLACE "\\" "/" arguments "${arguments}")
separate_arguments(arguments UNIX_COMMAND "${arguments}")
foreach(library IN ITEMS runtime-free/lib/morvalen.lib reference/lib/morvalen.lib)
    if(NOT EXISTS "${unpacked}/${library}")
        continue()
    endif()
    string(REPLACE "runtime-free/lib/morvalen.lib" "${library}" flavour_arguments "${arguments}")
    execute_process(COMMAND ${READOBJ} ${flavour_arguments} WORKING_DIRECTORY "${unpacked}"
        OUTPUT_VARIABLE output RESULT_VARIABLE result)
    string(REGEX MATCHALL "Machine: [A-Z0-9_]+" machines "${output}")
    string(REGEX MATCHALL "Format: COFF-import-file" import_members "${output}")
    list(LENGTH machines object_members)
    list(LENGTH import_members import_members)
    list(REMOVE_DUPLICATES machines)
    if(NOT result EQUAL 0 OR NOT machines STREQUAL "Machine: ${MACHINE}")
        message(FATAL_ERROR "README.txt's llvm-readobj command on ${library} (exit ${result}) shows '${machines}', "
            "not 'Machine: ${MACHINE}'")
    endif()
    # README.txt counts the members that say it, and those that do not.
    if(NOT object_members EQUAL 3 OR NOT import_members EQUAL 4)
        message(FATAL_ERROR "${library}: ${object_members} members say their machine and ${import_members} are "
            "short import members, where README.txt says 3 and 4")
    endif()
endforeach()

# README.txt's command that tells the two builds apart, run in each bin
# folder: each imports what README.txt says, and nothing else.
string(REGEX MATCH "\n    (llvm-readobj --coff-imports [^\r\n]*)" line "${readme}")
if(CMAKE_MATCH_1)
    string(REPLACE "llvm-readobj " "" arguments "${CMAKE_MATCH_1}")
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    foreach(flavour_imports IN ITEMS "runtime-free:kernel32.dll:GetFileAttributesExA" "reference:MSVCR80D.dll:_stat64i32")
        string(REPLACE ":" ";" flavour_imports "${flavour_imports}")
        list(GET flavour_imports 0 flavour)
        list(GET flavour_imports 1 dll)
        list(GET flavour_imports 2 symbol)
        execute_process(COMMAND ${READOBJ} ${arguments} WORKING_DIRECTORY "${unpacked}/${flavour}/bin"
            OUTPUT_VARIABLE output RESULT_VARIABLE result)
        string(REGEX MATCHALL "Name: [^\n]+" names "${output}")
        string(REGEX MATCHALL "Symbol: [^ \n]+" symbols "${output}")
        if(NOT result EQUAL 0 OR NOT names STREQUAL "Name: ${dll}" OR NOT symbols STREQUAL "Symbol: ${symbol}"
                OR NOT readme MATCHES "${symbol} from ${dll}")
            message(FATAL_ERROR "README.txt's imports command in ${flavour}/bin (exit ${result}) shows ${names} "
                "${symbols}, where README.txt says ${symbol} from ${dll} alone")
        endif()
    endforeach()
endif()

# README.txt's MinGW command, run as written from the unpacked folder with a
# host.cpp of the user's there: the program it makes starts under Wine from
# a folder with nothing but the DLL that README.txt says to copy.
if(MINGW_CXX)
    string(REGEX MATCH "\n    g[+][+] ([^\r\n]*)" line "${readme}")
    set(arguments "${CMAKE_MATCH_1}")
    string(REPLACE "\\" "/" arguments "${arguments}")
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    file(COPY_FILE "${MINGW_SOURCE}/host.cpp" "${unpacked}/host.cpp")
    execute_process(COMMAND ${MINGW_CXX} ${arguments} WORKING_DIRECTORY "${unpacked}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "README.txt's MinGW command (g++ ${arguments}) failed (exit ${result}): ${output}${errors}")
    endif()
    file(MAKE_DIRECTORY "${WORK}/ship to")
    file(RENAME "${unpacked}/host.exe" "${WORK}/ship to/host.exe")
    file(REMOVE "${unpacked}/host.cpp")
    file(COPY "${unpacked}/runtime-free/bin/morvalen.dll" DESTINATION "${WORK}/ship to")
    execute_process(COMMAND ${RUN} "${PREFIX}" "${WORK}/ship to/host.exe" "Z:${FILE}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT output MATCHES "^status 0, quotient")
        message(FATAL_ERROR "the program of README.txt's MinGW command, with morvalen.dll beside it, under Wine "
            "(exit ${result}): ${output}${errors}")
    endif()
    message(STATUS "README.txt's MinGW command: g++ ${arguments}; the program: ${output}")
endif()

# A project that cannot link this SDK does not take it, and CMake says why:
# each of REFUSED (separated by "|") is a toolchain file, or "native" for
# this machine's own compiler.
string(REPLACE "|" ";" REFUSED "${REFUSED}")
foreach(refused IN LISTS REFUSED)
    get_filename_component(name "${refused}" NAME_WE)
    set(toolchain "")
    if(NOT refused STREQUAL "native")
        set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${refused}")
    endif()
    # What CMake must say the project is: a Linux one, one of the platform
    # compiler's ABI for its architecture, or MinGW's for its triple.
    if(refused STREQUAL "native")
        set(is "a project for Linux")
    elseif(name MATCHES "windows-msvc")
        string(REGEX REPLACE "^(i686|x86_64|aarch64).*" "\\1" triple_arch "${name}")
        string(REPLACE "i686" "X86" is "${triple_arch}")
        string(REPLACE "x86_64" "x64" is "${is}")
        string(REPLACE "aarch64" "ARM64" is "${is}")
        set(is "a project in the platform compiler's C\\+\\+ ABI for ${is}")
    else()
        string(REGEX REPLACE "^(i686|x86_64).*" "\\1" triple_arch "${name}")
        set(is "a MinGW-w64 project for ${triple_arch}-w64-mingw32, with [48]-byte pointers")
    endif()
    # Refused by the zip, a project's find_package goes on to the
    # machine's own prefixes, where a morvalen package for Linux may be
    # installed (by another tree's check of the .deb packages): the zip is the
    # one place it may look.
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/refused-${name}" -C "${TOOLS}" ${toolchain}
            "-DCMAKE_PREFIX_PATH=${unpacked}" -DMORVALEN_PACKAGE_TARGET=morvalen
            "-DMORVALEN_FIND_OPTIONS=NO_SYSTEM_ENVIRONMENT_PATH;NO_CMAKE_SYSTEM_PATH;NO_CMAKE_PACKAGE_REGISTRY;NO_CMAKE_SYSTEM_PACKAGE_REGISTRY"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(result EQUAL 0 OR NOT errors MATCHES "version: 1\\.0\\.0[^\n]* \\(Windows [^:]*: the platform compiler's C\\+\\+ ABI[^;]*; this is ${is}\\)")
        message(FATAL_ERROR "a project with ${name} took the SDK, or was refused for another reason than that it is '${is}' (exit ${result}): ${errors}")
    endif()
    # A C project of the platform compiler's ABI for another architecture is
    # told the same.
    if(name MATCHES "windows-msvc")
        execute_process(COMMAND ${CMAKE_COMMAND} -S "${C_SOURCE}" -B "${WORK}/refused-c-${name}" -C "${TOOLS}" ${toolchain}
                "-DCMAKE_PREFIX_PATH=${unpacked}"
                "-DMORVALEN_FIND_OPTIONS=NO_SYSTEM_ENVIRONMENT_PATH;NO_CMAKE_SYSTEM_PATH;NO_CMAKE_PACKAGE_REGISTRY;NO_CMAKE_SYSTEM_PACKAGE_REGISTRY"
            OUTPUT_VARIABLE output ERROR_VARIABLE c_errors RESULT_VARIABLE result)
        if(result EQUAL 0 OR NOT c_errors MATCHES "; this is ${is}\\)")
            message(FATAL_ERROR "a C project with ${name} took the SDK, or was refused for another reason than that it is '${is}' (exit ${result}): ${c_errors}")
        endif()
    endif()
    string(REGEX MATCH "version: [^\n]*" reason "${errors}")
    message(STATUS "a project with ${name} does not take it: ${reason}")
endforeach()

# Configures the MinGW consumer with `toolchain` in `build`: it must take the
# SDK.
function(configure_mingw_consumer toolchain build)
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${MINGW_SOURCE}" -B "${build}" -C "${TOOLS}"
            "-DCMAKE_TOOLCHAIN_FILE=${toolchain}" "-DCMAKE_PREFIX_PATH=${unpacked}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        get_filename_component(name "${toolchain}" NAME_WE)
        message(FATAL_ERROR "a MinGW project with ${name} did not take the SDK (exit ${result}): ${output}${errors}")
    endif()
endfunction()

# A MinGW project of this tree's toolchain links the SDK through its GNU
# import library and runs under Wine, every item.
if(MINGW_TOOLCHAIN)
    configure_mingw_consumer("${MINGW_TOOLCHAIN}" "${WORK}/mingw-consumer")
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/mingw-consumer"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the MinGW host did not build against the SDK (exit ${result}): ${output}${errors}")
    endif()
    execute_process(COMMAND ${RUN} "${PREFIX}" "${WORK}/mingw-consumer/mingw_host.exe" "Z:${FILE}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT output MATCHES
            "^status 0, quotient -?[0-9]+, remainder -?[0-9]+, nmorvalen 0 at load, 0 after the objects, 41 written, assignment returns the left-hand object")
        message(FATAL_ERROR "the MinGW host under Wine (exit ${result}): ${output}${errors}")
    endif()
    message(STATUS "the MinGW host: ${output}")
endif()
# A C project takes the zip too. Configured with the module's toolchain (the
# platform compiler's ABI, which links no program here, as there is no C
# runtime), it finds the package and the DLL to ship; built with MinGW's C
# compiler where the zip has MinGW's import library, it runs under Wine.
execute_process(COMMAND ${CMAKE_COMMAND} -S "${C_SOURCE}" -B "${WORK}/c-consumer" -C "${TOOLS}"
        "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DCMAKE_PREFIX_PATH=${unpacked}"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
string(FIND "${output}" "morvalen::morvalen is ${unpacked}/runtime-free/bin/morvalen.dll" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "a C project of the platform compiler's ABI did not take the SDK (exit ${result}): ${output}${errors}")
endif()
message(STATUS "a C project of the platform compiler's ABI takes it")
if(MINGW_TOOLCHAIN)
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${C_SOURCE}" -B "${WORK}/c-consumer-mingw" -C "${TOOLS}"
            "-DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN}" "-DCMAKE_PREFIX_PATH=${unpacked}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(result EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/c-consumer-mingw"
            OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    endif()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "a MinGW C project did not take or build against the SDK (exit ${result}): ${output}${errors}")
    endif()
    execute_process(COMMAND ${RUN} "${PREFIX}" "${WORK}/c-consumer-mingw/c_host.exe" "Z:${FILE}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT output MATCHES "^status 0, quotient -?[0-9]+, remainder -?[0-9]+")
        message(FATAL_ERROR "the MinGW C host under Wine (exit ${result}): ${output}${errors}")
    endif()
    message(STATUS "the MinGW C host: ${output}")
endif()

# MinGW projects that CMake gives no processor, or the building machine's,
# take the zip of what their compiler targets.
string(REPLACE "|" ";" MINGW_ACCEPTED "${MINGW_ACCEPTED}")
foreach(accepted IN LISTS MINGW_ACCEPTED)
    get_filename_component(name "${accepted}" NAME_WE)
    configure_mingw_consumer("${accepted}" "${WORK}/mingw-${name}")
    message(STATUS "a MinGW project with ${name} takes it")
endforeach()

# A consumer of the unpacked SDK, which knows nothing of which zip it got:
# morvalen::morvalen and morvalen::runtime_free are the runtime-free DLL,
# morvalen::reference the reference one where the zip has it.
morvalen_build_platform_abi_host("${WORK}/consumer" "-DCMAKE_PREFIX_PATH=${unpacked}" -DMORVALEN_PACKAGE_TARGET=morvalen)
execute_process(COMMAND ${CMAKE_COMMAND} "${WORK}/consumer" OUTPUT_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "morvalen targets: [^\n]*" targets "${output}")
set(expected_targets "morvalen targets: morvalen=${unpacked}/runtime-free/bin/morvalen.dll;runtime_free=${unpacked}/runtime-free/bin/morvalen.dll")
if(RUNTIME)
    string(APPEND expected_targets ";reference=${unpacked}/reference/bin/morvalen.dll")
endif()
if(NOT targets STREQUAL expected_targets)
    message(FATAL_ERROR "the package's targets: '${targets}', expected '${expected_targets}'")
endif()
if(NOT EXISTS "${WORK}/consumer/morvalen.dll")
    message(FATAL_ERROR "the consumer did not copy morvalen.dll beside itself")
endif()
morvalen_run_platform_abi_host("the find_package consumer of the unpacked zip" "${WORK}/consumer/platform_abi_host.exe")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${WORK}/consumer" --prefix "${WORK}/consumer-install"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(installed bin/platform_abi_host.exe bin/morvalen.dll)
    if(NOT EXISTS "${WORK}/consumer-install/${installed}")
        message(FATAL_ERROR "the consumer's install has no ${installed}")
    endif()
endforeach()
