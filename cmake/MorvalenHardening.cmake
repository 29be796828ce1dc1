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
    # Fortified at level 2 outside Debug, in each configuration whose
    # builder's flags choose no level of their own (a distribution's build
    # flags do); where they choose one, it stands. A multi-config generator
    # has one set of flags per configuration.
    # No build type at all is a configuration of its own, named "-" here.
    set(configurations "-")
    if(CMAKE_CONFIGURATION_TYPES)
        set(configurations ${CMAKE_CONFIGURATION_TYPES})
    elseif(CMAKE_BUILD_TYPE)
        set(configurations ${CMAKE_BUILD_TYPE})
    endif()
    foreach(configuration IN LISTS configurations)
        string(TOUPPER "${configuration}" upper)
        if(upper STREQUAL "-")
            set(upper "")
        endif()
        if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}" MATCHES "_FORTIFY_SOURCE")
            target_compile_options(${target} PRIVATE
                "$<$<AND:$<NOT:$<CONFIG:Debug>>,$<STREQUAL:$<UPPER_CASE:$<CONFIG>>,${upper}>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
        endif()
    endforeach()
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
