#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree:
#   wine-run.sh ARCH PREFIX PROGRAM [ARG...]
#   wine-run.sh ARCH PREFIX --stop      stops that prefix's Wine server
# ARCH is win32 (32-bit Wine, x86 programs) or win64 (64-bit Wine, x64
# programs). The prefix is made on first use; nothing outside it is touched.
set -euo pipefail
case "${1:-}" in
    win32) wine=wine ;;
    win64) wine=/usr/lib/wine/wine64 ;;
    *) echo "usage: wine-run.sh win32|win64 PREFIX PROGRAM [ARG...]" >&2; exit 2 ;;
esac
export WINEARCH="$1"
export WINEPREFIX="$2"
shift 2
export WINEDEBUG=-all
# No offer to install Mono or Gecko: the hosts are plain console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

if [ "${1:-}" = "--stop" ]; then
    [ -d "$WINEPREFIX" ] || exit 0
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    exit 0
fi
exec "$wine" "$@"
