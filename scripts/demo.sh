#!/usr/bin/env bash
# Installs what the native demo needs (as root), builds the module and its
# demo host, then asks for each PATH's last-access time (this README by
# default). PATHs are taken from where the script is run.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)

bash "$project/scripts/setup.sh" demo
# One demo tree for every run in the checkout: a run builds it while
# holding the tree's lock, so that two at once (two test stages, a reader's
# two terminals) never build into it together, and the second finds it
# built.
mkdir -p "$project/build"
exec 8>"$project/build/demo.lock"
flock 8
(cd "$project" && cmake --workflow --preset demo) >/dev/null
flock -u 8
exec 8>&-
if [ $# -eq 0 ]; then
    cd "$project"
    set -- README.md
fi
exec "$project/build/demo/bin/morvalen-query" "$@"
