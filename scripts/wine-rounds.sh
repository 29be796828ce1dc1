#!/usr/bin/env bash
# Runs the Windows hosts trees' suites at once, ROUNDS times, each with
# `ctest -j JOBS` and no repeat, and reports every test that failed the first
# time it ran: a fault that shows once in many runs shows here.
#   scripts/wine-rounds.sh [ROUNDS [JOBS]]      (defaults: 10 rounds, 12 jobs)
# The trees are configured and built first, from the presets; the logs of
# the failed runs stay in build/wine-rounds/.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-10}"
jobs="${2:-12}"

# The Windows hosts presets: those whose configuration finds a Wine runner.
trees=()
mapfile -t windows < <(cmake --list-presets=test | sed -n 's/^  "\(windows-.*\)".*/\1/p')
for preset in "${windows[@]}"; do
    cmake --preset "$preset" >/dev/null
    grep -q '^MORVALEN_WINE_RUN:INTERNAL=' "build/$preset/CMakeCache.txt" || continue
    cmake --build --preset "$preset" >/dev/null
    trees+=("$preset")
done

logs=build/wine-rounds
rm -rf --one-file-system "$logs"
mkdir -p "$logs"
passed=0
failed=0
crashes=0
for round in $(seq 1 "$rounds"); do
    pids=()
    for preset in "${trees[@]}"; do
        ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --no-tests=error \
            >"$logs/$round-$preset.log" 2>&1 &
        pids+=($!)
    done
    for index in "${!trees[@]}"; do
        preset="${trees[$index]}"
        if wait "${pids[$index]}"; then
            passed=$((passed + 1))
            rm -f "$logs/$round-$preset.log"
        else
            failed=$((failed + 1))
            echo "round $round, $preset:"
            sed -n '/The following tests FAILED/,/^Errors/p' "$logs/$round-$preset.log" | grep -v '^Errors'
        fi
        # What the suite's runner took from a report after Wine's own crash
        # (tests/support/wine_gtest.py) is in ctest's full log alone.
        taken=$(grep -c '^wine_gtest: Wine died' "build/$preset/Testing/Temporary/LastTest.log" || true)
        if [ "$taken" -gt 0 ]; then
            echo "round $round, $preset: $taken verdicts taken from the report after Wine crashed at exit"
            crashes=$((crashes + taken))
        fi
    done
done
echo "Wine's crashes at exit after a written verdict: $crashes"
echo "tree runs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
