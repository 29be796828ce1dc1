#!/usr/bin/env bash
# Repeats Debian's own clean build and tests of the packages, as root:
# builds the source package in build/deb with sbuild in unshare mode, from a
# bookworm tarball with nothing but build-essential (made once with
# mmdebstrap from this machine's apt sources and cached), with the suite
# running in dh_auto_test; then runs debian/tests with autopkgtest on what it
# built, in a fresh unshare root of the same tarball.
#   scripts/debian-check.sh        the packages are made first if missing
# Logs and results: build/sbuild/. The tarball: /var/tmp/morvalen-debian/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "debian-check: run as root: it installs tools and writes /etc/subuid" >&2
    exit 1
fi
missing=()
for p in sbuild mmdebstrap autopkgtest uidmap; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "debian-check: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Unshare mode maps root's ids onto a subordinate range.
for file in /etc/subuid /etc/subgid; do
    if ! grep -q '^root:' "$file" 2>/dev/null; then
        echo "root:1000000:65536" >>"$file"
        echo "debian-check: added the subordinate range root:1000000:65536 to $file"
    fi
done

dsc="$(ls build/deb/morvalen_*.dsc 2>/dev/null | head -1 || true)"
if [ -z "$dsc" ]; then
    bash scripts/package.sh >/dev/null
    dsc="$(ls build/deb/morvalen_*.dsc | head -1)"
fi
cache=/var/tmp/morvalen-debian
tarball="$cache/bookworm-amd64.tar"
if [ ! -f "$tarball" ]; then
    mkdir -p "$cache"
    echo "debian-check: making $tarball (once)"
    # mmdebstrap takes the format from the name's ending.
    mmdebstrap --quiet --variant=buildd --include=ca-certificates,apt-utils bookworm "$cache/partial.tar"
    mv "$cache/partial.tar" "$tarball"
fi

out=build/sbuild
rm -rf --one-file-system "$out"
mkdir -p "$out"
echo "debian-check: sbuild $(basename "$dsc")"
(cd "$out" && sbuild --chroot-mode=unshare --chroot="$tarball" --dist=bookworm --arch-all --arch-any \
    --no-run-lintian --no-run-piuparts --no-run-autopkgtest "../../$dsc" >sbuild.log 2>&1) || {
    tail -30 "$out/sbuild.log" >&2
    exit 1
}
grep -h -E "tests passed|^Status:" "$out"/morvalen_*_amd64.build | sort -u || true
changes="$(ls "$out"/morvalen_*_amd64.changes | head -1)"
echo "debian-check: autopkgtest $(basename "$changes")"
# The testbed's package lists are fetched afresh, for the tests' own
# dependencies.
autopkgtest --output-dir "$out/autopkgtest" --setup-commands="apt-get update" "$changes" -- unshare --release bookworm --tarball "$tarball" \
    >"$out/autopkgtest.log" 2>&1 || {
    tail -30 "$out/autopkgtest.log" >&2
    exit 1
}
tail -4 "$out/autopkgtest.log"
