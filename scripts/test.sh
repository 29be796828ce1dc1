#!/usr/bin/env bash
# Installs what is missing, then runs the workflow of every preset that has
# tests, as `cmake --list-presets=test` lists them: the native suite with its
# static checks and valgrind, with g++ and with clang, the sanitizer builds, a
# bounded fuzz run, the Windows suites under 32-bit and 64-bit Wine (the
# reference build against two runtimes, the runtime-free build against none),
# the ARM64 module's tests under arm64 Wine, which qemu emulates (as root:
# scripts/arm64-wine.sh), a short run of the benchmark script, then the
# packages, and as root Debian's clean builds of them (scripts/debian-check.sh).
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
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the Debian package, and Debian's clean builds, need root"
    exit 0
fi
bash tests/packaging/check_deb.sh build/deb
echo "== Debian's clean builds"
if unshare --user --map-root-user true 2>/dev/null; then
    bash tests/packaging/debian_check_faults.sh build/deb
    bash scripts/debian-check.sh
else
    echo "skipped: sbuild and autopkgtest in unshare mode need a user namespace, which this system does not give here (in a chroot, none)"
fi
