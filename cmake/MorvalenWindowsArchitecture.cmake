# The one place where a Windows build's architecture is decided, to the
# folder src/win32/ARCH/ whose platform.cmake holds every fact the
# architecture changes. Included by the toolchain files and by the project
# alike. Once the project knows its compiler, what that compiler targets
# decides (CMAKE_SYSTEM_PROCESSOR is the host's on Windows, AMD64 whatever
# the compiler builds for); before, in a toolchain file of ours, or for a
# compiler that CMake tells no architecture of (MinGW's g++), the processor
# that the toolchain file set.
if(CMAKE_CXX_COMPILER_ARCHITECTURE_ID)
    string(TOLOWER "${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}" morvalen_target_architecture)
    set(morvalen_architecture_source "compiler architecture '${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}'")
else()
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" morvalen_target_architecture)
    set(morvalen_architecture_source "processor '${CMAKE_SYSTEM_PROCESSOR}'")
endif()
if(morvalen_target_architecture STREQUAL "x86")
    set(MORVALEN_WINDOWS_ARCH x86)
elseif(morvalen_target_architecture MATCHES "^(amd64|x64)$")
    set(MORVALEN_WINDOWS_ARCH x64)
elseif(morvalen_target_architecture STREQUAL "arm64")
    set(MORVALEN_WINDOWS_ARCH arm64)
else()
    message(FATAL_ERROR "no Windows architecture for ${morvalen_architecture_source}: "
        "add src/win32/ARCH/platform.cmake and its line here")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../src/win32/${MORVALEN_WINDOWS_ARCH}/platform.cmake)
