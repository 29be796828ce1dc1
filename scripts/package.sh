#!/usr/bin/env bash
# Makes the Debian package (build/package/package/*.deb) and the Windows SDK
# zip (build/win32/package/morvalen-VERSION-win32.zip).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset package >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 >/dev/null
cpack --preset win32 >/dev/null
ls build/package/package/*.deb build/win32/package/*.zip
