#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree:
#   wine-run.sh PREFIX PROGRAM [ARG...]
#   wine-run.sh PREFIX --stop      stops that prefix's Wine server
# The prefix is made on first use; nothing outside it is touched.
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEARCH=win32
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
exec wine "$@"
