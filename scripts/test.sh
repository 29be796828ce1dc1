#!/usr/bin/env bash
# Installs what is missing, then runs every check, each stage as soon as what
# it needs is done: the workflow of every preset that has tests, as
# `cmake --list-presets=test` lists them (the native suite with its static
# checks and valgrind, with g++ and with clang, the sanitizer builds, a
# bounded fuzz run, the Windows suites under 32-bit and 64-bit Wine, the
# ARM64 module's tests under arm64 Wine, which qemu emulates, as root); a
# short run of the benchmark script; the packages; the commands of the README
# and HACKING that need every tree built; and as root the installed packages
# and Debian's clean builds of them (scripts/debian-check.sh).
#   test.sh           runs them; each stage's output goes to build/test-logs/STAGE.log
#   test.sh --list    prints each command that it runs, as it runs it
set -euo pipefail
cd "$(dirname "$0")/.."

# The stages, the longest chains first: name; the stages it waits for (~NAME:
# for its end, whatever its verdict); CORES/JOBS, the cores that it keeps
# busy on the whole, which the stages together keep within nproc, and the
# jobs that its ctest and build may run at once (more where its tests wait
# on Wine or an emulator), or CORES alone for both; the command; and its
# niceness: the stages that are no chain's longest yield the processor to
# those that are (Debian's builds, the Windows trees and what follows them).
names=() needs=() cores=() jobs=() commands=() niceness=()
stage() {
    names+=("$1") needs+=("$2") cores+=("${3%/*}") jobs+=("${3#*/}") commands+=("$4") niceness+=("${5:-0}")
}
root=$([ "$(id -u)" -eq 0 ] && echo yes || true)
user_namespace=$(unshare --user --map-root-user true 2>/dev/null && echo yes || true)
if [ -n "$root" ] && [ -n "$user_namespace" ]; then
    # Debian's clean builds need nothing of the tree's builds. The fault
    # cases' builds run beside the clean builds; they read the id files and
    # sbuild's roots when no build runs (under the Debian lock), so the
    # first of those readings comes before the clean builds start.
    stage debian_faults "" 1 "bash tests/packaging/debian_check_faults.sh"
    stage debian_check "" 2 "sleep 2 && scripts/debian-check.sh"
fi
mapfile -t presets < <(cmake --list-presets=test | sed -n 's/^  "\(.*\)".*/\1/p')
declare -A preset_cores=([windows-arm64-runtime-free]=1/4 [windows-x64]=2/6 [windows-x86]=2/6 [native]=7/15)
# The presets named there first, in that order, then the rest as listed.
ordered=(windows-arm64-runtime-free windows-x64 windows-x86 native)
for preset in "${presets[@]}"; do
    [[ " ${ordered[*]} " == *" $preset "* ]] || ordered+=("$preset")
done
# The packages and the benchmark script configure and build the trees that
# the workflows made, one after the other; the figures are not read here.
# Listed before the other presets, they start as soon as they can.
later() {
    stage package "windows-x86 windows-x64 windows-arm64-runtime-free" 2/4 "scripts/package.sh"
    stage bench "native package" 2 "scripts/bench.sh --short"
    if [ -n "$root" ]; then
        stage installed "package" 1 "bash tests/packaging/check_deb.sh build/deb"
    fi
    stage docs "${presets[*]} package bench" 2/4 "python3 tests/doc_commands.py run . README.md HACKING.md"
}
for preset in "${ordered[@]}"; do
    [[ " ${presets[*]} " == *" $preset "* ]] || continue
    nice=10
    [[ "$preset" != windows-* ]] || nice=0
    stage "$preset" "" "${preset_cores[$preset]:-2/4}" "cmake --workflow --preset $preset" "$nice"
    [ "$preset" != native ] || later
done

if [ "${1:-}" = --list ]; then
    printf '%s\n' "${commands[@]}"
    exit 0
fi
[ $# -eq 0 ] || { echo "usage: test.sh [--list]" >&2; exit 2; }

bash scripts/setup.sh
logs=build/test-logs
rm -rf --one-file-system "$logs"
mkdir -p "$logs"
total=$(nproc)
free=$total
declare -A state started took pid_of
for name in "${names[@]}"; do state[$name]=waiting; done

# Starts every waiting stage whose needs are done, while cores are free;
# one whose need failed fails unrun.
start_ready() {
    local i name need ready
    for i in "${!names[@]}"; do
        name=${names[$i]}
        [ "${state[$name]}" = waiting ] || continue
        ready=yes
        for need in ${needs[$i]}; do
            case "$need:${state[${need#\~}]}" in
                *:passed | \~*:failed | \~*:"not run") ;;
                *:failed | *:"not run") state[$name]="not run"; ready=no; break ;;
                *) ready=no ;;
            esac
        done
        [ "$ready" = yes ] || continue
        # A stage may have more cores than are free only when none runs.
        if [ "${cores[$i]}" -gt "$free" ] && [ "$free" -lt "$total" ]; then
            continue
        fi
        free=$((free - cores[i]))
        state[$name]=running
        started[$name]=$SECONDS
        echo "== $name: ${commands[$i]}"
        # The processor time of what the stage ran, for the table.
        CTEST_PARALLEL_LEVEL=${jobs[$i]} CMAKE_BUILD_PARALLEL_LEVEL=${jobs[$i]} nice -n "${niceness[$i]}" \
            bash -c '(eval "$1"); status=$?; times >"$2"; exit $status' stage "${commands[$i]}" "$logs/$name.times" \
            </dev/null >"$logs/$name.log" 2>&1 &
        pid_of[$!]=$i
    done
}

# Each stage runs in a process group of its own; interrupted, the command
# ends the groups of the stages it started and has not yet reaped (so none
# of their numbers can have been reused), and waits for them to clean up.
set -m
interrupted() {
    local pid
    for pid in "${!pid_of[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    wait
    exit 130
}
trap interrupted INT TERM
start_ready
while [ ${#pid_of[@]} -gt 0 ]; do
    status=0
    wait -n -p finished || status=$?
    i=${pid_of[$finished]}
    unset "pid_of[$finished]"
    name=${names[$i]}
    took[$name]=$((SECONDS - started[$name]))
    free=$((free + cores[i]))
    if [ "$status" -eq 0 ]; then state[$name]=passed; else state[$name]=failed; fi
    echo "== $name ${state[$name]} in ${took[$name]} s"
    start_ready
done

failed=0
for name in "${names[@]}"; do
    if [ "${state[$name]}" = failed ]; then
        failed=1
        echo "== the last lines of $logs/$name.log:"
        tail -40 "$logs/$name.log"
    fi
done
echo
# times prints the shell's own time, then its children's, as XmY.Zs.
cpu_seconds() {
    [ -f "$1" ] || { echo -; return; }
    tail -1 "$1" | awk '{ t = 0; for (i = 1; i <= NF; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t }'
}
printf '%-28s %6s %6s %5s %8s %8s  %s\n' stage cores jobs nice seconds "CPU s" verdict
for i in "${!names[@]}"; do
    name=${names[$i]}
    [ "${state[$name]}" = passed ] || [ "${state[$name]}" = failed ] || failed=1
    printf '%-28s %6s %6s %5s %8s %8s  %s\n' "$name" "${cores[$i]}" "${jobs[$i]}" "${niceness[$i]}" "${took[$name]:--}" \
        "$(cpu_seconds "$logs/$name.times")" "${state[$name]}"
done
printf '%-28s %6s %6s %5s %8s\n' "all, wall" "$total" "" "" "$SECONDS"
if [ -z "$root" ]; then
    echo "skipped: installing the Debian package, and Debian's clean builds, need root"
elif [ -z "$user_namespace" ]; then
    echo "skipped: sbuild and autopkgtest in unshare mode need a user namespace, which this system does not give here (in a chroot, none)"
fi
exit "$failed"
