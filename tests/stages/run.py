#!/usr/bin/env python3
"""Runs a ctest command line over the stages, then prints one table of them.

    run.py JUNIT CTEST [ARG...]

What ctest does not: interrupted (SIGINT, SIGTERM, SIGHUP), ctest ends at once
and leaves its tests running, so this sends the signal on to ctest's process
group, where every stage and what it started run, and waits for them to clean
up. It is the child subreaper of what it starts, so a process that a stage
left behind (a Wine server, say) is its child in the end: once ctest has
ended, each such process gets SIGTERM, then SIGKILL, and is waited for, so
that the command leaves no process of its own. Then the table, from ctest's
JUnit report JUNIT: each stage's seconds and verdict, and the line in which a
skipped stage says why.

It also keeps the run's files out of the machine's folders. The suites make
their scratch files on tmpfs, for its 64-bit times: in a folder of the run's
own in /dev/shm (MORVALEN_SCRATCH), made here and removed when the run ends,
whatever a crashed or interrupted suite left in it. And once every process
of the run has ended, it removes the folder in /tmp that each Wine prefix
of the tree names in its wineserver file, where that prefix's server kept
its socket, in case the run was cut short before wine-run.sh --stop. Then
it names whatever of this user's is new in /tmp, /var/tmp and /dev/shm.
"""
import ctypes
import os
import re
import shutil
import signal
import tempfile
import sys
import time
import xml.etree.ElementTree as ElementTree

PR_SET_CHILD_SUBREAPER = 36


def reap_left_behind(signalled_group):
    """Ends every child left after ctest, which are this process's own. A group
    that was signalled already is given time to clean up first, with what it
    may still need running (a Wine server that a client of the group waits
    on), for up to two minutes; then the rest get SIGTERM, and SIGKILL later."""
    group_deadline = time.monotonic() + 120
    kill_deadline = None
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        children = [int(pid) for pid in open(f"/proc/self/task/{os.getpid()}/children").read().split()]
        if kill_deadline is None:
            if signalled_group is not None and group_exists(signalled_group) \
                    and time.monotonic() < group_deadline:
                time.sleep(0.1)
                continue
            # Two minutes for the rest, or ten seconds where the group took all of its time.
            kill_deadline = time.monotonic() + (120 if time.monotonic() < group_deadline else 10)
            for child in children:
                try:
                    if os.getpgid(child) == signalled_group:
                        continue
                except ProcessLookupError:
                    continue
                command = command_of(child)
                if command:
                    print(f"test: ending process {child}, which a stage left: {command}", file=sys.stderr)
                os.kill(child, signal.SIGTERM)
        elif time.monotonic() > kill_deadline:
            for child in children:
                os.kill(child, signal.SIGKILL)
        time.sleep(0.1)


def group_exists(group):
    """Whether a process of GROUP still runs (a zombie that no one has waited
    for yet counts as running)."""
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def command_of(pid):
    try:
        return open(f"/proc/{pid}/cmdline", "rb").read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def table(junit, selection):
    """Prints the table; False where ctest ran no stage."""
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"test: ctest wrote no report ({error}); the stages' own records:")
        table_from_logs(os.path.dirname(junit))
        return True
    rows, skipped = [], []
    for case in cases:
        verdict = {"run": "passed", "fail": "failed", "notrun": "not run", "disabled": "disabled"}.get(
            case.get("status"), case.get("status"))
        skip = case.find("skipped")
        if skip is not None and skip.get("message", "").startswith("SKIP_RETURN_CODE"):
            verdict = "skipped"
            output = case.findtext("system-out") or ""
            skipped += [line for line in output.splitlines() if line.startswith("skipped:")]
        elif case.find("failure") is not None and verdict == "passed":
            verdict = "failed"
        elif verdict == "passed" and (case.findtext("system-out") or "").startswith("kept:"):
            verdict = "kept"
        rows.append((case.get("name"), float(case.get("time") or 0), verdict))
    if not rows:
        print(f"test: no stage was selected by: {' '.join(selection) or '(every stage)'}")
        return False
    print(f"{'stage':<28} {'seconds':>8}  verdict")
    for name, seconds, verdict in rows:
        print(f"{name:<28} {seconds:>8.0f}  {verdict}")
    for line in skipped:
        print(line)
    return True


def table_from_logs(logs):
    """The table from each stage's log and STAGE.log.end, where ctest wrote no
    report (an interrupted run): a stage with a log and no end was cut short."""
    print(f"{'stage':<28} {'seconds':>8}  verdict")
    for log in sorted(name for name in os.listdir(logs) if name.endswith(".log")) if os.path.isdir(logs) else []:
        try:
            status, seconds = open(os.path.join(logs, log + ".end")).read().split()
            # Ended by the interrupt's signal (128 + SIGINT, SIGTERM or SIGHUP).
            verdict = {"0": "passed", "77": "skipped", "129": "cut short", "130": "cut short",
                       "143": "cut short"}.get(status, "failed")
        except (OSError, ValueError):
            seconds, verdict = "", "cut short"
        print(f"{log[:-4]:<28} {seconds:>8}  {verdict}")


def make_scratch():
    """The run's own folder on tmpfs, made exclusively; None where there is
    no /dev/shm to make it in."""
    if not os.path.isdir("/dev/shm"):
        return None
    scratch = tempfile.mkdtemp(prefix="morvalen-run-", dir="/dev/shm")
    os.environ["MORVALEN_SCRATCH"] = scratch
    return scratch


def remove_wine_server_folders(build):
    """The folders in /tmp that the tree's Wine prefixes name, where they are
    ours: a directory, not a link, and owned by this user."""
    for folder, subfolders, files in os.walk(build):
        subfolders[:] = [name for name in subfolders if name != "arm64-wine"]
        if "wineserver" not in files or "system.reg" not in files:
            continue
        try:
            name = open(os.path.join(folder, "wineserver")).read().strip()
        except OSError:
            continue
        server = os.path.join("/tmp", name)
        if re.fullmatch(r"wine-[A-Za-z0-9]+", name) and os.path.isdir(server) and not os.path.islink(server) \
                and os.lstat(server).st_uid == os.getuid():
            shutil.rmtree(server, ignore_errors=True)


SHARED_FOLDERS = ("/tmp", "/var/tmp", "/dev/shm")


def shared_entries():
    """The names in the machine's shared temporary folders that this user
    owns."""
    entries = set()
    for folder in SHARED_FOLDERS:
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            try:
                if os.lstat(os.path.join(folder, name)).st_uid == os.getuid():
                    entries.add(os.path.join(folder, name))
            except OSError:
                pass
    return entries


def failed_in(junit):
    """The stages that failed in the run whose report is JUNIT, and those
    that were not run because a stage they need failed (but not those
    skipped because they cannot run here); or, where there is no report (an
    interrupted run), those that ended with a failure or were cut short, by
    their records."""
    try:
        cases = list(ElementTree.parse(junit).getroot().iter("testcase"))
    except (OSError, ElementTree.ParseError):
        cases = None
    if cases is not None:
        def not_run_for_a_failure(case):
            skipped = case.find("skipped")
            return case.get("status") == "notrun" and not (
                skipped is not None and skipped.get("message", "").startswith("SKIP_"))
        return [case.get("name") for case in cases if case.get("status") == "fail" or not_run_for_a_failure(case)]
    logs = os.path.dirname(junit)
    failed = []
    for log in sorted(name for name in os.listdir(logs) if name.endswith(".log")) if os.path.isdir(logs) else []:
        try:
            status = open(os.path.join(logs, log + ".end")).read().split()[0]
        except (OSError, IndexError):
            status = "cut short"
        if status not in ("0", "77"):
            failed.append(log[:-4])
    return failed


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--failed-in":
        # A line each; none at all where nothing failed.
        for name in failed_in(sys.argv[2]):
            print(name)
        return
    junit, command = sys.argv[1], sys.argv[2:]
    before = shared_entries()
    scratch = make_scratch()
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit(f"test: could not become the subreaper of the stages: {os.strerror(ctypes.get_errno())}")
    interrupted = []
    group = []

    def forward(number, _frame):
        interrupted.append(number)
        # ctest's group: ctest, the stages and what they run, unless it left
        # the group; the group cannot be reused while ctest is unreaped.
        if group:
            os.killpg(group[0], number)

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, forward)
    ctest = os.fork()
    if ctest == 0:
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, signal.SIG_DFL)
        os.setpgid(0, 0)
        os.execvp(command[0], command)
    # Both sides set the group, so that it is set before either goes on; the
    # child may have done so and started ctest already (EACCES).
    try:
        os.setpgid(ctest, ctest)
    except PermissionError:
        pass
    group.append(ctest)
    # A signal that came before there was a group to send it to.
    if interrupted:
        os.killpg(ctest, interrupted[0])
    started = time.monotonic()
    # Orphans that end meanwhile are reaped as they end.
    while True:
        pid, status = os.waitpid(-1, 0)
        if pid == ctest:
            break
    # The group had the signal and cleans up in its own time; then whatever
    # left it.
    reap_left_behind(ctest if interrupted else None)
    if scratch:
        shutil.rmtree(scratch, ignore_errors=True)
    remove_wine_server_folders("build")
    # What the run left in the machine's folders, whatever its name: a stage
    # that leaves nothing leaves nothing here. Another run at the same time
    # (another checkout's) would show here too, so it is said, not failed.
    left = sorted(shared_entries() - before)
    if left:
        print(f"test: new in {', '.join(SHARED_FOLDERS)} since the run started (this run's, or another's at "
              f"the same time): {' '.join(left[:20])}{' ...' if len(left) > 20 else ''}", file=sys.stderr)
    print()
    ran_a_stage = table(junit, command[command.index(junit) + 1:] if junit in command else [])
    print(f"{'all, wall':<28} {time.monotonic() - started:>8.0f}")
    if interrupted:
        print("test: interrupted; every stage has ended")
        sys.exit(128 + interrupted[0])
    if not ran_a_stage:
        sys.exit(1)
    sys.exit(os.waitstatus_to_exitcode(status) if os.waitstatus_to_exitcode(status) >= 0 else 1)


if __name__ == "__main__":
    main()
