#!/usr/bin/env bash
# Installs what is missing, then runs the workflow of every preset that has
# tests, as `cmake --list-presets=test` lists them: the native suite with its
# static checks and valgrind, with g++ and with clang, the sanitizer builds, a
# bounded fuzz run, the Windows suites under 32-bit and 64-bit Wine (the
# reference build against two runtimes, the runtime-free build against none),
# the ARM64 module's tests under arm64 Wine, which qemu emulates (as root:
# scripts/arm64-wine.sh), a short run of the benchmark script, then the
# packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# The presets fix no job count; this machine's cores are the default.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
mapfile -t presets < <(cmake --list-presets=test | sed -n 's/^  "\(.*\)".*/\1/p')
for preset in "${presets[@]}"; do
    echo "== $preset"
    cmake --workflow --preset "$preset"
done

# The benchmark script runs to its end; its figures are not read here.
echo "== benchmarks, short"
bash scripts/bench.sh --short

echo "== packages"
bash scripts/package.sh
if [ "$(id -u)" -eq 0 ]; then
    bash tests/packaging/check_deb.sh build/deb
else
    echo "skipped: installing the Debian package needs root"
fi
