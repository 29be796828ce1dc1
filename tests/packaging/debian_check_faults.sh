#!/usr/bin/env bash
# scripts/debian-check.sh where it used to go wrong. First its verdict
# (scripts/debian-verdict.sh) on build logs: a cross build's real log
# (logs/cross_build_arm64.build, cut short) and that log as it reads when
# the suite did not run, when the registry lacks a package, when a test,
# lintian or the build failed; a build whose suite did not run must fail,
# whatever sbuild says. Then, in a copy of the tree of its own, as root: an
# earlier run's source package, made from the tree as it stands, lies in
# build/deb, as scripts/package.sh leaves it; then a symbol is deleted from
# debian/libmorvalen1.symbols. The check must build the tree as it is now
# and fail on that symbol, not pass on the earlier package.
#   debian_check_faults.sh
set -euo pipefail
if [ $# -ne 0 ]; then
    echo "usage: debian_check_faults.sh" >&2
    exit 2
fi
source_tree="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf --one-file-system "$work"' EXIT
# Ended by a signal, the shell runs its exit trap only through these.
trap 'exit 130' INT
trap 'exit 143' TERM
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A copy of the tree's files: the one the source package is made from.
copy() {
    local tree
    bash "$source_tree/scripts/debian-source.sh" "$work/$1" >/dev/null
    tree="$(ls -d "$work/$1"/morvalen-*/)"
    echo "${tree%/}"
}

# name  sbuild's status  exit  what its output must say  the log's change (sed)
log_cases=(
    "passes|0|0|arm64: 94 tests, 2 skipped|"
    "programs_cannot_run|0|1|the arm64 build ran no suite|/^\tcd obj-/,/Leaving directory/c morvalen: arm64 programs cannot run on this amd64 machine: the tests are skipped"
    "no_check|0|1|the arm64 build ran no suite|/^\tcd obj-/,/Leaving directory/d"
    "registry_404|2|77|needs: libc6_2.36-9+deb12u9_arm64.deb|\$a E: Failed to fetch http://deb.debian.org/debian/pool/main/g/glibc/libc6_2.36-9%2bdeb12u9_arm64.deb  404  Not Found [IP: 127.0.0.1 80]"
    "test_failed|2|1|AccessTimeTest.NeverWritesThroughThePath|s/^100% tests passed, 0 tests failed/99% tests passed, 1 tests failed/; s/NeverWritesThroughThePath ....   Passed/NeverWritesThroughThePath ....***Failed/; /^The following tests did not run:/i The following tests FAILED:\n\t  3 - AccessTimeTest.NeverWritesThroughThePath (Failed)"
    "lintian_failed|0|1|E: morvalen: library-not-linked-against-libc|s/^Lintian: pass/Lintian: fail/; \$a E: morvalen: library-not-linked-against-libc usr/lib/x86_64-linux-gnu/libmorvalen.so.1"
)
for case in "${log_cases[@]}"; do
    IFS='|' read -r name status expected says change <<<"$case"
    sed -e "$change" "$source_tree/tests/packaging/logs/cross_build_arm64.build" >"$work/$name.build"
    result=0
    output="$(bash "$source_tree/scripts/debian-verdict.sh" arm64 aarch64 "$status" "$work/$name.build" 2>&1)" || result=$?
    if [ "$result" -ne "$expected" ] || [[ $output != *"$says"* ]]; then
        fail "$name: the verdict on the log exited $result (not $expected), or said no \"$says\":"
        sed 's/^/    /' <<<"$output" | tail -15
    else
        echo "ok: $name: exit $result, \"$says\""
    fi
done

echo "== stale_source"
tree="$(copy stale_source)"
mkdir -p "$tree/build"
bash "$source_tree/scripts/debian-source.sh" "$tree/build/deb" >/dev/null
sed -i '/^ nmorvalen@Base /d' "$tree/debian/libmorvalen1.symbols"
if grep -q nmorvalen@Base "$tree/debian/libmorvalen1.symbols"; then
    echo "debian_check_faults: could not delete nmorvalen@Base from the copy's symbols file" >&2
    exit 1
fi
status=0
bash "$tree/scripts/debian-check.sh" >"$work/stale_source.log" 2>&1 </dev/null || status=$?
build_log="$(ls "$tree"/build/sbuild/*/morvalen_*_"$(dpkg --print-architecture)".build 2>/dev/null | head -1 || true)"
if [ "$status" -eq 0 ]; then
    fail "stale_source: the check passed with nmorvalen@Base deleted from the symbols file"
    tail -20 "$work/stale_source.log"
elif [ -z "$build_log" ]; then
    fail "stale_source: the check failed ($status) before any build log was written; its output ends:"
    tail -20 "$work/stale_source.log"
elif ! grep -q '^+ nmorvalen@Base' "$build_log"; then
    # The copy and its logs go when this script ends: what they say is shown here.
    fail "stale_source: the check failed ($status), but not on the deleted symbol nmorvalen@Base: the build failed first; its log ends:"
    tail -30 "$build_log"
    echo "(debian-check.sh's output ends:)"
    tail -10 "$work/stale_source.log" | sed "s|$work/[^ ]*|its log, shown above (the copy is removed)|g"
else
    echo "ok: exit $status; $(basename "$build_log"): $(grep -m1 '^+ nmorvalen@Base' "$build_log")"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
