#!/usr/bin/env bash
# The architectures that Debian's builders build this machine's release for,
# besides the machine's own, each with the qemu handler that runs its
# programs here: one line "ARCH HANDLER" each, HANDLER "-" where the machine
# runs them itself (i386 on amd64).
#   debian-architectures.sh
# The list is the release's own, its Release file's Architectures field
# (less "all") as apt last fetched it: Debian 12 has mips64el and mipsel,
# Debian 13 riscv64 in their place.
set -euo pipefail
if [ $# -ne 0 ]; then
    echo "usage: debian-architectures.sh" >&2
    exit 2
fi
dist="$(. /etc/os-release && echo "$VERSION_CODENAME")"
machine="$(dpkg --print-architecture)"
release=""
for file in /var/lib/apt/lists/*_dists_"${dist}"_InRelease /var/lib/apt/lists/*_dists_"${dist}"_Release; do
    [ -f "$file" ] && { release="$file"; break; }
done
if [ -z "$release" ]; then
    echo "debian-architectures: apt has fetched no Release file of $dist: run apt-get update (scripts/setup.sh does)" >&2
    exit 1
fi
architectures="$(sed -n 's/^Architectures: //p' "$release" | head -1)"
[ -n "$architectures" ] || { echo "debian-architectures: $release names no architectures" >&2; exit 1; }
for arch in $architectures; do
    [ "$arch" != all ] && [ "$arch" != "$machine" ] || continue
    case "$machine:$arch" in
        amd64:i386) handler=- ;;
        *:amd64) handler=x86_64 ;;
        *:arm64) handler=aarch64 ;;
        *:armel | *:armhf) handler=arm ;;
        *:ppc64el) handler=ppc64le ;;
        *:i386 | *:mips64el | *:mipsel | *:s390x | *:riscv64 | *:loong64) handler=$arch ;;
        *) echo "debian-architectures: no qemu handler known for $arch" >&2; exit 1 ;;
    esac
    echo "$arch $handler"
done
