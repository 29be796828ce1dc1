#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree:
#   wine-run.sh WINEARCH WINE WINESERVER PREFIX PROGRAM [ARG...]
#   wine-run.sh WINEARCH WINE WINESERVER PREFIX --stop     stops that prefix's Wine server
# WINEARCH is win32 (32-bit Wine, x86 programs) or win64 (64-bit Wine, x64
# programs); WINE and WINESERVER are that Wine's loader and server, as the
# build found them (build/PRESET/CMakeCache.txt: MORVALEN_WINE_RUN). The
# prefix is made on first use; nothing outside it is touched.
set -euo pipefail
if [ $# -lt 5 ] || [[ "$1" != win32 && "$1" != win64 ]]; then
    echo "usage: wine-run.sh win32|win64 WINE WINESERVER PREFIX PROGRAM [ARG...]" >&2
    exit 2
fi
export WINEARCH="$1"
wine="$2"
wineserver="$3"
export WINEPREFIX="$4"
shift 4
export WINEDEBUG=-all
# No offer to install Mono or Gecko: the hosts are plain console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

if [ "$1" = "--stop" ]; then
    [ -d "$WINEPREFIX" ] || exit 0
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    exit 0
fi
exec "$wine" "$@"
