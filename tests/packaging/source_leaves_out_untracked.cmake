# The source package holds what git's index holds, whatever else lies in
# the tree: a clone of the checkout with a README example saved and built in
# its root (a source file, a program, a folder) gives the same upstream
# tarball, byte for byte, as the clean clone, and debian-source.sh names
# what it left out.
#   cmake -DSOURCE=... -DWORK=... -DGIT=... -P source_leaves_out_untracked.cmake
file(REMOVE_RECURSE "${WORK}")
set(tree "${WORK}/tree")
execute_process(COMMAND ${GIT} clone -q --shared "${SOURCE}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
# The script as the checkout holds it now, committed or not.
file(COPY "${SOURCE}/scripts/debian-source.sh" DESTINATION "${tree}/scripts")
function(source_package out variable)
    execute_process(COMMAND bash "${tree}/scripts/debian-source.sh" "${out}"
        OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "debian-source.sh failed (${result}): ${said}")
    endif()
    file(GLOB tarball "${out}/*.orig.tar.gz")
    file(SHA256 "${tarball}" sum)
    set(${variable} "${sum}" PARENT_SCOPE)
    set(said "${said}" PARENT_SCOPE)
endfunction()
source_package("${WORK}/clean" clean)
file(WRITE "${tree}/host.cpp" "int main() { return 0; }\n")
file(WRITE "${tree}/morvalen-host" "a program\n")
file(WRITE "${tree}/consumer/CMakeLists.txt" "project(consumer)\n")
source_package("${WORK}/stray" stray)
if(NOT clean STREQUAL stray)
    message(FATAL_ERROR "the files saved in the tree changed the upstream tarball")
endif()
foreach(left_out host.cpp morvalen-host consumer/CMakeLists.txt)
    string(FIND "${said}" "left out, untracked: ${left_out}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "debian-source.sh did not say it left out ${left_out}: ${said}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
