#!/usr/bin/env bash
# Builds the native and Windows benchmarks, runs them all and prints the
# ratios: query/direct call, heap allocations per query, load cost against an
# empty library, and the query/direct ratio under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
for preset in native win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
done

json=build/native/bench.json
build/native/bin/morvalen_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>build/native/bench.log
python3 scripts/bench_ratios.py "$json"

prefix="$PWD/build/win32/wineprefix"
scripts/wine-run.sh "$prefix" build/win32/bin/morvalen_wine_bench.exe
scripts/wine-run.sh "$prefix" --stop
