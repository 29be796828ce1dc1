#!/usr/bin/env bash
# The next release rehearsed, as its users meet it. CLONE is the release
# test's clone, whose version's release lies in FIRST; in it the next patch
# version is cut as HACKING's "Cutting a release" says (the version in
# CMakeLists.txt, debian/changelog's entry by dch, NEWS.md's entry of the
# changelog's date, a commit and its tag, scripts/release.sh), and held to
# NEWS.md's promise against the first:
# - scripts/abi.py finds the first's interface in the second's: the
#   libmorvalen1 packages' libraries, with the DWARF of their -dbgsym
#   packages, and every DLL of each zip;
# - a host built against the first's libmorvalen-dev runs on the second's
#   libmorvalen1, and a host built by MinGW against the first's win32 zip
#   loads the second's runtime-free DLL under Wine: each answers as the
#   table below says for files whose access times `stat -L -c %X` reads
#   back as set;
# - as root, in a copy of autopkgtest's minimal testbed (scripts/setup.sh
#   makes it), apt installs the first's packages, then the second's over
#   them, whose morvalen-query answers; the purge leaves no file that was
#   not there before. Elsewhere that part says in one line why it is
#   skipped.
# Everything it makes is under WORK.
#   next_release.sh CLONE WORK FIRST
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: next_release.sh CLONE WORK FIRST" >&2
    exit 2
fi
tests="$(cd "$(dirname "$0")" && pwd)"
clone=$1
work=$2/next
first=$(realpath "$3")
mkdir "$work"
cd "$clone"
failed=0
fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}

version="$(bash scripts/version.sh)"
next="${version%.*}.$((${version##*.} + 1))"
sed -i "s/^project(morvalen VERSION $version /project(morvalen VERSION $next /" CMakeLists.txt
# The entry is the maintainer's, as debian/control names them: anyone
# else's would be a non-maintainer upload, which lintian fails.
maintainer="$(sed -n 's/^Maintainer: //p' debian/control)"
DEBFULLNAME="${maintainer% <*}" DEBEMAIL="$(sed 's/.*<\(.*\)>/\1/' <<<"$maintainer")" \
    dch --newversion "$next-1" --distribution unstable "The next release, rehearsed." >"$work/dch.log" 2>&1 \
    || { cat "$work/dch.log"; exit 1; }
date="$(date -u -d "$(dpkg-parsechangelog -S Date)" +%F)"
awk -v entry="## $next ($date)" '!done && /^## [0-9]/ { print entry "\n\nThe next release, rehearsed.\n"; done = 1 } { print }' \
    NEWS.md >NEWS.md.next
mv NEWS.md.next NEWS.md
git -c user.name="morvalen release test" -c user.email=release-test@example.invalid \
    commit --quiet --all --no-verify -m "morvalen $next"
git -c user.name="morvalen release test" -c user.email=release-test@example.invalid \
    tag -a "v$next" -m "morvalen $next"
bash scripts/release.sh "v$next" >"$work/release.log" 2>&1 || { tail -20 "$work/release.log"; exit 1; }
second="$clone/build/release/$next"
echo "ok: $next cut from its tag, after $version: $(tail -1 "$work/release.log")"

# The interface: the libraries with their DWARF, and each zip's DLLs.
arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
for release in first second; do
    release_version=$version
    folder=$first
    if [ "$release" = second ]; then release_version=$next folder=$second; fi
    for package in libmorvalen1 libmorvalen1-dbgsym libmorvalen-dev; do
        dpkg-deb -x "$folder/${package}_$release_version-1_$arch.deb" "$work/$release"
    done
    for zip in "$folder"/*.zip; do
        python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/$release/zips"
    done
done
lib="usr/lib/$multiarch/libmorvalen.so.1"
python3 scripts/abi.py elf "$work/first/$lib" "$work/second/$lib" "$work/first/usr/lib/debug" "$work/second/usr/lib/debug" \
    || fail "the libmorvalen1 of $next is not the interface of $version's"
for pair in win32:x86 win64:x64 arm64:arm64; do
    for dll in "$work/first/zips/morvalen-$version-${pair%%:*}"/*/bin/morvalen.dll; do
        flavour="$(basename "$(dirname "$(dirname "$dll")")")"
        python3 scripts/abi.py pe "${pair#*:}" "$dll" "$work/second/zips/morvalen-$next-${pair%%:*}/$flavour/bin/morvalen.dll" \
            || fail "the $flavour morvalen.dll of $next for ${pair#*:} is not the interface of $version's"
    done
done

# Files whose access times are set, and what every build answers for each:
# "STATUS QUOTIENT REMAINDER", worked by hand from the low 32 bits.
mkdir "$work/files"
expected=""
paths=()
while read -r seconds answer; do
    file="$work/files/at-$seconds"
    if [ "$seconds" = missing ]; then
        file="$work/files/missing"
    else
        : >"$file"
        touch -a -d "@$seconds" "$file"
        [ "$(stat -L -c %X "$file")" = "$seconds" ] || fail "stat -L -c %X $file reads $(stat -L -c %X "$file"), not $seconds"
    fi
    paths+=("$file")
    expected+="$answer"$'\n'
done <<'EOF'
1000000000 0 0 1000000000
2147483647 0 1 0
2147483648 0 -1 -1
4102444800 0 0 -192522496
missing -1 0 0
EOF

# The first's -dev, the second's library.
g++ -std=c++98 -o "$work/host" -I "$work/first/usr/include" "$tests/next_host.cpp" \
    -L "$work/first/usr/lib/$multiarch" -lmorvalen
if ! LD_LIBRARY_PATH="$work/second/usr/lib/$multiarch" ldd "$work/host" | grep -qF "$work/second/$lib"; then
    fail "the host does not load the second release's library: $(LD_LIBRARY_PATH="$work/second/usr/lib/$multiarch" ldd "$work/host")"
fi
got="$(LD_LIBRARY_PATH="$work/second/usr/lib/$multiarch" "$work/host" "${paths[@]}")"
if [ "$got"$'\n' = "$expected" ]; then
    echo "ok: a host built against libmorvalen-dev $version gives the same answers on libmorvalen1 $next"
else
    fail "a host built against libmorvalen-dev $version, on libmorvalen1 $next, answered $got; expected $expected"
fi

# The first's win32 zip, the second's runtime-free DLL, under the Wine that
# the clone's x86 tree found, in a prefix of this test's own.
zip="$work/first/zips/morvalen-$version-win32"
mkdir "$work/windows"
i686-w64-mingw32-g++ -static -o "$work/windows/host.exe" -I "$zip/include" "$tests/next_host.cpp" \
    "$zip/runtime-free/lib/libmorvalen.dll.a"
cp "$work/second/zips/morvalen-$next-win32/runtime-free/bin/morvalen.dll" "$work/windows/"
IFS=";" read -r -a run <<<"$(sed -n "s/^MORVALEN_WINE_RUN:INTERNAL=//p" "build/release/checkout-$next/build/windows-x86/CMakeCache.txt")"
windows_paths=()
for path in "${paths[@]}"; do
    windows_paths+=("Z:$(printf '%s' "$path" | tr / '\\')")
done
got="$("${run[@]}" "$work/wineprefix" --start "$work/windows/host.exe" "${windows_paths[@]}" 2>"$work/wine.log" | tr -d '\r')" \
    || fail "host.exe under Wine: $(tail -5 "$work/wine.log")"
"${run[@]}" "$work/wineprefix" --stop >/dev/null 2>&1 || true
if [ "$got"$'\n' = "$expected" ]; then
    echo "ok: a host built against the $version win32 zip gives the same answers with the $next runtime-free DLL under Wine"
else
    fail "a host built against the $version win32 zip, with the $next DLL, answered $got; expected $expected"
fi

# The upgrade in place, and the purge, in a copy of the minimal testbed.
dist="$(. /etc/os-release && echo "$VERSION_CODENAME")"
testbed="$(bash scripts/roots.sh testbed)"
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the upgrade in place needs root, whose minimal testbed scripts/setup.sh makes"
elif [ ! -f "$testbed" ]; then
    echo "skipped: the upgrade in place needs autopkgtest's minimal testbed at $testbed: run scripts/setup.sh"
else
    root="$work/root"
    mkdir "$root"
    tar -xf "$testbed" -C "$root"
    mkdir "$root/debs"
    debs_first=() debs_second=()
    for package in libmorvalen1 libmorvalen-dev morvalen-tools; do
        cp "$first/${package}_$version-1_$arch.deb" "$second/${package}_$next-1_$arch.deb" "$root/debs/"
        debs_first+=("/debs/${package}_$version-1_$arch.deb")
        debs_second+=("/debs/${package}_$next-1_$arch.deb")
    done
    # Every file of the root but apt's and dpkg's records, its logs and the
    # packages given to it.
    files() {
        chroot "$root" find / -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache \
            -o -path /var/log -o -path /debs -o -path /tmp -o -path /proc \) -prune -o -print | LC_ALL=C sort
    }
    in_root() {
        chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
    }
    files >"$work/before"
    if ! in_root apt-get install -y -q --no-install-recommends "${debs_first[@]}" >"$work/apt-first.log" 2>&1; then
        fail "apt did not install $version's packages in the testbed: $(tail -5 "$work/apt-first.log")"
    elif ! in_root apt-get install -y -q --no-install-recommends "${debs_second[@]}" >"$work/apt-second.log" 2>&1; then
        fail "apt did not upgrade to $next's packages in the testbed: $(tail -5 "$work/apt-second.log")"
    else
        upgraded=$failed
        versions="$(in_root dpkg-query -W -f '${Package} ${Version}\n' libmorvalen1 libmorvalen-dev morvalen-tools |
            LC_ALL=C sort | tr '\n' ' ')"
        [ "$versions" = "libmorvalen-dev $next-1 libmorvalen1 $next-1 morvalen-tools $next-1 " ] \
            || fail "after the upgrade the testbed has $versions"
        answer="$(in_root morvalen-query /etc/os-release 2>&1)" || fail "morvalen-query after the upgrade: $answer"
        [[ "$answer" == "/etc/os-release: status 0, quotient "* ]] || fail "morvalen-query after the upgrade: $answer"
        in_root apt-get purge -y -q libmorvalen1 libmorvalen-dev morvalen-tools >"$work/apt-purge.log" 2>&1 \
            || fail "apt could not purge the packages: $(tail -5 "$work/apt-purge.log")"
        files >"$work/after"
        left="$(in_root dpkg-query -W -f '${Package} ${Status}\n' 'libmorvalen*' 'morvalen*' 2>/dev/null || true)"
        [ -z "$left" ] || fail "after the purge dpkg still knows $left"
        if ! diff "$work/before" "$work/after" >"$work/purge.diff"; then
            fail "the purge does not leave the testbed as it found it: $(head -10 "$work/purge.diff")"
        elif [ "$failed" -eq "$upgraded" ]; then
            echo "ok: apt upgrades $version's packages to $next's in place in the minimal testbed, and the purge leaves nothing"
        fi
    fi
    rm -rf --one-file-system "$root"
fi
echo "next release: $failed failed"
[ "$failed" -eq 0 ]
