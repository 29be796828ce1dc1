#!/usr/bin/env bash
# Installs what a part of the project needs, from Debian's archive:
#   setup.sh demo   what the native demo host needs: a compiler and CMake
#   setup.sh        what building and testing every target needs
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

demo=(cmake ninja-build make g++)
native=("${demo[@]}" g++-multilib clang llvm libgtest-dev googletest libbenchmark-dev pkg-config
        valgrind cppcheck clang-format-19 clang-tidy-19 python3 file dpkg-dev g++-mingw-w64-i686
        g++-mingw-w64-x86-64-posix)
packaging=(build-essential debhelper lintian man-db)
# mount, which the ARM64 runner calls and a minimal Debian 13 root lacks.
windows=(clang-19 lld-19 wine wine64 mmdebstrap mount)
windows_i386=(wine32:i386)

updated=no
update() {
    if [ "$updated" = no ] && [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        updated=yes
    fi
}

# The sanitizer and fuzzer runtime of the release's default clang, which that
# clang only recommends: libclang-rt-N-dev for the clang-N that the package
# clang depends on, as the installed package or else the archive says.
clang_runtime() {
    local depends
    depends=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null) \
        || depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
    if [[ ! $depends =~ (^|[ ,])clang-([0-9]+) ]]; then
        update
        depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
    fi
    if [[ ! $depends =~ (^|[ ,])clang-([0-9]+) ]]; then
        echo "setup: apt names no clang-N that the package clang depends on" >&2
        exit 1
    fi
    echo "libclang-rt-${BASH_REMATCH[2]}-dev"
}

case "${1:-all}" in
    demo) wanted=("${demo[@]}") ;;
    all)
        native+=("$(clang_runtime)")
        wanted=("${native[@]}" "${packaging[@]}" "${windows[@]}" "${windows_i386[@]}") ;;
    *) echo "usage: setup.sh [demo|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: as root, run: bash $(realpath "$0") ${1:-all}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
update
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
