# The one place where a Windows build's architecture is decided: from
# CMAKE_SYSTEM_PROCESSOR, which each toolchain file sets, to the folder
# src/win32/ARCH/ whose platform.cmake holds every fact the architecture
# changes. Included by the toolchain files and by the project alike.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86")
    set(MORVALEN_WINDOWS_ARCH x86)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")
    set(MORVALEN_WINDOWS_ARCH x64)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "ARM64")
    set(MORVALEN_WINDOWS_ARCH arm64)
else()
    message(FATAL_ERROR "no Windows architecture for processor '${CMAKE_SYSTEM_PROCESSOR}': "
        "add src/win32/ARCH/platform.cmake and its line here")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../src/win32/${MORVALEN_WINDOWS_ARCH}/platform.cmake)
