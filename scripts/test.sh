#!/usr/bin/env bash
# The test command: sets the machine up (scripts/setup.sh), then runs every
# stage of tests/stages as one CTest project, which ctest schedules over the
# machine's cores, and prints a table of the stages' times and verdicts.
#   test.sh                 every stage
#   test.sh CTEST-OPTION... those ctest selects: -R '^native$' (one stage and
#                           what it needs)
#   test.sh --rerun-failed  the stages that failed or were cut short in the
#                           last run, those not run because of them, and
#                           what they need; after a run that failed nothing,
#                           says so and runs nothing
#   test.sh --list          prints each stage's name, which -R takes, and its
#                           command
#   test.sh --help          prints this usage
# Each stage's output goes to build/test-logs/STAGE.log; ctest's JUnit report
# to build/test-logs/junit.xml. A run given ctest options writes its own logs
# and report to build/test-logs/partial/ instead, so that the last full run's
# stay until the next full run. A selection of no stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=build/stages

case "${1:-}" in
    -h | --help)
        # This header's usage lines, without setting anything up or touching
        # the last run's logs.
        sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
        exit 0 ;;
    --list)
        [ $# -eq 1 ] || { echo "usage: test.sh --list" >&2; exit 2; }
        cmake -S tests/stages -B "$stages" >/dev/null
        ctest --test-dir "$stages" --show-only=json-v1 >"$stages/list.json"
        python3 - "$stages/list.json" <<'EOF'
import json, sys
for test in json.load(open(sys.argv[1]))["tests"]:
    command = test["command"]
    # A stage runs through stage.sh; one that cannot run here says why,
    # after the command it would run.
    what = command[4] if command[1].endswith("stage.sh") else " ".join(command[5:] + [f"(skipped: {command[4]})"])
    print(f"{test['name']:27} {what}")
EOF
        exit 0 ;;
esac

bash scripts/setup.sh
cmake -S tests/stages -B "$stages" >/dev/null
# The stages that failed or were cut short last time, those that were not
# run because of them, and what they need (ctest adds the stages that make
# their fixtures): a rerun that passes leaves every stage passed since.
if [ $# -eq 1 ] && [ "$1" = --rerun-failed ]; then
    last=$(cat build/test-logs/last-run 2>/dev/null || true)
    mapfile -t failed < <(python3 tests/stages/run.py --failed-in "$last")
    if [ "${#failed[@]}" -eq 0 ]; then
        echo "test: the last run ($last) failed no stage: nothing to run again"
        exit 0
    fi
    echo "test: running again what failed in $last: ${failed[*]}"
    set -- -R "^($(IFS='|'; echo "${failed[*]}"))\$"
fi
logs=$PWD/build/test-logs
if [ $# -eq 0 ]; then
    rm -rf --one-file-system "$logs/partial"
    rm -f "$logs"/*.log "$logs"/*.log.end "$logs/junit.xml"
else
    logs=$logs/partial
    rm -rf --one-file-system "$logs"
fi
mkdir -p "$logs"
echo "$logs/junit.xml" >build/test-logs/last-run
export MORVALEN_STAGE_LOGS=$logs
# What every stage reads, in one digest: a stage that passed with it keeps
# its verdict (tests/stages/stage.sh).
MORVALEN_INPUTS=$(python3 tests/stages/inputs.py "$PWD")
export MORVALEN_INPUTS
exec python3 tests/stages/run.py "$logs/junit.xml" \
    ctest --test-dir "$stages" -j "$(nproc)" --output-on-failure --no-tests=error --output-junit "$logs/junit.xml" "$@"
