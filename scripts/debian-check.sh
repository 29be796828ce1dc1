#!/usr/bin/env bash
# Repeats Debian's own clean builds and tests of the packages, as root, on the
# tree as it stands now. Each run:
#  1. makes the source package afresh from the tree (scripts/debian-source.sh),
#     never reusing one an earlier run left;
#  2. builds it with sbuild in unshare mode for this machine's architecture,
#     from a tarball of the release this machine runs (or --dist's) with
#     nothing but build-essential (made once with mmdebstrap, and cached), the suite
#     running in dh_auto_test; the .changes holds the .dsc (--source);
#  3. runs debian/tests with autopkgtest on that .changes, so on the .dsc that
#     was built and the packages built from it, in a fresh unshare root;
#  4. cross-builds the same .dsc for arm64 (--host=arm64 --profiles=cross)
#     with the checks on, as Debian's cross builds run, beside 2 and 3;
#  5. runs lintian over both builds (the native one beside 3), which must
#     report nothing at warning level or above.
#   scripts/debian-check.sh [--dist SUITE] [--host ARCH] [--no-cross]
# SUITE: bookworm (Debian 12) or trixie (Debian 13); by default this machine's.
# Unshare mode needs a subordinate id range for root: where /etc/subuid or
# /etc/subgid has none, the run adds one and, when it ends, however it ends,
# puts the file back as it found it. Runs on one machine build at once: each
# holds the cache's lock shared while it builds, and alone only to add that
# range or make the tarball, or to take away the range it added, which it
# does once no other run is building.
# Logs and results: build/sbuild/. The tarballs: /var/tmp/morvalen-debian/SUITE-ARCH.tar.
set -euo pipefail
cd "$(dirname "$0")/.."
cross=arm64
dist="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
while [ $# -gt 0 ]; do
    case "$1" in
        --dist) dist="${2:?--dist needs a suite}"; shift 2 ;;
        --host) cross="${2:?--host needs an architecture}"; shift 2 ;;
        --no-cross) cross=""; shift ;;
        *) echo "usage: debian-check.sh [--dist SUITE] [--host ARCH] [--no-cross]" >&2; exit 2 ;;
    esac
done
case "$dist" in
    bookworm | trixie) ;;
    *) echo "debian-check: --dist must be bookworm or trixie, not '$dist'" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "debian-check: run as root: it installs tools and may add a range to /etc/subuid and /etc/subgid" >&2
    exit 1
fi
arch="$(dpkg --print-architecture)"
if [ "$cross" = "$arch" ]; then
    echo "debian-check: --host $cross is this machine's own architecture" >&2
    exit 2
fi
missing=()
for p in sbuild mmdebstrap autopkgtest uidmap lintian; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "debian-check: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The cache is root's alone: a folder or link that someone else made there is
# refused, not used.
cache=/var/tmp/morvalen-debian
mkdir -m 0755 "$cache" 2>/dev/null || true
if [ -L "$cache" ] || [ ! -d "$cache" ] || [ "$(stat -c %u "$cache")" -ne 0 ] || [ -n "$(find "$cache" -maxdepth 0 -perm /022)" ]; then
    echo "debian-check: $cache is not a folder that root alone can write; remove it and run again" >&2
    exit 1
fi
exec 9>>"$cache/lock"
# Converting the lock gives it up first, so two runs that convert at once
# never wait for each other.
alone() {
    if ! flock -n 9; then
        echo "debian-check: $1; waiting for the other runs of $cache/lock to end"
        flock 9
    fi
}
flock -s 9

scratch="$(mktemp -d)"
child=""
cross_build=""
lint_native=""
# The id files this run changed; what each held is in $scratch.
changed=()
restore_ids() {
    local file saved
    [ ${#changed[@]} -gt 0 ] || return 0
    alone "removing the range this run added"
    for file in "${changed[@]}"; do
        saved="$scratch/$(basename "$file")"
        if ! cmp -s "$file" "$saved.ours"; then
            # Someone else wrote it meanwhile: only the line this run added goes.
            grep -vxF -f "$saved.line" "$file" >"$saved.now" || true
            cat "$saved.now" >"$file"
            echo "debian-check: $file changed during the run; removed only the line this run added" >&2
        elif [ -f "$saved.absent" ]; then
            rm -f "$file"
        else
            cat "$saved" >"$file"
        fi
    done
    changed=()
}
finish() {
    local status=$?
    trap - EXIT
    # What this run changed is put back even if a signal comes while it waits
    # for the other runs.
    trap '' INT TERM
    # sbuild and autopkgtest remove their roots through the id range, so
    # they end before it does.
    local pid
    for pid in $child $cross_build $lint_native; do
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    restore_ids
    rm -rf --one-file-system "$scratch"
    if [ "$status" -eq 130 ] || [ "$status" -eq 143 ]; then
        echo "debian-check: interrupted; the build ended and the id files are as they were" >&2
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background and waits for it, so that an interrupt
# reaches the trap at once and the trap can end it.
run() {
    "$@" &
    child=$!
    local status=0
    wait "$child" || status=$?
    child=""
    return "$status"
}

tarball="$cache/$dist-$arch.tar"
if ! grep -q '^root:' /etc/subuid 2>/dev/null || ! grep -q '^root:' /etc/subgid 2>/dev/null || [ ! -f "$tarball" ]; then
    alone "this run adds root's range or makes the tarball"
fi
# A range above every range the file gives already.
for file in /etc/subuid /etc/subgid; do
    if grep -q '^root:' "$file" 2>/dev/null; then
        continue
    fi
    saved="$scratch/$(basename "$file")"
    if [ -e "$file" ]; then
        cp -p "$file" "$saved"
    else
        : >"$saved"
        : >"$saved.absent"
    fi
    start="$(awk -F: 'BEGIN { top = 1000000 } NF == 3 && $2 + $3 > top { top = $2 + $3 } END { print top }' "$saved")"
    echo "root:$start:65536" >"$saved.line"
    changed+=("$file")
    # The line goes on a line of its own, whatever the file's last byte is.
    { cat "$saved"; [ ! -s "$saved" ] || [ -z "$(tail -c 1 "$saved")" ] || echo; cat "$saved.line"; } >"$saved.ours"
    cat "$saved.ours" >"$file"
    [ ! -f "$saved.absent" ] || chmod 0644 "$file"
    echo "debian-check: added root:$start:65536 to $file for this run"
done

if [ ! -f "$tarball" ]; then
    echo "debian-check: making $tarball (once)"
    rm -f "$cache/partial.tar"
    # mmdebstrap takes the format from the name's ending.
    run mmdebstrap --quiet --variant=buildd --include=ca-certificates,apt-utils "$dist" "$cache/partial.tar"
    mv "$cache/partial.tar" "$tarball"
fi
flock -s 9

out="$PWD/build/sbuild"
rm -rf --one-file-system "$out"
mkdir -p "$out"
dsc="$(bash scripts/debian-source.sh "$out/source")"
debian_version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
echo "debian-check: made $(basename "$dsc") from the tree"
# Checks on in every build: without DEB_BUILD_OPTIONS, sbuild adds nocheck to
# a cross build.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-parallel=$(nproc)}"

# build ARCH FOLDER [OPTION...]: builds the .dsc into $out/FOLDER, from the
# tarball.
build() {
    local host="$1" folder="$out/$2"
    local log="$folder/morvalen_${debian_version}_$host.build"
    shift 2
    mkdir -p "$folder"
    echo "debian-check: sbuild --host=$host $* $(basename "$dsc")"
    run sbuild --chroot-mode=unshare --chroot="$tarball" --dist="$dist" --host="$host" --source \
        --no-run-lintian --no-run-piuparts --no-run-autopkgtest --build-dir="$folder" "$@" "$dsc" \
        >"$folder/sbuild.log" 2>&1 </dev/null || {
        # sbuild writes its own words to the first, the build's to the second.
        cat "$folder/sbuild.log" >&2
        tail -40 "$log" >&2
        echo "debian-check: the $host build failed; its log: $log" >&2
        exit 1
    }
    grep -h -E "^[0-9]+% tests passed|^morvalen: .*the tests are skipped|^Status:" "$log" | sort -u
}

# The cross build needs the .dsc alone, so it runs beside the native build
# and autopkgtest; ended, it ends its sbuild and waits for it, as the trap
# here does.
if [ -n "$cross" ]; then
    (
        trap '[ -z "$child" ] || kill -TERM "$child" 2>/dev/null; wait; exit 143' INT TERM
        build "$cross" "cross-$cross" --profiles=cross
    ) >"$out/cross.out" 2>&1 &
    cross_build=$!
fi
build "$arch" "$arch" --arch-all --arch-any
# Debian 12's lintian knows the Standards-Version up to 4.6.2 and warns of
# the newer one that the package follows.
lint() {
    lintian --fail-on error,warning --display-level ">=warning" --suppress-tags newer-standards-version "$@"
}
# The source package and the native build's packages, beside autopkgtest;
# not the .changes, whose distribution is the tarball's ($dist) where the
# changelog's is unstable.
echo "debian-check: lintian on the source package and every .deb"
lint "$out/$arch/$(basename "$dsc")" "$out/$arch"/*.deb >"$out/lintian.out" 2>&1 &
lint_native=$!
changes="$out/$arch/morvalen_${debian_version}_$arch.changes"
echo "debian-check: autopkgtest $(basename "$changes")"
# The testbed's package lists are fetched afresh, for the tests' own
# dependencies.
run autopkgtest --output-dir "$out/autopkgtest" --setup-commands="apt-get update" "$changes" \
    -- unshare --release "$dist" --tarball "$tarball" >"$out/autopkgtest.log" 2>&1 </dev/null || {
    tail -30 "$out/autopkgtest.log" >&2
    echo "debian-check: autopkgtest failed; its log: $out/autopkgtest.log" >&2
    exit 1
}
# The tests that ran are those of the .dsc, not of a tree beside it.
if ! awk -v want="$out/$arch/$(basename "$dsc")" '$3 ~ /^@+$/ && $4 == "source" && $5 == want { found = 1 }
        END { exit !found }' "$out/autopkgtest/log"; then
    echo "debian-check: autopkgtest did not take its tests from $(basename "$dsc"); its log: $out/autopkgtest.log" >&2
    exit 1
fi
cat "$out/autopkgtest/summary"

status=0
wait "$lint_native" || status=$?
lint_native=""
cat "$out/lintian.out"
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$cross" ]; then
    status=0
    wait "$cross_build" || status=$?
    cross_build=""
    cat "$out/cross.out"
    [ "$status" -eq 0 ] || exit "$status"
    lint "$out/cross-$cross"/*.deb
fi
echo "debian-check: passed"
