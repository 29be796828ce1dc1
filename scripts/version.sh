#!/usr/bin/env bash
# The project's version, as project() in CMakeLists.txt gives it: of the tree
# that holds this script as it stands, or of COMMIT of that tree's
# repository. Every script reads the version here.
#   version.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
case $# in
    0) project="$(cat CMakeLists.txt)" ;;
    1) project="$(git show "$1:CMakeLists.txt")" ;;
    *) echo "usage: version.sh [COMMIT]" >&2; exit 2 ;;
esac
version="$(sed -n 's/^project(morvalen VERSION \([0-9.]*\).*/\1/p' <<<"$project")"
[ -n "$version" ] || { echo "version: project() in CMakeLists.txt names no version" >&2; exit 1; }
echo "$version"
