#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the
# native suite with its static checks and valgrind, with g++ and with clang,
# the sanitizer builds, a bounded fuzz run, the Windows suites under 32-bit
# and 64-bit Wine (the reference build against two runtimes, the runtime-free
# build against none), then the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
for preset in native native-clang asan tsan fuzz win32 win64 win32-standalone win64-standalone; do
    echo "== $preset"
    cmake --workflow --preset "$preset"
done

echo "== packages"
bash scripts/package.sh
if [ "$(id -u)" -eq 0 ]; then
    bash tests/packaging/check_deb.sh build/deb
else
    echo "skipped: installing the Debian package needs root"
fi
