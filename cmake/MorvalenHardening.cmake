# A shared library for this platform, hardened as a distribution builds one:
# stack protector, fortified libc calls, full RELRO with immediate binding,
# no executable stack, no text relocations, and no dependency it does not use.
function(morvalen_harden_shared_library target)
    target_compile_options(${target} PRIVATE
        -fstack-protector-strong
        # Large frames probe every page, so the stack cannot jump the guard.
        -fstack-clash-protection
        # Calls into libc go through the GOT directly, with no PLT stub.
        -fno-plt)
    # Fortified at level 2 unless the builder's flags choose a level of
    # their own (a distribution's build flags do), which then stands.
    string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
    if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}" MATCHES "_FORTIFY_SOURCE")
        target_compile_options(${target} PRIVATE
            $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    endif()
    target_link_options(${target} PRIVATE
        "LINKER:--as-needed"
        "LINKER:-z,relro,-z,now"
        "LINKER:-z,noexecstack"
        "LINKER:-z,text")
    # clang leaves its sanitizer runtimes to the program, so only a library
    # without one has every symbol resolved at link time.
    if(NOT MORVALEN_SANITIZE STREQUAL "fuzzer")
        target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
endfunction()
