#!/usr/bin/env bash
# Builds the native and Windows benchmarks, runs them all and prints the
# figures (what each means: scripts/bench_ratios.py and the harnesses in
# bench/): the query against the system call it makes (fstatat) beside an
# A/A control, and against the cheapest other call; heap allocations per
# query; calls per second from one thread to every core; load cost against
# an empty library; and the query/direct ratio under Wine for each Windows
# build, beside its A/A control: against the stand-in runtime's _stat64i32
# for the reference builds, against GetFileAttributesExA for the
# runtime-free ones.
# The figures pool several runs of each program: each run is placed in
# memory anew (in new pages, and at new addresses but under 64-bit Wine,
# which wine-run.sh runs without address randomisation), and one placement
# can bias a run's ratios, its A/A control's too, by half a percent, which
# no repetition within the run undoes.
#   bench.sh            the figures (a few minutes)
#   bench.sh --short    one short repetition of the native benchmarks, then
#                       the Wine ones: that it all runs, no figure to trust
set -euo pipefail
cd "$(dirname "$0")/.."
native_run=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2)
processes=5
case "${1:-}" in
    "") ;;
    --short) native_run=(--benchmark_repetitions=1 --benchmark_min_time=0.01)
        processes=1
        export MORVALEN_BENCH_PHASE_US=1000 ;;
    *) echo "usage: bench.sh [--short]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
# The Windows hosts trees: those whose configuration found a Wine runner
# (the ARM64 module's tree runs no benchmark).
mapfile -t windows < <(cmake --list-presets=test | sed -n 's/^  "\(windows-.*\)".*/\1/p')
for preset in native "${windows[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done

rm -f build/native/bench-*.json
jsons=()
for run in $(seq "$processes"); do
    jsons+=("build/native/bench-$run.json")
    build/native/bin/morvalen_bench "${native_run[@]}" --benchmark_out="${jsons[-1]}" --benchmark_out_format=json \
        >/dev/null 2>build/native/bench.log
done
python3 scripts/bench_ratios.py "${jsons[@]}"

for preset in "${windows[@]}"; do
    # The Wine of the tree's architecture, as its configuration found it.
    runner="$(sed -n 's/^MORVALEN_WINE_RUN:INTERNAL=//p' "build/$preset/CMakeCache.txt")"
    [ -n "$runner" ] || continue
    IFS=';' read -r -a run <<<"$runner"
    prefix="$PWD/build/$preset/wineprefix"
    bench="build/$preset/bin/morvalen_wine_bench.exe"
    # One server for both runs, as for the suites: left to itself, Wine ends
    # the first program's server a few seconds after it, and a program that
    # connects while it ends fails (`recvmsg: Connection reset by peer`).
    trap '"${run[@]}" "$prefix" --stop' EXIT
    # The file it queries goes in the test command's scratch folder on tmpfs
    # where there is one (MORVALEN_SCRATCH), so that an interrupt leaves none.
    folder=()
    [ -z "${MORVALEN_SCRATCH:-}" ] || folder=("Z:$(sed 's|/|\\|g' <<<"$MORVALEN_SCRATCH")")
    start=(--start)
    for flavour in reference runtime-free; do
        module=()
        [ "$flavour" = reference ] ||
            module=("MORVALEN_MODULE=Z:$(sed 's|/|\\|g' <<<"$PWD/build/$preset/bin/runtime-free/morvalen.dll")")
        outputs=()
        for number in $(seq "$processes"); do
            outputs+=("build/$preset/wine-bench-$flavour-$number.txt")
            env "${module[@]}" "${run[@]}" "$prefix" "${start[@]}" "$bench" "${folder[@]}" >"${outputs[-1]}"
            start=()
        done
        echo "== $preset, $flavour"
        python3 scripts/bench_ratios.py --wine "${outputs[@]}"
    done
    trap - EXIT
    "${run[@]}" "$prefix" --stop
done
