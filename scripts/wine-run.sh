#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree:
#   wine-run.sh WINEARCH WINE WINESERVER PREFIX PROGRAM [ARG...]
#   wine-run.sh WINEARCH WINE WINESERVER PREFIX --start PROGRAM [ARG...]
#                      starts that prefix's own server, which stays until
#                      --stop (or five minutes without a program), then
#                      runs PROGRAM in it
#   wine-run.sh WINEARCH WINE WINESERVER PREFIX --stop     stops that prefix's Wine server
#                      and removes the folder it kept in /tmp
# WINEARCH is win32 (32-bit Wine, x86 programs) or win64 (64-bit Wine, x64
# programs); WINE and WINESERVER are that Wine's loader and server, as the
# build found them (build/PRESET/CMakeCache.txt: MORVALEN_WINE_RUN). The
# prefix is made on first use; outside it, only the server's folder in /tmp,
# which --stop removes.
# How the server is started and stopped: wine-server.sh.
set -euo pipefail
if [ $# -lt 5 ] || [[ "$1" != win32 && "$1" != win64 ]]; then
    echo "usage: wine-run.sh win32|win64 WINE WINESERVER PREFIX PROGRAM [ARG...]" >&2
    exit 2
fi
export WINEARCH="$1"
wine="$2"
wineserver="$3"
# Wine takes only an absolute prefix; a reader names it from where they stand.
WINEPREFIX=$(realpath -m -- "$4")
export WINEPREFIX
shift 4
export WINEDEBUG="${MORVALEN_WINEDEBUG:--all}"
# No offer to install Mono or Gecko: the hosts are plain console programs;
# no menu entries or file types in the user's home either.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
# Wine maps a program's ANSI names to the Unix file names through the
# locale's character set: in the C or POSIX locale it has none for the
# high bytes, and a name with them is not found. The suites' names are the
# same under any locale of the caller's.
export LC_ALL=C.UTF-8
# Debian 13's Wine 10 crashes making a prefix whenever TMPDIR is set
# (free(): invalid pointer, or SIGSEGV); Wine keeps its own files in the
# prefix and /tmp/.wine-UID either way.
unset TMPDIR

# Debian's Wine has no preloader, which would reserve the addresses Wine
# needs before Linux places anything there. With address randomisation a
# library or stack now and then lands on one, and a 64-bit program fails
# before it starts (2 in 16000 starts: `err:virtual:virtual_alloc_first_teb
# wine: failed to map the shared user data: c0000018`, exit 1; none in 8000
# without randomisation). Without it the layout is the same at every start,
# the one that works. 32-bit Wine showed no such failure, and runs as it is.
no_randomisation=()
if [ "$WINEARCH" = win64 ]; then
    no_randomisation=(setarch "$(uname -m)" -R)
fi

server() { "$wineserver" "$@"; }
program() { "${no_randomisation[@]}" "$wine" "$@"; }
. "$(dirname "$0")/wine-server.sh"
case "$1" in
--stop)
    [ -d "$WINEPREFIX" ] || exit 0
    stop_server wine-run "$WINEPREFIX"
    # The server keeps its socket in a folder of /tmp that the prefix's
    # wineserver file names, and leaves it when it ends; the next server of
    # the prefix makes it again.
    server_dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
    if [[ "$server_dir" =~ ^wine-[A-Za-z0-9]+$ ]] && [ -d "/tmp/$server_dir" ] && [ ! -L "/tmp/$server_dir" ] \
            && [ -O "/tmp/$server_dir" ]; then
        rm -rf --one-file-system "/tmp/$server_dir"
    fi
    exit 0
    ;;
--start)
    shift
    mkdir -p "$WINEPREFIX"
    start_server
    ;;
esac
exec "${no_randomisation[@]}" "$wine" "$@"
