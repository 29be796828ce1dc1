#!/usr/bin/env bash
# The verdict of scripts/debian-check.sh on one sbuild run, from sbuild's exit
# status and its build log alone: prints the log's summary lines, then
#   exit 77  sbuild failed where the package registry answered 404 for a
#            package of HOST's that the build needs: "skipped: ..."
#   exit 1   sbuild failed, or lintian or autopkgtest did: the log's tail,
#            then the suite's failed tests with their first messages,
#            lintian's findings and autopkgtest's failed tests, last, where
#            the stage's summary shows them; or a cross build's suite did
#            not run (no "100% tests passed" line), whatever sbuild says
#   exit 0   passed: the count of tests that ran and that were skipped
# HANDLER is the qemu handler that runs HOST's programs here, "-" for a
# build of the machine's own architecture.
#   debian-verdict.sh HOST HANDLER STATUS LOG
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 4 ] || { echo "usage: debian-verdict.sh HOST HANDLER STATUS LOG" >&2; exit 2; }
host=$1 handler=$2 status=$3 log=$4
grep -h -E "^[0-9]+% tests passed|^morvalen: .*the tests are skipped|^(Status|Lintian|Autopkgtest|Build-Time): " "$log" | sort -u
if [ "$status" -ne 0 ] && grep -q -E '^(E: |Err:[0-9]+ ).* 404 +Not Found' "$log"; then
    echo "skipped: the package registry answers 404 for $host packages that the build needs:" \
        "$(grep -E ' 404 +Not Found' "$log" | grep -o -E '/[^/ ]+_'"$host"'\.deb' | sed 's|^/||; s|%2[bB]|+|g' |
            sort -u | head -3 | tr '\n' ' ')"
    exit 77
fi
if [ "$status" -ne 0 ] || grep -q -E '^(Lintian|Autopkgtest): (fail|error)' "$log"; then
    tail -40 "$log" >&2
    python3 tests/stages/failures.py "the $host build's suite" "$log" | sed '/the log.s last lines:$/,$d' >&2
    grep -E '^[EW]: morvalen|^[a-z][a-z-]* +FAIL' "$log" | sort -u | head -10 | sed 's/^/  /' >&2 || true
    echo "debian-check: the $host build failed; its log: $log" >&2
    exit 1
fi
if [ "$handler" != - ] && ! grep -q -E '^100% tests passed' "$log"; then
    echo "debian-check: the $host build ran no suite: its programs cannot run here (is qemu's $handler handler enabled? scripts/setup.sh enables it: /proc/sys/fs/binfmt_misc/qemu-$handler); its log: $log" >&2
    exit 1
fi
tests="$(sed -n -E 's/^[0-9]+% tests passed, [0-9]+ tests failed out of ([0-9]+)$/\1/p' "$log" | head -1)"
echo "debian-check: $host: ${tests:-no} tests, $(grep -c -E '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true) skipped"
