#!/usr/bin/env bash
# Makes the Debian source package (build/deb/*.dsc, format 3.0 (quilt), from
# an upstream tarball of the tree) and the binary packages (build/deb/*.deb:
# libmorvalen1, libmorvalen-dev, morvalen-tools and their -dbgsym) with
# debhelper from a copy of the sources under build/deb, checks them with lintian, and makes the Windows SDK zips
# (build/windows-x86/package/morvalen-VERSION-win32.zip and
# build/windows-x64/package/morvalen-VERSION-win64.zip, each with the reference
# build and the runtime-free one, and
# build/windows-arm64-runtime-free/package/morvalen-VERSION-arm64.zip, with the
# runtime-free build alone).
set -euo pipefail
cd "$(dirname "$0")/.."
# The same bytes from every build: folder modes that do not follow the
# caller's umask, and every time in the zips the changelog's, in UTC (a
# zip's entries hold local times).
umask 022
export TZ=UTC
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}"

version="$(bash scripts/version.sh)"
debian_version="$(dpkg-parsechangelog -l debian/changelog -S Version)"

# debian/ as a sponsor's review lays it out: wrap-and-sort -ast's layout (one
# item a line, sorted, a short indent, trailing commas), as Debian 13's
# wrap-and-sort writes it. Debian 12's sorts some fields another way, and
# cannot agree with it.
devscripts="$(dpkg-query -W -f '${Version}' devscripts)"
if dpkg --compare-versions "$devscripts" ge 2.25; then
    unsorted="$(wrap-and-sort -ast --dry-run)"
    if [ -n "$unsorted" ]; then
        echo "package: not in wrap-and-sort -ast's layout (run it): $unsorted" >&2
        exit 1
    fi
else
    echo "package: debian/ is not checked against wrap-and-sort -ast: its layout is Debian 13's, and this" \
        "machine's devscripts is $devscripts, older than 2.25"
fi

# dpkg-buildpackage writes beside the source tree, so the tree it builds is
# the source package's copy inside build/.
out=build/deb
next=build/deb.next
bash scripts/debian-source.sh "$next" >/dev/null
# The packages are a function of the source package (every file of git's
# index), the build options and the machine's packages: where all are those
# of the last build that passed, its packages stay. The test command's
# stages keep their verdicts themselves; this is for scripts/release.sh,
# which runs this script once for each cut of the same checkout.
key="$(sha256sum <"$next/morvalen_$debian_version.dsc" | cut -d' ' -f1) ${DEB_BUILD_OPTIONS:-}"
key="$key $(dpkg-query -W | sha256sum | cut -d' ' -f1)"
if [ -f "$out/.passed" ] && [ "$(cat "$out/.passed")" = "$key" ]; then
    rm -rf --one-file-system "$next"
    echo "package: the Debian packages of this source package are made already, in $out"
else
    rm -rf --one-file-system "$out"
    mv "$next" "$out"
    # The binary packages, and the source package again, in one .changes.
    (cd "$out/morvalen-$version" && dpkg-buildpackage -us -uc >../build.log 2>&1) || {
        tail -40 "$out/build.log" >&2
        exit 1
    }
    # Debian 12's lintian knows the Standards-Version up to 4.6.2 and warns of
    # the newer one that the package follows. Where the tree publishes the
    # release key, lintian asks for the tarball's signature beside it, which
    # only a release has (scripts/release.sh makes it).
    # Debian 12's lintian leaves a file in TMPDIR at each run (mldbm-elf-*):
    # it gets a folder of the build's own, removed after it.
    mkdir "$out/lintian-tmp"
    TMPDIR="$PWD/$out/lintian-tmp" lintian --fail-on error,warning --display-level ">=warning" \
        --suppress-tags newer-standards-version,orig-tarball-missing-upstream-signature \
        "$out"/morvalen_"$debian_version"_*.changes
    rm -rf --one-file-system "$out/lintian-tmp"
    echo "$key" >"$out/.passed"
fi

mapfile -t presets < <(cmake --list-presets=package | sed -n 's/^  "\(.*\)".*/\1/p')
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
    cpack --preset "$preset" >/dev/null
done
ls "$out"/*.dsc "$out"/*.deb build/*/package/*.zip
