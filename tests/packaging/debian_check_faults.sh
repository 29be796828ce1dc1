#!/usr/bin/env bash
# scripts/debian-check.sh where it used to go wrong, each case in a copy of
# the tree of its own, as root:
#  - stale_source: an earlier run's source package, made from the tree as it
#    stands, lies in build/deb, as scripts/package.sh leaves it; then a
#    symbol is deleted from debian/libmorvalen1.symbols. The check must build the tree as it is now
#    and fail on that symbol, not pass on the earlier package.
#  - interrupted: SIGINT to the check's process group while sbuild is
#    building, the cross build beside it. It must end with status 130, leave none of its processes, and
#    put /etc/subuid and /etc/subgid back as it found them.
# In both, the two files are as they were before; they are read under the
# check's own lock, so another tree's run is never half-way through.
#   debian_check_faults.sh
set -euo pipefail
if [ $# -ne 0 ]; then
    echo "usage: debian_check_faults.sh" >&2
    exit 2
fi
source_tree="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
cleanup() {
    # A case that failed may leave its check running: only processes whose
    # command line names this test's folder are ended.
    local pid
    for pid in $(pgrep -f -- "$work" || true); do
        [ "$pid" != "$$" ] && grep -qaF -- "$work" "/proc/$pid/cmdline" 2>/dev/null && kill -TERM "$pid" 2>/dev/null || true
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
# Ended by a signal, the shell runs its exit trap only through these.
trap 'exit 130' INT
trap 'exit 143' TERM
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The subordinate-id files and sbuild's build roots, read while no check
# runs.
ids() {
    flock /var/tmp/morvalen-debian/lock sh -c 'for f in /etc/subuid /etc/subgid; do
        if [ -e "$f" ]; then echo "$f: $(stat -c %a "$f") $(sha256sum <"$f")"; else echo "$f: absent"; fi; done'
}
roots() {
    flock /var/tmp/morvalen-debian/lock sh -c 'ls -d /tmp/tmp.sbuild.* 2>/dev/null || true'
}
mkdir -m 0755 /var/tmp/morvalen-debian 2>/dev/null || true
if [ -L /var/tmp/morvalen-debian ] || [ "$(stat -c %u /var/tmp/morvalen-debian)" -ne 0 ]; then
    echo "debian_check_faults: /var/tmp/morvalen-debian is not root's own folder" >&2
    exit 1
fi
before="$(ids)"
roots_before="$(roots)"

# A copy of the tree's files: the one the source package is made from.
copy() {
    local tree
    bash "$source_tree/scripts/debian-source.sh" "$work/$1" >/dev/null
    tree="$(ls -d "$work/$1"/morvalen-*/)"
    echo "${tree%/}"
}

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
bash "$tree/scripts/debian-check.sh" --no-cross >"$work/stale_source.log" 2>&1 </dev/null || status=$?
build_log="$(ls "$tree"/build/sbuild/*/morvalen_*_"$(dpkg --print-architecture)".build 2>/dev/null | head -1 || true)"
if [ "$status" -eq 0 ]; then
    fail "stale_source: the check passed with nmorvalen@Base deleted from the symbols file"
    tail -20 "$work/stale_source.log"
elif [ -z "$build_log" ] || ! grep -q '^+ nmorvalen@Base' "$build_log"; then
    fail "stale_source: the check failed ($status), but its build log names no new symbol nmorvalen@Base"
    tail -20 "$work/stale_source.log"
else
    echo "ok: exit $status; $(basename "$build_log"): $(grep -m1 '^+ nmorvalen@Base' "$build_log")"
fi
[ "$(ids)" = "$before" ] || fail "stale_source: /etc/subuid or /etc/subgid differ after the run: $(ids)"

echo "== interrupted"
tree="$(copy interrupted)"
# In a group of its own, as a terminal's foreground job is, and with SIGINT
# as a terminal gives it: a job that this script starts in the background
# would inherit it ignored, and bash cannot trap a signal it started with
# ignored.
perl -e 'use POSIX (); $SIG{INT} = "DEFAULT"; POSIX::setsid(); exec @ARGV or die "exec: $!"' \
    bash "$tree/scripts/debian-check.sh" >"$work/interrupted.log" 2>&1 </dev/null &
check=$!
# Until sbuild builds: past the check's own set-up, with a build root whose
# files belong to the id range.
for _ in $(seq 600); do
    grep -qs '^| Build  ' "$tree"/build/sbuild/*/morvalen_*.build && break
    kill -0 "$check" 2>/dev/null || break
    sleep 1
done
if ! grep -qs '^| Build  ' "$tree"/build/sbuild/*/morvalen_*.build; then
    fail "interrupted: sbuild never started"
    tail -20 "$work/interrupted.log"
else
    added="$(grep -c '^debian-check: added ' "$work/interrupted.log" || true)"
    kill -INT -- "-$check"
    status=0
    wait "$check" || status=$?
    [ "$status" -eq 130 ] || { fail "interrupted: exit $status, expected 130"; tail -20 "$work/interrupted.log"; }
    left="$(pgrep -a -f -- "$tree" || true)"
    [ -z "$left" ] || fail "interrupted: processes left: $left"
    left="$(comm -13 <(echo "$roots_before") <(roots))"
    if [ -n "$left" ]; then
        fail "interrupted: sbuild's build root left: $left"
        # This run's, then: removed, as sbuild would have.
        for root in $left; do rm -rf --one-file-system "$root"; done
    fi
    if [ "$(ids)" = "$before" ]; then
        if [ "$added" -gt 0 ]; then
            echo "ok: exit $status; the $added subordinate-id files it changed are as they were"
        else
            echo "ok: exit $status; root had its own ranges here, so the check changed neither file"
        fi
    else
        fail "interrupted: /etc/subuid or /etc/subgid differ after the run: $(ids)"
    fi
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
