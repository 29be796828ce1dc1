#!/usr/bin/env bash
# Installs the Debian package on this machine, checks what dpkg says it
# holds, builds a host with the flags pkg-config gives for it, runs that
# host, and removes the package again. Needs root.
#   check_deb.sh FILE.deb
set -euo pipefail
deb="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"

# A morvalen package that someone else installed is theirs: it is neither
# replaced nor removed.
present="$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' 'morvalen*' 'libmorvalen*' 2>/dev/null |
           awk '$2 == "installed" { print $1 }')"
if [ -n "$present" ]; then
    echo "check_deb: refusing: $present is installed already, and this check removes what it installs" >&2
    exit 1
fi

work="$(mktemp -d)"
installed=""
trap '[ -z "$installed" ] || apt-get purge -y -qq $installed >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

export DEBIAN_FRONTEND=noninteractive
installed=morvalen
apt-get install -y -qq "$deb" >/dev/null

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
expected="/usr/include/morvalen.h
/usr/lib/$multiarch/cmake/morvalen/morvalenConfig.cmake
/usr/lib/$multiarch/cmake/morvalen/morvalenConfigVersion.cmake
/usr/lib/$multiarch/cmake/morvalen/morvalenTargets-release.cmake
/usr/lib/$multiarch/cmake/morvalen/morvalenTargets.cmake
/usr/lib/$multiarch/libmorvalen.so
/usr/lib/$multiarch/libmorvalen.so.1
/usr/lib/$multiarch/libmorvalen.so.1.0.0
/usr/lib/$multiarch/pkgconfig/morvalen.pc"
listed="$(dpkg -L morvalen | while read -r path; do [ -d "$path" ] || echo "$path"; done | sort)"
if [ "$listed" != "$expected" ]; then
    echo "FAIL: dpkg -L morvalen lists"
    echo "$listed"
    echo "expected"
    echo "$expected"
    exit 1
fi

# Built against the system's copy, found where hosts look for it.
g++ -std=c++11 "$here/../downstream/host.cpp" $(pkg-config --cflags --libs morvalen) -o "$work/host"
"$work/host"
cmake -S "$here/../downstream/find_package" -B "$work/find_package" >/dev/null
cmake --build "$work/find_package" >/dev/null
"$work/find_package/downstream_host"
echo "packaging: 3 passed, 0 failed"
