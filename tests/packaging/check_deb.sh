#!/usr/bin/env bash
# Installs the Debian packages built in DIR on this machine, checks what
# dpkg says they hold, builds hosts against /usr with pkg-config and with
# find_package, runs the installed morvalen-query, renders its manual page,
# and removes exactly what it installed. Needs root.
#   check_deb.sh DIR
set -euo pipefail
dir="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
packages=(libmorvalen1 libmorvalen-dev morvalen-tools)

# Another tree's check installs the same packages: the checks take turns on
# a lock of their own beside the Debian builds' one, which they need not
# wait for.
lock=/var/tmp/morvalen-debian
mkdir -m 0755 "$lock" 2>/dev/null || true
if [ -L "$lock" ] || [ ! -d "$lock" ] || [ "$(stat -c %u "$lock")" -ne 0 ]; then
    echo "check_deb: $lock is not root's own folder" >&2
    exit 1
fi
exec 8>>"$lock/installed.lock"
if ! flock -n 8; then
    echo "check_deb: another tree's check holds $lock/installed.lock; waiting for it"
    flock 8
fi

# A morvalen package that someone else installed is theirs: it is neither
# replaced nor removed.
present="$({ dpkg-query -W -f='${Package} ${db:Status-Status}\n' 'morvalen*' 'libmorvalen*' 2>/dev/null || true; } |
           awk '$2 == "installed" { print $1 }' | tr '\n' ' ')"
if [ -n "$present" ]; then
    echo "check_deb: refusing: ${present}is installed already, and this check removes what it installs" >&2
    exit 1
fi

work="$(mktemp -d)"
installed=""
trap '[ -z "$installed" ] || apt-get purge -y -qq $installed >/dev/null 2>&1 || true; rm -rf --one-file-system "$work"' EXIT
# Ended by a signal, the shell runs its exit trap only through these.
trap 'exit 130' INT
trap 'exit 143' TERM

export DEBIAN_FRONTEND=noninteractive
installed="${packages[*]}"
apt-get install -y -qq "$dir"/libmorvalen-dev_*.deb "$dir"/morvalen-tools_*.deb "$dir"/libmorvalen1_*.deb >/dev/null

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
failures=0
expect_files() {
    local package="$1" expected="$2" listed
    listed="$(dpkg -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done | sort)"
    if [ "$listed" != "$expected" ]; then
        echo "FAIL: dpkg -L $package lists"; echo "$listed"; echo "expected"; echo "$expected"
        failures=$((failures + 1))
    fi
}
expect_files libmorvalen1 "/usr/lib/$multiarch/libmorvalen.so.1
/usr/lib/$multiarch/libmorvalen.so.1.0.0
/usr/share/doc/libmorvalen1/changelog.Debian.gz
/usr/share/doc/libmorvalen1/copyright
/usr/share/lintian/overrides/libmorvalen1"
expect_files libmorvalen-dev "/usr/include/morvalen.h
/usr/lib/$multiarch/cmake/morvalen/morvalenConfig.cmake
/usr/lib/$multiarch/cmake/morvalen/morvalenConfigVersion.cmake
/usr/lib/$multiarch/cmake/morvalen/morvalenTargets-none.cmake
/usr/lib/$multiarch/cmake/morvalen/morvalenTargets.cmake
/usr/lib/$multiarch/libmorvalen.so
/usr/lib/$multiarch/pkgconfig/morvalen.pc
/usr/share/doc/libmorvalen-dev/README.md.gz
/usr/share/doc/libmorvalen-dev/changelog.Debian.gz
/usr/share/doc/libmorvalen-dev/copyright
/usr/share/doc/libmorvalen-dev/examples/python/morvalen_ctypes.py
/usr/share/lintian/overrides/libmorvalen-dev"
expect_files morvalen-tools "/usr/bin/morvalen-query
/usr/share/doc/morvalen-tools/changelog.Debian.gz
/usr/share/doc/morvalen-tools/copyright
/usr/share/lintian/overrides/morvalen-tools
/usr/share/man/man1/morvalen-query.1.gz"

# Under /usr the flags name no system directory, which pkg-config would
# otherwise pass on.
flags="$(echo $(pkg-config --cflags --libs morvalen))"
if [ "$flags" != "-lmorvalen" ]; then
    echo "check_deb: pkg-config gives '$flags', expected '-lmorvalen'" >&2
    exit 1
fi
# Built against the system's copy, found where hosts look for it.
g++ -std=c++11 "$here/../downstream/host.cpp" $(pkg-config --cflags --libs morvalen) -o "$work/host"
"$work/host"
cmake -S "$here/../downstream/find_package" -B "$work/find_package" >/dev/null
cmake --build "$work/find_package" >/dev/null
"$work/find_package/downstream_host"

# The installed tool finds the installed library.
touch "$work/accessed"
output="$(morvalen-query "$work/accessed")"
echo "$output"
[[ "$output" == *"status 0, quotient"* ]] || { echo "FAIL: morvalen-query"; failures=$((failures + 1)); }
rendered="$(man -l /usr/share/man/man1/morvalen-query.1.gz 2>&1 | col -b)"
[[ "$rendered" == *"EXIT STATUS"* && "$rendered" == *"--module FILE"* ]] ||
    { echo "FAIL: the manual page does not render"; failures=$((failures + 1)); }

echo "packaging: $((6 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
