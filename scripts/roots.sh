#!/usr/bin/env bash
# Where the roots that scripts/setup.sh makes lie, for this machine's release
# and architecture: every script and test takes their paths from here.
#   roots.sh build      sbuild's build root (nothing but build-essential)
#   roots.sh testbed    autopkgtest's minimal testbed (minbase)
#   roots.sh arm64-wine Debian 12's arm64 Wine, which qemu runs
#   roots.sh            each, one line "NAME PATH"
# A root's name changes with what goes into it (the -2), so that an older one
# is never taken for it.
set -euo pipefail
dist="$(. /etc/os-release && echo "$VERSION_CODENAME")"
arch="$(dpkg --print-architecture)"
declare -A roots=(
    [build]="/root/.cache/sbuild/$dist-$arch-2.tar"
    [testbed]="/root/.cache/sbuild/$dist-$arch-minbase-2.tar"
    [arm64-wine]=/var/tmp/morvalen-arm64-wine/bookworm-wine64-arm64-2
)
case $# in
    0) for name in build testbed arm64-wine; do echo "$name ${roots[$name]}"; done ;;
    1) [ -n "${roots[$1]+set}" ] || { echo "usage: roots.sh [build|testbed|arm64-wine]" >&2; exit 2; }
       echo "${roots[$1]}" ;;
    *) echo "usage: roots.sh [build|testbed|arm64-wine]" >&2; exit 2 ;;
esac
