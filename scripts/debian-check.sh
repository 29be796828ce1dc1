#!/usr/bin/env bash
# Repeats Debian's own clean builds and tests of the packages, as root, on the
# tree as it stands now, by sbuild's own options:
#   debian-check.sh         the build for this machine's architecture: sbuild
#                           in unshare mode from the build root that
#                           scripts/setup.sh made (nothing but
#                           build-essential), the suite running in
#                           dh_auto_test, the .changes holding the .dsc;
#                           lintian over what it built, which must report
#                           nothing at warning level or above; then
#                           autopkgtest on the .changes, so on the .dsc and
#                           the packages built from it, in a minimal testbed
#                           (setup's minbase root) holding only each test's
#                           Depends, as Debian's CI runs it
#   debian-check.sh ARCH    the cross build for ARCH (--host=ARCH
#                           --profiles=cross) with the checks on, as Debian's
#                           cross builds run, and lintian over it; its suite
#                           runs under qemu through the handler that setup
#                           enabled (scripts/debian-architectures.sh), and a
#                           build whose suite did not run fails. Where the
#                           package registry answers 404 for a package the
#                           build needs, it says so in a line "skipped: ..."
#                           and exits 77.
# Each makes the source package afresh from the tree
# (scripts/debian-source.sh), never reusing one an earlier run left, so that
# several run at once. Logs and results: build/sbuild/ARCH/.
set -euo pipefail
cd "$(dirname "$0")/.."
arch="$(dpkg --print-architecture)"
host="$arch"
case $# in
    0) ;;
    1) [[ $1 =~ ^[a-z0-9]+$ ]] && [ "$1" != "$arch" ] || { echo "usage: debian-check.sh [ARCH]" >&2; exit 2; }
       host=$1 ;;
    *) echo "usage: debian-check.sh [ARCH]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "debian-check: run as root: scripts/setup.sh made sbuild's build root and id range for root" >&2
    exit 1
fi
dist="$(. /etc/os-release && echo "$VERSION_CODENAME")"
tarball="$(bash scripts/roots.sh build)"
testbed="$(bash scripts/roots.sh testbed)"
# The roots this build uses: a cross build runs no autopkgtest.
roots=("$tarball")
[ "$host" != "$arch" ] || roots+=("$testbed")
for root in "${roots[@]}"; do
    [ -f "$root" ] || { echo "debian-check: no root at $root: run scripts/setup.sh" >&2; exit 1; }
done
handler=-
if [ "$host" != "$arch" ]; then
    handler="$(bash scripts/debian-architectures.sh | awk -v a="$host" '$1 == a { print $2 }')"
    [ -n "$handler" ] || { echo "debian-check: Debian's builders do not build $dist for $host" >&2; exit 2; }
fi

# A cross build needs the C library of its architecture at the version of the
# root's own (Multi-Arch: same): where the package registry answers 404 for
# it, the build cannot start, and the check says so without trying.
if [ "$host" != "$arch" ]; then
    libc="$(tar -xOf "$tarball" ./var/lib/dpkg/status | awk '/^Package: / { p = $2 == "libc6" } p && /^Version: / { v = $2 } END { print v }')"
    mirror="$(tar -xOf "$tarball" ./etc/apt/sources.list | awk '$1 == "deb" && !m { m = $2 } END { print m }')"
    url="$mirror/pool/main/g/glibc/libc6_${libc//+/%2b}_$host.deb"
    if [ "$(curl -s -o /dev/null -I -w '%{http_code}' "$url")" = 404 ]; then
        echo "skipped: the package registry answers 404 for libc6_${libc}_$host.deb, which the $host build needs ($url)"
        exit 77
    fi
fi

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

out="$PWD/build/sbuild/$host"
rm -rf --one-file-system "$out"
dsc="$(bash scripts/debian-source.sh "$out/source")"
debian_version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
echo "debian-check: made $(basename "$dsc") from the tree"

# Debian 12's lintian knows the Standards-Version up to 4.6.2 and warns of
# the newer one that the package follows; the .changes names the build
# root's release where the changelog says unstable; and where the tree
# publishes the release key, lintian asks for the tarball's signature, which
# only a release has.
lintian_options="--fail-on error,warning --display-level >=warning
    --suppress-tags newer-standards-version,distribution-and-changes-mismatch,orig-tarball-missing-upstream-signature"

# Interrupted, the check ends its sbuild, which removes its roots, and waits;
# the exit trap then removes the temporary folder.
log="$out/morvalen_${debian_version}_$host.build"
sbuild_options=(--arch-all --arch-any --run-autopkgtest)
if [ "$host" = "$arch" ]; then
    # autopkgtest runs in a fresh unshare root of the minimal testbed, its
    # package lists fetched afresh for each test's own dependencies, its
    # output in build/sbuild/ARCH/autopkgtest and its temporary files in this
    # run's folder (Debian 12's sbuild passes it no TMPDIR). Given in a
    # configuration file: Debian 13's sbuild puts its own "-- unshare" before
    # any options of the command line.
    printf '%s\n' "\$autopkgtest_root_args = ['env', 'TMPDIR=$TMPDIR'];" \
        "\$autopkgtest_opts = ['--output-dir', '$out/autopkgtest', '--setup-commands=apt-get update'," \
        "    '--', 'unshare', '--release', '%r', '--arch', '%a', '--tarball', '$testbed'];" "1;" >"$out/sbuild.conf"
    export SBUILD_CONFIG="$out/sbuild.conf"
else
    sbuild_options=(--profiles=cross)
fi
echo "debian-check: sbuild --host=$host ${sbuild_options[*]} $(basename "$dsc")"
status=0
sbuild --chroot-mode=unshare --chroot="$tarball" --dist="$dist" --host="$host" --source \
    --run-lintian --lintian-opts="$lintian_options" --no-run-piuparts --build-dir="$out" "${sbuild_options[@]}" "$dsc" \
    >"$out/sbuild.log" 2>&1 </dev/null &
sbuild=$!
trap 'trap "" INT TERM; kill -TERM "$sbuild" 2>/dev/null; wait "$sbuild"; exit 130' INT
trap 'trap "" INT TERM; kill -TERM "$sbuild" 2>/dev/null; wait "$sbuild"; exit 143' TERM
wait "$sbuild" || status=$?
trap - INT TERM
[ -f "$log" ] || { tail -40 "$out/sbuild.log" >&2; echo "debian-check: sbuild left no log at $log" >&2; exit 1; }
bash scripts/debian-verdict.sh "$host" "$handler" "$status" "$log"
echo "debian-check: passed in $SECONDS s"
