#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
for preset in native asan tsan win32; do
    echo "== $preset"
    cmake --workflow --preset "$preset"
done
