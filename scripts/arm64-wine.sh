#!/usr/bin/env bash
# shellcheck disable=SC2016 # the scripts in single quotes expand in their own shell
# Runs ARM64 Windows programs under Debian 12's arm64 Wine, which
# qemu-user-static emulates, in a Debian 12 root made once and kept in
# /var/tmp/morvalen-arm64-wine/ (about 300 MB fetched, 1.1 GB on disk).
# Runs as root.
#
#   arm64-wine.sh start TREE    makes the root if missing; starts a session
#                               for the build tree TREE, with the prefix
#                               TREE/arm64-wine/prefix and its server
#   arm64-wine.sh run TREE PROGRAM [ARG...]
#                               runs a program of TREE in that session
#   arm64-wine.sh stop TREE     ends the session
#   arm64-wine.sh root          makes the root, and nothing else; prints
#                               its path
#
# A session is a PID namespace and a mount namespace (unshare) in which the
# root is seen through an overlay whose writes stay in memory, with a /tmp
# of its own and TREE at its own path, so that a program and the files it
# reads have the same names as outside (Windows: Z:\ and the path). Every
# process of the session dies with it, and none of its mounts reaches the
# machine's. It ends with stop, or as soon as the process that started it
# (ctest, or the shell) has ended.
#
# qemu's aarch64 handler is registered in the session's own user namespace
# where the kernel gives it a binfmt_misc (Linux 6.7 and later), else with
# the machine's under a name of the session's own (HACKING.md: what this
# leaves on the machine). MORVALEN_ARM64_WINE_HANDLER=machine takes the
# second path on any kernel, =namespace refuses it (default: auto).
#
# The caller's MORVALEN_* variables go into the program's environment;
# nothing else of it does. MORVALEN_MMDEBSTRAP names the mmdebstrap to make
# the root with; MORVALEN_ARM64_WINE_STATE, the folder in place of
# /var/tmp/morvalen-arm64-wine.
set -euo pipefail

usage() {
    echo "usage: arm64-wine.sh start|stop TREE | run TREE PROGRAM [ARG...] | root" >&2
    exit 2
}
fail() {
    echo "arm64-wine: $*" >&2
    exit 1
}
[ $# -ge 1 ] || usage
[ "$(id -u)" -eq 0 ] || fail "run as root: it makes a root, namespaces and a binary format"

state=${MORVALEN_ARM64_WINE_STATE:-/var/tmp/morvalen-arm64-wine}
# The root's name changes with what goes into it, so an older one is never
# taken for it.
root=$state/bookworm-wine64-arm64-1
binfmt=/proc/sys/fs/binfmt_misc

# A process as PID:START, START being when it started (clock ticks since
# boot), which a later process of the same id does not share; empty if the
# process has ended.
identity() {
    local pid=$1 stat
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    # shellcheck disable=SC2086 # the fields that follow the name
    set -- $stat
    [ "$1" = Z ] || echo "$pid:${20}"
}
alive() {
    [ -n "$1" ] && [ "$(identity "${1%%:*}")" = "$1" ]
}

# /var/tmp is everyone's: the state folder must be root's own, not a link
# or a folder that another user made or can write.
make_state() {
    mkdir -p -m 0700 "$state" 2>/dev/null || true
    if [ -L "$state" ] || [ ! -d "$state" ] || [ "$(stat -c %u "$state")" != 0 ] ||
        [ -n "$(find "$state" -maxdepth 0 -perm /022)" ]; then
        fail "$state is not a folder of root's own that only root can write; remove it"
    fi
    # What an earlier form of this script kept here.
    rm -rf --one-file-system "$state/sessions" "$state/handler-registered-here"
}

# unshare makes every mount of its namespace private, so that nothing
# mounted there reaches the machine's. Inside a chroot whose root is no
# mount point, that cannot be asked for: there the mounts are left as they
# are, which keeps ours apart only where none is shared with another
# namespace; where one is, this script refuses.
choose_propagation() {
    if mountpoint -q /; then
        propagation=private
    elif grep -q ' shared:' /proc/self/mountinfo; then
        fail "in a chroot whose root is no mount point, with mounts shared with another" \
            "namespace: mounts made here could reach it; run from the machine's own root"
    else
        propagation=unchanged
    fi
}

# Where the handler is registered: namespace, where a user namespace can be
# made and mounts a binfmt_misc of its own, else machine.
choose_handler() {
    handler=${MORVALEN_ARM64_WINE_HANDLER:-auto}
    case $handler in
        auto | namespace)
            if unshare --user --map-root-user --mount -- mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null; then
                handler=namespace
            elif [ "$handler" = namespace ]; then
                fail "no user namespace here has a binfmt_misc of its own (Linux 6.7 and later give one," \
                    "outside a chroot); MORVALEN_ARM64_WINE_HANDLER=auto registers with the machine's"
            else
                handler=machine
                echo "arm64-wine: no user namespace here has a binfmt_misc of its own (Linux 6.7 and later give" \
                    "one, outside a chroot): the aarch64 handler goes in the machine's, under this session's name" >&2
            fi
            ;;
        machine) ;;
        *) fail "MORVALEN_ARM64_WINE_HANDLER must be auto, namespace or machine, not '$handler'" ;;
    esac
}

# A shell script run in a private mount namespace that holds the machine's
# binfmt_misc at $b (mounted there if the machine has none mounted, in which
# case it shows only what live namespaces hold): machine_binfmt SCRIPT [ARG...]
machine_binfmt() {
    unshare --mount --propagation "$propagation" -- sh -c '
        b=$1
        shift
        [ -e "$b/register" ] || mount -t binfmt_misc binfmt_misc "$b" || exit 1
        '"$1" machine-binfmt "$binfmt" "${@:2}"
}

# The names of this script's handlers in the machine's binfmt_misc hold
# this PID namespace and the PID:START of the process they belong to.
pid_namespace=$(stat -L -c %i /proc/self/ns/pid)
entry_name() {
    echo "morvalen-aarch64-$pid_namespace-${1/:/-}"
}
remove_entry() {
    machine_binfmt '[ ! -e "$b/$1" ] || echo -1 >"$b/$1"' "$1" ||
        fail "could not remove the handler $1 from the machine's binfmt_misc"
}
# Removes the machine's handlers of this script whose process has ended.
reap_entries() {
    local name rest
    while IFS= read -r name; do
        rest=${name#morvalen-aarch64-"$pid_namespace"-}
        if [ "$rest" != "$name" ] && ! alive "${rest/-/:}"; then
            echo "arm64-wine: removing $name, left by a session that was killed" >&2
            remove_entry "$name"
        fi
    done < <(machine_binfmt 'ls "$b"')
}

# qemu's own registration line from ROOT's qemu-aarch64.conf under the name
# NAME, its interpreter named by its path on this machine and opened at once
# (F), so that it runs inside the root. A shell command over $1 (ROOT) and
# $2 (NAME), since mmdebstrap's hook runs it too.
handler_line='sed -n "/^:/{s|^:[^:]*:|:$2:|; s|:/|:$1/|; /:[A-Z]*F[A-Z]*\$/!s|\$|F|; p; q;}" "$1/usr/lib/binfmt.d/qemu-aarch64.conf"'
line_for() {
    sh -c "$handler_line" handler-line "$@"
}

# Making the root, and everything that reads or changes it, holds this lock.
lock() {
    exec 9>"$state/lock"
    flock 9
}

# The root holds what dpkg says it installed: a file removed or changed
# since is named, with the root to remove.
check_root() {
    local problems
    problems=$(dpkg --root="$root" --verify 2>&1 | head -3)
    [ -z "$problems" ] || fail "the root $root is damaged (dpkg --verify: $problems);" \
        "remove it (rm -rf --one-file-system $root) and run again to make it anew"
}

# mmdebstrap makes the root in a mount and PID namespace of its own, so that
# its mounts and processes end with it, however it ends; the handler that
# wine64:arm64's maintainer scripts need is registered in its hook, under a
# name of its own. Partial roots that a killed run left are removed first:
# under the lock, no other run is making one.
maker=
make_root() {
    [ ! -d "$root" ] || return 0
    local old
    for old in "$state"/partial-*; do
        [ ! -e "$old" ] || rm -rf --one-file-system "$old"
    done
    local pid=$BASHPID
    partial=$state/partial-$pid
    make_entry=$(entry_name "$(identity "$pid")")
    echo "arm64-wine: making $root (once; about 300 MB to fetch)"
    MORVALEN_ARM64_ENTRY=$make_entry setpriv --pdeathsig KILL -- \
        unshare --mount --pid --fork --kill-child --propagation "$propagation" -- \
        "${MORVALEN_MMDEBSTRAP:-mmdebstrap}" --quiet --mode=root --variant=apt --architectures=amd64,arm64 \
        --include=qemu-user-static \
        --customize-hook='set -- "$1" "$MORVALEN_ARM64_ENTRY"; line=$('"$handler_line"') && b='$binfmt' &&
            { [ -e $b/register ] || mount -t binfmt_misc binfmt_misc $b; } && printf "%s\n" "$line" >$b/register' \
        --customize-hook='chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends wine64:arm64' \
        --customize-hook='b='$binfmt'/$MORVALEN_ARM64_ENTRY; [ ! -e $b ] || echo -1 >$b' \
        bookworm "$partial" </dev/null >"$state/mmdebstrap.log" 2>&1 &
    maker=$!
    if ! wait "$maker"; then
        maker=
        tail -20 "$state/mmdebstrap.log" >&2
        end_make
        exit 1
    fi
    maker=
    mv "$partial" "$root"
    partial=
}
# What an unfinished make_root leaves is removed.
end_make() {
    if [ -n "$maker" ]; then
        kill -KILL "$maker" 2>/dev/null || true
        wait "$maker" 2>/dev/null || true
        maker=
    fi
    if [ -n "${partial:-}" ]; then
        rm -rf --one-file-system "$partial"
        remove_entry "$make_entry"
        partial=
    fi
}

# A session's first process, in its namespaces: registers the handler, makes
# the view and holds it. Arguments: HANDLER LINE ROOT SESSION TREE.
session_script='
    handler=$1 line=$2 root=$3 session=$4 tree=$5
    b=/proc/sys/fs/binfmt_misc view=$session/view
    if [ "$handler" = namespace ] || [ ! -e $b/register ]; then
        mount -t binfmt_misc binfmt_misc $b || exit 125
    fi
    printf "%s\n" "$line" >$b/register || {
        echo "arm64-wine: the kernel refused the aarch64 handler" >&2
        exit 125
    }
    mount -t tmpfs -o mode=0700 morvalen-arm64-upper "$session/upper" &&
        mkdir "$session/upper/data" "$session/upper/work" &&
        mount -t overlay -o "lowerdir=$root,upperdir=$session/upper/data,workdir=$session/upper/work" \
            morvalen-arm64-view "$view" &&
        mount -t tmpfs -o mode=1777 morvalen-arm64-tmp "$view/tmp" &&
        mount -t proc proc "$view/proc" && mount --rbind /dev "$view/dev" &&
        mkdir -p "$view$tree" && mount --bind "$tree" "$view$tree" || exit 125
    : >"$session/ready"
    exec sleep infinity
'

# The session's watcher, outside its namespaces: starts the first process,
# records the session, and ends it when told to (TERM, INT, HUP), when the
# owner (PID:START) ends or when the namespaces do; then removes the handler
# if it is the machine's, and the record.
watch_session() {
    # Whatever fails here, the end below runs.
    set +e
    local owner=$1 pid=$BASHPID me unshare inner='' ending=''
    trap 'ending=1' TERM INT HUP
    me=$(identity "$pid")
    local entry user=(--user --map-root-user)
    entry=$(entry_name "$me")
    [ "$handler" = namespace ] || user=()
    setpriv --pdeathsig KILL -- unshare "${user[@]}" --mount --pid --fork --kill-child --propagation "$propagation" -- \
        sh -c "$session_script" session "$handler" "$(line_for "$root" "$entry")" "$root" "$session" "$tree" &
    unshare=$!
    while [ -z "$ending" ] && kill -0 "$unshare" 2>/dev/null && alive "$owner"; do
        if [ -z "$inner" ] && [ -e "$session/ready" ]; then
            read -r inner _ <"/proc/$unshare/task/$unshare/children" || true
            inner=$(identity "$inner")
            echo "$me $inner $handler $entry" >"$session/session.new"
            mv "$session/session.new" "$session/session"
        fi
        sleep 0.2
    done
    kill -KILL "$unshare" 2>/dev/null || true
    wait "$unshare" 2>/dev/null || true
    while alive "$inner"; do sleep 0.05; done
    [ "$handler" != machine ] || remove_entry "$entry"
    rm -f "$session/session"
}

# The session of TREE, if its record names a live watcher of this script's
# and a live first process: sets watcher, inner, handler, entry.
read_session() {
    local record=$1/arm64-wine/session
    watcher='' inner='' handler='' entry=''
    [ -f "$record" ] || return 1
    read -r watcher inner handler entry <"$record" || true
    if alive "$watcher" && alive "$inner" &&
        tr '\0' ' ' <"/proc/${watcher%%:*}/cmdline" | grep -q 'arm64-wine\.sh start '; then
        return 0
    fi
    return 1
}

# Ends TREE's session, if it has one; a record that names none is removed.
end_session() {
    local tree=$1 tries=0
    if read_session "$tree"; then
        kill -TERM "${watcher%%:*}"
        while alive "$watcher"; do
            tries=$((tries + 1))
            [ "$tries" -lt 600 ] || fail "the session's watcher (process ${watcher%%:*}) has not ended in a minute"
            sleep 0.1
        done
        ! alive "$inner" || fail "the session's processes (first: ${inner%%:*}) are still running"
        if [ "$handler" = machine ] && machine_binfmt '[ -e "$b/$1" ]' "$entry"; then
            fail "the session's handler $entry is still registered"
        fi
    elif [ -f "$tree/arm64-wine/session" ]; then
        echo "arm64-wine: $tree/arm64-wine/session names no live session of this script's; removing it" >&2
        rm -f "$tree/arm64-wine/session"
    fi
}

# The command that runs COMMAND [ARG...] in TREE's session, as the array
# `in_session`. Entering a mount namespace moves a process to that
# namespace's root, so it takes the first process's root again (which,
# inside a chroot, is the chroot's).
in_session_command() {
    local tree=$1 session=$1/arm64-wine
    shift
    read_session "$tree" || fail "no session in $tree: run arm64-wine.sh start first"
    local -a environment=(PATH=/usr/bin:/bin HOME="$session/home" LANG=C.UTF-8 WINEPREFIX="$session/prefix"
        WINEARCH=win64 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
    local name
    while IFS= read -r name; do
        environment+=("$name=${!name}")
    done < <(compgen -e | grep '^MORVALEN_' || true)
    local user=(--user)
    [ "$handler" = namespace ] || user=()
    in_session=(nsenter --target "${inner%%:*}" "${user[@]}" --mount --pid --root --
        chroot "$session/view" /usr/bin/env -i "${environment[@]}" "$@")
}

# An interrupted or failed start ends what it made.
watcher_pid=
abandon_start() {
    trap - EXIT INT TERM HUP
    end_make
    if [ -n "$watcher_pid" ]; then
        kill -TERM "$watcher_pid" 2>/dev/null || true
        wait "$watcher_pid" 2>/dev/null || true
    fi
}

command=$1
shift
make_state
choose_propagation
case "$command" in
    root)
        [ $# -eq 0 ] || usage
        trap 'abandon_start; exit 130' INT
        trap 'abandon_start; exit 143' TERM
        trap 'abandon_start; exit 129' HUP
        trap 'status=$?; [ $status -eq 0 ] || abandon_start' EXIT
        lock
        reap_entries
        make_root
        check_root
        echo "$root"
        ;;
    start)
        [ $# -eq 1 ] || usage
        tree=$(realpath "$1")
        session=$tree/arm64-wine
        owner=$(identity $PPID)
        end_session "$tree"
        rm -rf --one-file-system "$session"
        mkdir -p "$session/view" "$session/upper" "$session/home"
        choose_handler
        trap 'abandon_start; exit 130' INT
        trap 'abandon_start; exit 143' TERM
        trap 'abandon_start; exit 129' HUP
        trap 'status=$?; [ $status -eq 0 ] || abandon_start' EXIT
        lock
        reap_entries
        make_root
        check_root
        exec 9>&-
        # The watcher holds no pipe or lock of the caller's.
        watch_session "$owner" </dev/null >"$session/keeper.log" 2>&1 &
        watcher_pid=$!
        while ! read_session "$tree"; do
            kill -0 "$watcher_pid" 2>/dev/null || {
                cat "$session/keeper.log" >&2
                exit 1
            }
            sleep 0.05
        done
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
        trap - EXIT INT TERM HUP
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
        end_session "$(realpath "$1")"
        ;;
    *) usage ;;
esac
