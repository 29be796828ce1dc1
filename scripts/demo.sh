#!/usr/bin/env bash
# Builds the native module and its demo host, then asks for each PATH's
# last-access time (this README by default).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native --target morvalen-query >/dev/null
if [ $# -eq 0 ]; then
    set -- README.md
fi
exec build/native/bin/morvalen-query "$@"
