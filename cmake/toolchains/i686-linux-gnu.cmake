# The native build for 32-bit x86, on an x86-64 Linux: the system's g++ with
# -m32 (Debian's g++-multilib), with 64-bit time and file offsets in every
# target. The installed GoogleTest and Google Benchmark are built for x86-64,
# so the tests build GoogleTest from its sources.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Added to the builder's own flags, never replaced by them: each flag that
# the cache's flags lack goes in front of them (a -DCMAKE_CXX_FLAGS=-g keeps
# -m32; a -m32 of the builder's own still gets 64-bit time).
foreach(language C CXX)
    set(flags "${CMAKE_${language}_FLAGS}")
    foreach(flag -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64 -m32)
        if(NOT " ${flags} " MATCHES " ${flag} ")
            string(PREPEND flags "${flag} ")
        endif()
    endforeach()
    string(STRIP "${flags}" flags)
    set(CMAKE_${language}_FLAGS "${flags}" CACHE STRING "Flags for the ${language} compiler" FORCE)
endforeach()
foreach(kind EXE SHARED MODULE)
    if(NOT " ${CMAKE_${kind}_LINKER_FLAGS} " MATCHES " -m32 ")
        string(STRIP "-m32 ${CMAKE_${kind}_LINKER_FLAGS}" flags)
        set(CMAKE_${kind}_LINKER_FLAGS "${flags}" CACHE STRING "Flags for the linker" FORCE)
    endif()
endforeach()
set(MORVALEN_GOOGLETEST_FROM_SOURCE ON)
