# How the Wine runners (wine-run.sh, arm64-wine-run.sh) start and stop a
# prefix's own server, sourced by both; each first defines `server` (runs its
# wineserver) and `program` (runs its wine loader).
#
# Without a server started here, the first program starts one that ends a
# few seconds after the last program does. A program that connects while it
# is ending fails (`recvmsg: Connection reset by peer`) or crashes at its own
# exit, so a test suite starts the server once (--start) and ends it
# (--stop).

# stop_server RUNNER PREFIX: ends the server and waits for it. wineserver -k
# exits 1 where no server was running; anything else is the server's own
# failure.
stop_server() {
    local status=0
    server -k 2>/dev/null || status=$?
    if [ "$status" -gt 1 ]; then
        echo "$1: could not stop the server of $2 (wineserver -k: exit $status)" >&2
        exit "$status"
    fi
    server -w
}

# start_server [COMMAND...]: a server of the prefix left by an interrupted run
# is ended first, and one still ending is waited for; then COMMAND, if any,
# runs. The new server keeps no stream of the caller's, which would
# otherwise wait for it to end, and stays until --stop or until no program
# has run for five minutes, so that an interrupted suite leaves it only that
# long. The first program under a server starts Wine's own services, which
# stay as long as it does: started here, they hold no stream of a later
# program's caller either.
start_server() {
    server -k 2>/dev/null || true
    server -w
    "$@"
    server -p300 </dev/null >/dev/null 2>&1
    program wineboot </dev/null >/dev/null 2>&1
}
