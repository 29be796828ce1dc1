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
# caller's umask, and every time in the zips the changelog's.
umask 022
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}"

version="$(sed -n 's/^project(morvalen VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
debian_version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
if [ "${debian_version%-*}" != "$version" ]; then
    echo "package: debian/changelog says $debian_version, the project is $version" >&2
    exit 1
fi

# dpkg-buildpackage writes beside the source tree, so the tree it builds is
# a copy inside build/. The upstream tarball is the tree without debian/,
# with the same bytes from every build: names sorted, owner root, every time
# the changelog's.
out=build/deb
rm -rf --one-file-system "$out"
mkdir -p "$out/morvalen-$version"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z | xargs -0 cp --parents -t "$out/morvalen-$version"
else
    tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$out/morvalen-$version"
fi
tar -C "$out" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --exclude="morvalen-$version/debian" -cf - "morvalen-$version" | gzip -n -9 >"$out/morvalen_$version.orig.tar.gz"
# The source package (.dsc, the Debian tarball) and the binary packages.
(cd "$out/morvalen-$version" && dpkg-buildpackage -us -uc >../build.log 2>&1) || {
    tail -40 "$out/build.log" >&2
    exit 1
}
lintian --fail-on error,warning --display-level ">=warning" "$out"/morvalen_"$debian_version"_*.changes

mapfile -t presets < <(cmake --list-presets=package | sed -n 's/^  "\(.*\)".*/\1/p')
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
    cpack --preset "$preset" >/dev/null
done
ls "$out"/*.dsc "$out"/*.deb build/*/package/*.zip
