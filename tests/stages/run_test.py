#!/usr/bin/env python3
"""The test command's runner (run.py) with stand-ins for ctest: shell scripts
that start what a stage starts, a child that cleans up when it is signalled
and a process that leaves the group (setsid, as a Wine server does).

    run_test.py RUN_PY WORK

- interrupted: SIGINT to the runner while the stand-in runs. It must exit 130
  only after the child's clean-up ran, and leave neither process.
- left_behind: the stand-in passes and leaves the setsid process. The runner
  must end it and pass.
- failed: the stand-in exits 3. The runner must fail.
The stand-in writes no report, as an interrupted ctest does not, and starts
a stage whose log has no end: the table must name it as cut short.
In each, the stand-in leaves what a crashed suite and a Wine server leave: a
file in the run's scratch folder (MORVALEN_SCRATCH, in /dev/shm), and the
folder in /tmp that a prefix of the tree names in its wineserver file. The
runner must remove both, and leave nothing of the run's in /dev/shm or /tmp.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

RUN_PY, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# The stand-in: a child whose TERM or INT trap takes a second to clean up, and
# a sleep in a session of its own; each writes its PID where the test reads it.
STAND_IN = r"""
dir=$1 end=$2
echo "$MORVALEN_SCRATCH" >"$dir/scratch"
echo started >"$dir/a-stage.log"
[ -n "$MORVALEN_SCRATCH" ] && echo left >"$MORVALEN_SCRATCH/a-crashed-suite's-file"
mkdir -p build/tree/wineprefix && touch build/tree/wineprefix/system.reg
server=$(mktemp -d /tmp/wine-XXXXXX) && mkdir "$server/server-0-0" && echo "${server#/tmp/}" >build/tree/wineprefix/wineserver
echo "$server" >"$dir/server"
( trap 'sleep 1; echo cleaned >"$dir/cleaned"; exit 1' TERM INT
  echo $BASHPID >"$dir/child"; while :; do sleep 0.1; done ) </dev/null >/dev/null 2>&1 &
setsid bash -c 'while :; do sleep 1; done' daemon "$dir" </dev/null >/dev/null 2>&1 &
echo $! >"$dir/daemon"
echo $$ >"$dir/stand-in"
while [ ! -s "$dir/child" ]; do sleep 0.05; done
touch "$dir/ready"
if [ "$end" = wait ]; then wait; fi
exit "$end"
"""


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def run_case(name, end, interrupt):
    folder = tempfile.mkdtemp(prefix=f"{name}.", dir=WORK)
    log = open(os.path.join(folder, "runner.log"), "w+")
    runner = subprocess.Popen([sys.executable, RUN_PY, os.path.join(folder, "junit.xml"),
                               "bash", "-c", STAND_IN, "stand-in", folder, end],
                              stdout=log, stderr=subprocess.STDOUT, cwd=folder)
    for _ in range(100):
        if os.path.exists(os.path.join(folder, "ready")):
            break
        time.sleep(0.1)
    pids = {what: int(open(os.path.join(folder, what)).read()) for what in ("stand-in", "child", "daemon")}
    if interrupt:
        time.sleep(0.2)
        runner.send_signal(2)
    failures = []
    try:
        runner.wait(timeout=60)
    except subprocess.TimeoutExpired:
        runner.kill()
        runner.wait()
        failures.append("the runner did not end in 60 s")
    log.seek(0)
    output = log.read()
    left = [f"{what} {pid}" for what, pid in pids.items() if alive(pid)]
    if left:
        failures.append(f"left running: {', '.join(left)}")
    scratch, server = (open(os.path.join(folder, what)).read().strip() for what in ("scratch", "server"))
    if not scratch.startswith("/dev/shm/"):
        failures.append(f"the stages were given no scratch folder in /dev/shm: MORVALEN_SCRATCH={scratch!r}")
    for what, path in (("the run's scratch folder", scratch), ("the Wine server's folder", server)):
        if path and os.path.lexists(path):
            failures.append(f"{what} is left: {path}")
            subprocess.run(["rm", "-rf", "--one-file-system", path])
    # What this case started and left: only a process whose command line
    # names the case's own folder is ended.
    for pid in pids.values():
        if alive(pid) and folder.encode() in open(f"/proc/{pid}/cmdline", "rb").read():
            os.kill(pid, 15)
    return runner.returncode, os.path.exists(os.path.join(folder, "cleaned")), failures, output


# --failed-in over a report: a stage that failed, one not run because it
# did, and one skipped because it cannot run here; and over a report of a
# run that failed nothing, which names nothing (not even an empty line).
REPORT = """<testsuite>
<testcase name="passed" status="run"/>
<testcase name="broken" status="fail"><failure message=""/></testcase>
<testcase name="after-broken" status="notrun"><skipped message="Fixture dependency failed"/></testcase>
<testcase name="cannot-here" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/></testcase>
</testsuite>"""


def failed_in_cases():
    failures = []
    for name, report, expected in (("a failing run", REPORT, "broken\nafter-broken\n"),
                                   ("a passing run", '<testsuite><testcase name="passed" status="run"/></testsuite>',
                                    "")):
        path = os.path.join(WORK, "junit.xml")
        os.makedirs(WORK, exist_ok=True)
        with open(path, "w") as file:
            file.write(report)
        listed = subprocess.run([sys.executable, RUN_PY, "--failed-in", path], capture_output=True, text=True)
        if listed.stdout != expected:
            failures.append(f"--failed-in after {name} printed {listed.stdout!r}, expected {expected!r}")
    return failures


def main():
    failed = 0
    for failure in failed_in_cases():
        failed += 1
        print(f"FAIL: {failure}")
    cases = [
        ("interrupted", "wait", True, lambda status, cleaned: status == 130 and cleaned),
        ("left_behind", "0", False, lambda status, cleaned: status == 0),
        ("failed", "3", False, lambda status, cleaned: status != 0),
    ]
    for name, end, interrupt, expected in cases:
        status, cleaned, failures, output = run_case(name, end, interrupt)
        # No report from an interrupted ctest: the table names the stage that
        # was cut short.
        if not re.search(r"^a-stage +cut short$", output, re.M):
            failures.append("the table does not name a-stage as cut short")
        if not expected(status, cleaned):
            failures.append(f"exit {status}, the child's clean-up {'ran' if cleaned else 'did not run'}")
        if failures:
            failed += 1
            print(f"FAIL: {name}: {'; '.join(failures)}\n{output}")
        else:
            print(f"ok: {name}: exit {status}")
    print(f"{failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
