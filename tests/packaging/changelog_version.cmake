# The Debian changelog's newest version is the project's version.
#   cmake -DCHANGELOG=... -DVERSION=... -P changelog_version.cmake
file(STRINGS "${CHANGELOG}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^morvalen \\(([^)]+)\\)")
    message(FATAL_ERROR "${CHANGELOG} does not start with a morvalen entry: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog says ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
