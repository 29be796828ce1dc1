#!/usr/bin/env bash
# Runs an ARM64 Windows program of a build tree under Debian 12's arm64
# Wine, which qemu emulates through the machine's aarch64 handler, in the
# root that scripts/setup.sh made:
#   arm64-wine-run.sh TREE PROGRAM [ARG...]
#   arm64-wine-run.sh TREE --start PROGRAM [ARG...]
#                      starts the prefix's own server, which stays until
#                      --stop (or five minutes without a program), then
#                      runs PROGRAM in it
#   arm64-wine-run.sh TREE --stop     stops that server
# The prefix is TREE/arm64-wine/prefix, made on first use. Each run sees the
# root through an overlay whose writes stay in memory, with TREE at its own
# path, so that a program and the files it reads have the same names as
# outside (Windows: Z:\ and the path), and with TREE/arm64-wine/tmp as /tmp,
# where a later run finds the server. Its mounts are its own (a private
# mount namespace; a user namespace as well for a user other than root), so
# nothing of it reaches the machine's, and the root stays as it was made.
# The caller's MORVALEN_* variables go into the program's environment;
# nothing else of it does.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: arm64-wine-run.sh TREE [--start|--stop] PROGRAM [ARG...]" >&2
    exit 2
fi
root="$(bash "$(dirname "$0")/roots.sh" arm64-wine)"
if [ ! -d "$root" ]; then
    echo "arm64-wine-run: no arm64 Wine root at $root: run scripts/setup.sh as root" >&2
    exit 1
fi
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
    echo "arm64-wine-run: the machine has no qemu-aarch64 handler: run scripts/setup.sh as root" >&2
    exit 1
fi
tree=$(realpath -- "$1")
shift
own=$tree/arm64-wine
mkdir -p "$own/prefix" "$own/tmp" "$own/home" "$own/view" "$own/upper"
chmod 1777 "$own/tmp"

environment=(PATH=/usr/bin:/bin HOME="$own/home" LANG=C.UTF-8 WINEPREFIX="$own/prefix" WINEARCH=win64
    WINEDEBUG="${MORVALEN_WINEDEBUG:--all}" "WINEDLLOVERRIDES=mscoree,mshtml=")
while IFS= read -r name; do
    environment+=("$name=${!name}")
done < <(compgen -e | grep '^MORVALEN_' || true)

# in_root COMMAND [ARG...]: runs a program of the root in a view of its own.
in_root() {
    local user=()
    [ "$(id -u)" -eq 0 ] || user=(--user --map-root-user)
    unshare "${user[@]}" --mount --propagation private -- /bin/sh -c '
        own=$1 root=$2 tree=$3 here=$4
        shift 4
        view=$own/view
        mount -t tmpfs -o mode=0700 morvalen-arm64-upper "$own/upper" &&
            mkdir "$own/upper/data" "$own/upper/work" &&
            mount -t overlay -o "lowerdir=$root,upperdir=$own/upper/data,workdir=$own/upper/work" \
                morvalen-arm64-view "$view" &&
            mount --bind "$own/tmp" "$view/tmp" &&
            mount --rbind /proc "$view/proc" && mount --rbind /dev "$view/dev" &&
            { mkdir -p "$view$tree" 2>/dev/null || {
                # In a user namespace the root'\''s folders are not ours to
                # write: the tree'\''s top folder is an empty one of our own.
                top=${tree#/} && top=/${top%%/*} &&
                    mount -t tmpfs -o mode=0755 morvalen-arm64-top "$view$top" && mkdir -p "$view$tree"
            }; } && mount --bind "$tree" "$view$tree" || {
            echo "arm64-wine-run: could not make the view of $root" >&2
            exit 125
        }
        exec /usr/sbin/chroot "$view" /bin/sh -c '\''cd "$1" 2>/dev/null || cd /; shift; exec /usr/bin/env -i "$@"'\'' in-view "$here" "$@"
    ' in-root "$own" "$root" "$tree" "$PWD" "${environment[@]}" "$@"
}

server() { in_root /usr/lib/wine/wineserver64 "$@"; }
program() { in_root /usr/lib/wine/wine64 "$@"; }
. "$(dirname "$0")/wine-server.sh"
# A prefix that an interrupted start left half made is made afresh.
fresh_prefix() {
    if [ ! -e "$own/prefix.made" ]; then
        rm -rf --one-file-system "$own/prefix"
        mkdir "$own/prefix"
    fi
}
case "$1" in
--stop)
    stop_server arm64-wine-run "$own/prefix"
    exit 0
    ;;
--start)
    shift
    start_server fresh_prefix
    touch "$own/prefix.made"
    ;;
esac
in_root /usr/lib/wine/wine64 "$@"
