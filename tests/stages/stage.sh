#!/usr/bin/env bash
# Runs one stage of the test command, from the top of the checkout:
#   stage.sh LOGS NAME COMMAND TMPDIR [MADE...]
# COMMAND is one shell command, exactly as the documents give it
# (scripts/test.sh --list prints them); its output goes to NAME.log in LOGS,
# or in the folder that MORVALEN_STAGE_LOGS names (scripts/test.sh: a partial
# run's own). When it ends, its status and seconds go to NAME.log.end, from
# which the runner's table names the stages that an interrupt cut short; a
# failed stage names its failed tests and their first messages on standard
# output, which ctest shows (failures.py).
# A stage's temporary files (TMPDIR) go in a folder of the tree's own,
# emptied when it starts, so that what an interrupted compiler or test leaves
# stays in the tree; an empty TMPDIR keeps the caller's (Debian's builds,
# whose unshare roots must lie where the build's mapped ids can reach them).
# A stage that passed keeps its verdict while nothing it reads has changed:
# scripts/test.sh hands every stage one digest of the checkout's files and
# the machine (MORVALEN_INPUTS, inputs.py); a stage that passed writes it,
# with its name and command, to build/stage-verdicts/NAME (and its log
# beside it), and a later run with the same digest, where what the stage made
# (its MADE paths) is still there, says so and runs nothing. A stage that
# starts afresh drops its record first, so that one that failed or was cut
# short runs again. A stage that cannot run here exits 77 and says why in a
# line of its log that starts "skipped:", which goes to standard output too.
here=$(dirname "$0")
name=$2; log=${MORVALEN_STAGE_LOGS:-$1}/$2.log; command=$3; tmpdir=$4; shift 4
kept=build/stage-verdicts/$name
key=
if [ -n "${MORVALEN_INPUTS:-}" ]; then
    key=$(printf '%s\n' "$MORVALEN_INPUTS" "$name" "$command" | sha256sum | cut -d' ' -f1)
fi
made_all() { for made in "$@"; do [ -e "$made" ] || return 1; done; }
if [ -n "$key" ] && [ -f "$kept" ] && [ "$(cat "$kept")" = "$key" ] && made_all "$@"; then
    echo "kept: $name passed at $(date -u -r "$kept" '+%F %T UTC') with the same files and machine; its log: $kept.log" |
        tee "$log"
    echo "0 0" >"$log.end"
    exit 0
fi
rm -f "$kept" "$kept.log"
if [ -n "$tmpdir" ]; then rm -rf --one-file-system "$tmpdir"; mkdir -p "$tmpdir"; export TMPDIR=$tmpdir; fi
(eval "$command") </dev/null >"$log" 2>&1; status=$?
echo "$status $SECONDS" >"$log.end"
if [ "$status" -eq 0 ] && [ -n "$key" ]; then
    mkdir -p build/stage-verdicts && cp "$log" "$kept.log" && echo "$key" >"$kept"
fi
case "$status" in
    0) ;;
    77) grep '^skipped:' "$log" ;;
    *) python3 "$here/failures.py" "$name" "$log" ;;
esac
exit "$status"
