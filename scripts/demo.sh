#!/usr/bin/env bash
# Installs what the native demo needs (as root), builds the module and its
# demo host, then asks for each PATH's last-access time (this README by
# default). PATHs are taken from where the script is run.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)

bash "$project/scripts/setup.sh" demo
(cd "$project" && cmake --workflow --preset demo) >/dev/null
if [ $# -eq 0 ]; then
    cd "$project"
    set -- README.md
fi
exec "$project/build/demo/bin/morvalen-query" "$@"
