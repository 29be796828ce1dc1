#!/usr/bin/env bash
# Installs what building and testing every target needs, from Debian's archive.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

native=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev
        pkg-config valgrind cppcheck clang-format clang-tidy python3 file dpkg-dev)
windows=(lld-19 llvm g++-mingw-w64-i686 wine)
windows_i386=(wine32:i386)

missing=()
for p in "${native[@]}" "${windows[@]}" "${windows_i386[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
