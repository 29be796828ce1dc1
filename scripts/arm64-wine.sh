#!/usr/bin/env bash
# Runs ARM64 Windows programs under Debian 12's arm64 Wine, which
# qemu-user-static emulates, in a Debian 12 root made once and kept in
# /var/tmp/morvalen-arm64-wine/ (about 300 MB fetched, 1.1 GB on disk).
# Needs root: it makes the root, mounts inside a mount namespace of its own,
# and registers qemu's aarch64 handler with the kernel where none is.
#
#   arm64-wine.sh start TREE    makes the root if missing; starts a session
#                               for the build tree TREE: its own view of the
#                               root, the prefix TREE/arm64-wine/prefix and
#                               that prefix's server, which stay until stop
#   arm64-wine.sh run TREE PROGRAM [ARG...]
#                               runs a program of TREE under that server
#   arm64-wine.sh stop TREE     ends the session; the handler goes with
#                               the last one (see release_handler)
#   arm64-wine.sh root          makes the root, and nothing else
#
# A session's view holds the root read-only, a /tmp of its own, and TREE at
# its own path, so a program and the files it reads have the same names as
# outside (Windows: Z:\ and the path). The caller's MORVALEN_* variables go
# into the program's environment; nothing else of it does. MORVALEN_MMDEBSTRAP
# names the mmdebstrap to make the root with, where the caller found one.
set -euo pipefail

usage() {
    echo "usage: arm64-wine.sh start|stop TREE | run TREE PROGRAM [ARG...] | root" >&2
    exit 2
}
[ $# -ge 1 ] || usage
if [ "$(id -u)" -ne 0 ]; then
    echo "arm64-wine: run as root: it makes a root, mounts and registers a binary format" >&2
    exit 1
fi

state=/var/tmp/morvalen-arm64-wine
# The root's name changes with what goes into it, so an older one is never
# taken for it.
root=$state/bookworm-wine64-arm64-1
handler_name=qemu-aarch64
# A mark that this script registered the handler, and may remove it.
ours=$state/handler-registered-here
# One file per session, holding the process id of the session's keeper.
sessions=$state/sessions

# /var/tmp is everyone's: the state folder must be root's own, not a link
# or a folder that another user made or can write.
make_state() {
    mkdir -p -m 0700 "$state" 2>/dev/null || true
    if [ -L "$state" ] || [ ! -d "$state" ] || [ "$(stat -c %u "$state")" != 0 ] ||
        [ -n "$(find "$state" -maxdepth 0 -perm /022)" ]; then
        echo "arm64-wine: $state is not a folder of root's own that only root can write; remove it" >&2
        exit 1
    fi
    mkdir -p -m 0700 "$sessions"
}

# A namespace of this script's own makes every mount in it private, so that
# nothing it mounts reaches the machine's. Inside a chroot whose root is no
# mount point, that cannot be asked for: there the mounts are left as they
# are, which keeps ours apart only where none is shared with another
# namespace; where one is, this script refuses.
choose_propagation() {
    if mountpoint -q /; then
        propagation=private
    elif grep -q ' shared:' /proc/self/mountinfo; then
        echo "arm64-wine: in a chroot whose root is no mount point, with mounts shared with another" \
            "namespace: mounts made here could reach it; run from the machine's own root" >&2
        exit 1
    else
        propagation=unchanged
    fi
}

# Making the root, and everything that reads or changes the handler or the
# list of sessions, holds this lock.
lock() {
    exec 9>"$state/lock"
    flock 9
}

# qemu's own registration line from ROOT, with the interpreter named by its
# path on this machine and opened at once (F), so that it runs inside the
# root.
handler_line() {
    local line interpreter
    line=$(grep -v '^#' "$1/usr/lib/binfmt.d/$handler_name.conf" | head -1)
    # :name:type:offset:magic:mask:interpreter:flags
    interpreter=$(printf '%s' "$line" | cut -d: -f7)
    printf '%s' "$line" | awk -F: -v OFS=: -v interpreter="$1$interpreter" \
        '{ $7 = interpreter; if ($8 !~ /F/) $8 = $8 "F"; print }'
}

# What each of this script's mount namespaces does first. The kernel keeps
# a registration only while some mount of binfmt_misc exists, so each
# namespace mounts its own (unless it has the machine's) and registers the
# handler if none is there: the
# handler lasts while a session or the making of the root does, and on a
# machine that has binfmt_misc mounted itself, until release_handler.
# Arguments: the handler line, the mark to leave on registering.
namespace_prelude='
    line=$1 mark=$2
    shift 2
    binfmt=/proc/sys/fs/binfmt_misc
    [ -e $binfmt/register ] || mount -t binfmt_misc binfmt_misc $binfmt || exit 125
    if [ ! -e $binfmt/'$handler_name' ]; then
        if printf "%s\n" "$line" >$binfmt/register 2>/dev/null; then
            touch "$mark"
        elif [ ! -e $binfmt/'$handler_name' ]; then
            echo "arm64-wine: the kernel refused the aarch64 handler" >&2
            exit 125
        fi
    fi
'

# A session's view, made in its keeper's namespace: a tmpfs at VIEW that
# shows ROOT, each folder bound read-only and each link copied, with /proc,
# /dev, a /tmp of its own, and TREE bound at its own path. Each folder on
# the way to TREE that ROOT also has (/root, /var, ...) is shown the same
# way, one level down, so that TREE's mount point can be made in the tmpfs.
# Arguments: ROOT VIEW TREE.
view_script='
    root=$1 view=$2 tree=$3
    shift 3
    # show ENTRY FOLDER: ENTRY of the root in FOLDER of the view.
    show() {
        if [ -L "$1" ]; then
            cp -P "$1" "$2/${1##*/}" || exit 125
        elif [ -d "$1" ]; then
            mkdir "$2/${1##*/}" && mount --bind "$1" "$2/${1##*/}" &&
                mount -o remount,bind,ro "$2/${1##*/}" || exit 125
        elif [ -f "$1" ]; then
            : >"$2/${1##*/}" && mount --bind "$1" "$2/${1##*/}" &&
                mount -o remount,bind,ro "$2/${1##*/}" || exit 125
        fi
    }
    mount -t tmpfs -o mode=0755 morvalen-arm64-view "$view" || exit 125
    rest=${tree#/}
    for entry in "$root"/*; do
        case ${entry##*/} in
            proc | dev | sys | run | tmp | "${rest%%/*}") ;;
            *) show "$entry" "$view" ;;
        esac
    done
    mkdir "$view/proc" "$view/dev" "$view/sys" "$view/run" "$view/tmp" && chmod 1777 "$view/tmp" || exit 125
    case ${rest%%/*} in proc | dev | sys | run | tmp) from=/nonexistent ;; *) from=$root ;; esac
    # The folders on the way to the tree, each with what the root has there.
    target=$view
    while :; do
        name=${rest%%/*}
        from=$from/$name target=$target/$name
        [ -d "$target" ] || mkdir "$target" || exit 125
        [ "$name" != "$rest" ] || break
        rest=${rest#*/}
        if [ -d "$from" ] && [ ! -L "$from" ]; then
            for entry in "$from"/*; do
                [ "${entry##*/}" = "${rest%%/*}" ] || show "$entry" "$target"
            done
        fi
    done
    mount -t proc proc "$view/proc" && mount --rbind /dev "$view/dev" && mount --bind "$tree" "$view$tree" || exit 125
'

# The handler goes when no session is left that uses it, and only if this
# script registered it. Where the machine itself has no binfmt_misc mounted
# (in the mounts of process 1), the kernel drops the handler by itself with
# the last namespace that mounted one, and a handler still there belongs to
# a session that this folder does not list (another root's): it stays.
release_handler() {
    local file pid
    for file in "$sessions"/*; do
        [ -f "$file" ] || continue
        pid=$(cat "$file")
        if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = sleep ]; then
            return 0
        fi
        rm -f "$file"
    done
    if [ -e "$ours" ] && grep -q '^[^ ]* [^ ]* binfmt_misc ' /proc/1/mounts; then
        unshare --mount --propagation "$propagation" -- sh -c \
            'b=/proc/sys/fs/binfmt_misc; { [ -e $b/register ] || mount -t binfmt_misc binfmt_misc $b; } &&
                { [ ! -e "$b/$1" ] || echo -1 >"$b/$1"; }' release "$handler_name"
    fi
    rm -f "$ours"
}

make_root() {
    [ -d "$root" ] && return 0
    local partial=$state/partial-$$
    rm -rf --one-file-system "$partial"
    echo "arm64-wine: making $root (once; about 300 MB to fetch)"
    # The machine's own apt sources, with arm64 beside amd64; qemu first, as
    # wine64:arm64's maintainer scripts run arm64 programs.
    "${MORVALEN_MMDEBSTRAP:-mmdebstrap}" --quiet --mode=root --variant=apt --architectures=amd64,arm64 --include=qemu-user-static \
        bookworm "$partial" >"$state/mmdebstrap.log" 2>&1 || {
        tail -20 "$state/mmdebstrap.log" >&2
        rm -rf --one-file-system "$partial"
        exit 1
    }
    unshare --mount --propagation "$propagation" -- sh -c "$namespace_prelude"'
        mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" &&
            chroot "$1" apt-get update -q &&
            chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
                apt-get install -y -q --no-install-recommends wine64:arm64 &&
            chroot "$1" apt-get clean' make "$(handler_line "$partial")" "$ours" "$partial" \
        >>"$state/mmdebstrap.log" 2>&1 || {
        tail -20 "$state/mmdebstrap.log" >&2
        rm -rf --one-file-system "$partial"
        exit 1
    }
    mv "$partial" "$root"
}

# The command that runs COMMAND [ARG...] in TREE's session, as the array
# `in_session`: in_session_command TREE COMMAND... Entering a mount
# namespace moves a process to that namespace's root, so it takes the
# keeper's root again (which, inside a chroot, is the chroot's).
in_session_command() {
    local tree=$1 session=$1/arm64-wine
    shift
    [ -f "$session/keeper.pid" ] || {
        echo "arm64-wine: no session in $tree: run arm64-wine.sh start first" >&2
        exit 1
    }
    local -a environment=(PATH=/usr/bin:/bin HOME="$session/home" LANG=C.UTF-8 WINEPREFIX="$session/prefix"
        WINEARCH=win64 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
    local name
    while IFS= read -r name; do
        environment+=("$name=${!name}")
    done < <(compgen -e | grep '^MORVALEN_' || true)
    in_session=(nsenter --target "$(cat "$session/keeper.pid")" --mount --root -- chroot "$session/view" /usr/bin/env -i
        "${environment[@]}" "$@")
}

session_file() {
    echo "$sessions/$(printf '%s' "$1" | sha256sum | cut -c1-16)"
}

command=$1
shift
make_state
choose_propagation
case "$command" in
    root)
        [ $# -eq 0 ] || usage
        lock
        make_root
        release_handler
        ;;
    start)
        [ $# -eq 1 ] || usage
        tree=$(realpath "$1")
        session=$tree/arm64-wine
        [ ! -f "$session/keeper.pid" ] || "$0" stop "$tree"
        rm -rf --one-file-system "$session"
        mkdir -p "$session/view" "$session/home"
        lock
        make_root
        # The keeper holds the session's namespace, and with it the view
        # and the handler, until stop ends it. It holds no pipe or lock of
        # the caller's.
        unshare --mount --propagation "$propagation" -- sh -c "$namespace_prelude$view_script"'
            touch "$view/../ready"
            exec sleep infinity' keeper "$(handler_line "$root")" "$ours" "$root" "$session/view" "$tree" \
            </dev/null >"$session/keeper.log" 2>&1 9>&- &
        keeper=$!
        while [ ! -e "$session/ready" ]; do
            kill -0 "$keeper" 2>/dev/null || {
                cat "$session/keeper.log" >&2
                exit 1
            }
            sleep 0.05
        done
        echo "$keeper" >"$session/keeper.pid"
        echo "$keeper" >"$(session_file "$tree")"
        exec 9>&-
        # The first program makes the prefix; its server then ends, and the
        # one that stays starts.
        in_session_command "$tree" /usr/lib/wine/wine64 wineboot --init
        "${in_session[@]}" </dev/null >"$session/wineboot.log" 2>&1 || {
            cat "$session/wineboot.log" >&2
            exit 1
        }
        in_session_command "$tree" /usr/lib/wine/wineserver64 --wait
        "${in_session[@]}"
        in_session_command "$tree" /usr/lib/wine/wineserver64 --persistent
        "${in_session[@]}" </dev/null >"$session/server.log" 2>&1
        # The first program under a server starts Wine's own services,
        # which stay as long as it does: started here, they hold no pipe of
        # a later program's caller.
        in_session_command "$tree" /usr/lib/wine/wine64 wineboot
        "${in_session[@]}" </dev/null >>"$session/wineboot.log" 2>&1
        ;;
    run)
        [ $# -ge 2 ] || usage
        tree=$(realpath "$1")
        shift
        in_session_command "$tree" /usr/lib/wine/wine64 "$@"
        exec "${in_session[@]}"
        ;;
    stop)
        [ $# -eq 1 ] || usage
        tree=$(realpath "$1")
        session=$tree/arm64-wine
        if [ -f "$session/keeper.pid" ]; then
            keeper=$(cat "$session/keeper.pid")
            in_session_command "$tree" /usr/lib/wine/wineserver64 --kill
            "${in_session[@]}" 2>/dev/null || true
            in_session_command "$tree" /usr/lib/wine/wineserver64 --wait
            "${in_session[@]}" 2>/dev/null || true
            kill "$keeper" 2>/dev/null || true
            while kill -0 "$keeper" 2>/dev/null; do sleep 0.05; done
            rm -f "$session/keeper.pid" "$(session_file "$tree")"
        fi
        lock
        release_handler
        ;;
    *) usage ;;
esac
