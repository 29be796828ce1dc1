#!/usr/bin/env bash
# Repeats Debian's own clean builds and tests of the packages, as root, on the
# tree as it stands now, by sbuild's own options:
#  - makes the source package afresh from the tree (scripts/debian-source.sh),
#    never reusing one an earlier run left;
#  - builds it with sbuild in unshare mode, from the build root that
#    scripts/setup.sh made (nothing but build-essential), the suite running in
#    dh_auto_test, the .changes holding the .dsc; lintian over what it
#    built, which must report nothing at warning level or above; then
#    autopkgtest on the .changes, so on the .dsc and the packages built from
#    it, in a fresh unshare root;
#  - beside it, cross-builds the same .dsc for arm64 (--host=arm64
#    --profiles=cross) with the checks on, as Debian's cross builds run, the
#    suite running under qemu through the machine's aarch64 handler, and
#    lintian over it.
#   scripts/debian-check.sh [--no-cross]
# Logs and results: build/sbuild/.
set -euo pipefail
cd "$(dirname "$0")/.."
cross=arm64
case "${1:-}" in
    "") ;;
    --no-cross) cross="" ;;
    *) echo "usage: debian-check.sh [--no-cross]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "debian-check: run as root: scripts/setup.sh made sbuild's build root and id range for root" >&2
    exit 1
fi
dist="$(. /etc/os-release && echo "$VERSION_CODENAME")"
arch="$(dpkg --print-architecture)"
tarball="/root/.cache/sbuild/$dist-$arch.tar"
[ -f "$tarball" ] || { echo "debian-check: no build root at $tarball: run scripts/setup.sh" >&2; exit 1; }

# Checks on in every build: without DEB_BUILD_OPTIONS, sbuild adds nocheck to
# a cross build.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"

# sbuild's and autopkgtest's temporary folders (their roots, autopkgtest's
# output) go in one of this run's own, removed when it ends, however it ends.
# The build's mapped ids pass through it to the roots.
TMPDIR="$(mktemp -d)"
chmod 0755 "$TMPDIR"
export TMPDIR
trap 'rm -rf --one-file-system "$TMPDIR"' EXIT

out="$PWD/build/sbuild"
next="$PWD/build/sbuild.next"
rm -rf --one-file-system "$next"
dsc="$(bash scripts/debian-source.sh "$next/source")"
debian_version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
echo "debian-check: made $(basename "$dsc") from the tree"
# A clean build is a function of the source package (which holds every file
# of git's index and names its tarballs' checksums), the build root and the
# options: where all are those of the last run that passed, its verdict
# stands and its results stay.
key="$(sha256sum <"$dsc" | cut -d' ' -f1) $(sha256sum <"$tarball" | cut -d' ' -f1) ${cross:-no-cross} $DEB_BUILD_OPTIONS"
if [ -f "$out/passed" ] && [ "$(cat "$out/passed")" = "$key" ]; then
    rm -rf --one-file-system "$next"
    echo "debian-check: passed: the source package, the build root and the options are those of the last run that passed ($out)"
    exit 0
fi
rm -rf --one-file-system "$out"
mv "$next" "$out"
dsc="$out/source/$(basename "$dsc")"

# Debian 12's lintian knows the Standards-Version up to 4.6.2 and warns of
# the newer one that the package follows; the .changes names the build
# root's release where the changelog says unstable; and where the tree
# publishes the release key, lintian asks for the tarball's signature, which
# only a release has.
lintian_options="--fail-on error,warning --display-level >=warning
    --suppress-tags newer-standards-version,distribution-and-changes-mismatch,orig-tarball-missing-upstream-signature"

# build ARCH FOLDER [OPTION...]: builds the .dsc into build/sbuild/FOLDER;
# passes only if sbuild and each check it ran (its summary's Lintian: and
# Autopkgtest: lines) passed.
build() {
    local host="$1" folder="$out/$2"
    local log="$folder/morvalen_${debian_version}_$host.build"
    shift 2
    mkdir -p "$folder"
    echo "debian-check: sbuild --host=$host $* $(basename "$dsc")"
    local status=0 sbuild
    sbuild --chroot-mode=unshare --chroot="$tarball" --dist="$dist" --host="$host" --source \
        --run-lintian --lintian-opts="$lintian_options" --no-run-piuparts --build-dir="$folder" "$@" "$dsc" \
        >"$folder/sbuild.log" 2>&1 </dev/null &
    sbuild=$!
    # Ended, the build ends its sbuild, which removes its roots, and waits.
    trap 'kill -TERM "$sbuild" 2>/dev/null; wait "$sbuild"; exit 143' TERM
    wait "$sbuild" || status=$?
    grep -h -E "^[0-9]+% tests passed|^morvalen: .*the tests are skipped|^(Status|Lintian|Autopkgtest): " "$log" | sort -u
    if [ "$status" -ne 0 ] || grep -q -E '^(Lintian|Autopkgtest): (fail|error)' "$log"; then
        tail -40 "$log" >&2
        echo "debian-check: the $host build failed; its log: $log" >&2
        return 1
    fi
}

# The cross build needs the .dsc alone, so it runs beside the native one;
# interrupted, the check ends both sbuilds, which remove their roots, and
# waits for them.
children=()
ended() {
    trap '' INT TERM
    kill -TERM "${children[@]}" 2>/dev/null
    wait
    # The exit trap removes the temporary folder now that the builds have ended.
    exit "$1"
}
trap 'ended 130' INT
trap 'ended 143' TERM
if [ -n "$cross" ]; then
    build "$cross" "cross-$cross" --profiles=cross >"$out/cross.out" 2>&1 &
    children+=($!)
fi
# autopkgtest runs in a fresh unshare root of the build root's tarball, its
# package lists fetched afresh for the tests' own dependencies, its output in
# build/sbuild/autopkgtest and its temporary files in this run's folder
# (Debian 12's sbuild passes it no TMPDIR). Given in a configuration file:
# Debian 13's sbuild puts its own "-- unshare" before any options of the
# command line.
printf '%s\n' "\$autopkgtest_root_args = ['env', 'TMPDIR=$TMPDIR'];" \
    "\$autopkgtest_opts = ['--output-dir', '$out/autopkgtest', '--setup-commands=apt-get update'," \
    "    '--', 'unshare', '--release', '%r', '--arch', '%a', '--tarball', '$tarball'];" "1;" >"$out/sbuild.conf"
SBUILD_CONFIG="$out/sbuild.conf" build "$arch" "$arch" --arch-all --arch-any --run-autopkgtest &
children+=($!)
status=0
for child in "${children[@]}"; do
    wait "$child" || status=1
done
[ -z "$cross" ] || cat "$out/cross.out"
[ "$status" -eq 0 ] || exit 1
echo "$key" >"$out/passed"
echo "debian-check: passed"
