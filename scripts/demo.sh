#!/usr/bin/env bash
# Installs what the native demo needs (as root), builds the module and its
# demo host, then asks for each PATH's last-access time (this README by
# default).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh demo
cmake --workflow --preset demo >/dev/null
if [ $# -eq 0 ]; then
    set -- README.md
fi
exec build/demo/bin/morvalen-query "$@"
