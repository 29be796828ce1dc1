# A project that builds morvalen inside itself (add_subdirectory) with one of
# the options the README names, as a user of it does: OPTION=BUILD_TESTS runs the
# module's tests, BUILD_DEMO the demo host, INSTALL installs, WERROR builds with
# warnings as errors.
#   cmake -DSOURCE=... -DWORK=... -DOPTION=BUILD_TESTS|BUILD_DEMO|INSTALL|WERROR -DJOBS=... -P embedded_cell.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/parent/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(embedding LANGUAGES CXX)
enable_testing()
add_subdirectory(\"${SOURCE}\" morvalen)
")
set(build "${WORK}/build")
run(configure ${CMAKE_COMMAND} -S "${WORK}/parent" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DMORVALEN_${OPTION}=ON)
run(build ${CMAKE_COMMAND} --build "${build}" --parallel ${JOBS})
if(OPTION STREQUAL "BUILD_TESTS")
    run(tests ${CMAKE_CTEST_COMMAND} --test-dir "${build}" --output-on-failure --no-tests=error -j ${JOBS})
elseif(OPTION STREQUAL "BUILD_DEMO")
    file(GLOB_RECURSE demo "${build}/morvalen-query")
    run(demo ${demo} "${SOURCE}/README.md")
    message(STATUS "${output}")
elseif(OPTION STREQUAL "INSTALL")
    run(install ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/prefix")
    file(GLOB_RECURSE installed "${WORK}/prefix/libmorvalen.so.1" "${WORK}/prefix/morvalen.h")
    list(LENGTH installed count)
    if(NOT count EQUAL 2)
        message(FATAL_ERROR "the install holds ${installed}, not the library and the header")
    endif()
endif()
