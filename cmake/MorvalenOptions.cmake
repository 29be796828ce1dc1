# Options for every target of the project's own: warnings, and the sanitizer
# that the build was configured with, if any. Warnings are errors for
# developers only: a user's build, top-level or embedded, must not stop
# because a compiler of another version warns about something new.
option(MORVALEN_WERROR "Treat the project's warnings as errors" ${MORVALEN_DEVELOPER_MODE})
set(MORVALEN_SANITIZE "" CACHE STRING
    "Sanitizer for the native build: address (with undefined), thread, fuzzer (clang: coverage for libFuzzer, with address and undefined), or empty")
set_property(CACHE MORVALEN_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(MORVALEN_SANITIZE STREQUAL "address")
    set(morvalen_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(MORVALEN_SANITIZE STREQUAL "thread")
    set(morvalen_sanitizer_flags -fsanitize=thread)
elseif(MORVALEN_SANITIZE STREQUAL "fuzzer")
    set(morvalen_sanitizer_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
elseif(NOT MORVALEN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "MORVALEN_SANITIZE must be address, thread, fuzzer or empty, not ${MORVALEN_SANITIZE}")
endif()

# The module raises no exception and asks for no type information, in the
# spelling of the compiler's frontend: cl's for cl.exe and clang-cl.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    set(MORVALEN_NO_EXCEPTIONS_OPTIONS /EHs-c- /GR-)
else()
    set(MORVALEN_NO_EXCEPTIONS_OPTIONS -fno-exceptions -fno-rtti)
endif()

function(morvalen_options target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${MORVALEN_WERROR}>:/WX>)
    elseif(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
        # clang-cl's -Wall is clang's -Weverything; /W4 is clang's -Wall -Wextra.
        target_compile_options(${target} PRIVATE
            /W4 -Wpedantic -Wconversion -Wsign-conversion -Wshadow $<$<BOOL:${MORVALEN_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow $<$<BOOL:${MORVALEN_WERROR}>:-Werror>)
    endif()
    # Link-time optimisation is the builder's choice (CMAKE_INTERPROCEDURAL_OPTIMIZATION).
    # g++'s objects then carry their machine code too, so that a linker that
    # cannot read g++'s LTO objects (lld) still links every target, the
    # module with its exports, only not optimised across files.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE
            $<$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION>>:-ffat-lto-objects>)
    endif()
    # valgrind 3.19 cannot read the DWARF 5 that clang 14 writes by default.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
        target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
    endif()
    # The same bytes from any checkout or build folder, a path with a space or
    # an @ included, for which dpkg maps none of its own: the debug
    # information names paths relative to the trees, and so does the link,
    # which compiles again for link-time optimisation. (The Windows trees map
    # theirs in src/win32/module.cmake and host/CMakeLists.txt.)
    # 64-bit file times and sizes on every architecture, 32-bit ones included,
    # for the module and for what tests it: a test that sets an access time
    # past 2038 or makes a file over 4 GiB needs the same time_t and off_t as
    # the module it holds to them. The interface has no time_t or off_t, so
    # hosts are not affected.
    if(NOT WIN32)
        target_compile_definitions(${target} PRIVATE _FILE_OFFSET_BITS=64 _TIME_BITS=64)
        set(prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
        target_compile_options(${target} PRIVATE ${prefix_maps})
        target_link_options(${target} PRIVATE ${prefix_maps})
    endif()
    if(morvalen_sanitizer_flags)
        target_compile_options(${target} PRIVATE ${morvalen_sanitizer_flags})
        target_link_options(${target} PRIVATE ${morvalen_sanitizer_flags})
    endif()
endfunction()
