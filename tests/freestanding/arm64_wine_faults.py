#!/usr/bin/env python3
"""What the ARM64 runner (scripts/arm64-wine.sh) leaves on the machine when
it is stopped, interrupted, misled or given a damaged root. Runs as root.

    arm64_wine_faults.py CASE --script RUNNER --host EXE --work DIR

CASE is one of: interrupted_start, two_sessions, stale_record,
root_maker_killed, damaged_root. EXE is a freestanding host that prints
"status quotient remainder" for each path; it is copied with the DLL
beside it into each build tree the case makes under DIR. The root the
runner keeps must exist (the arm64_wine fixture makes it).

"Left nothing" means: no process whose command line or environment names
the case's folders, no mount (in any process's mount namespace) under
them, no handler of the runner's in the machine's binfmt_misc whose
process has ended or that belongs to a session of the case, and the same
handlers of anyone else's as before.
"""
import argparse
import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HANDLER_PREFIX = "morvalen-aarch64-"


class Failure(Exception):
    pass


def identity(pid):
    """PID:START as the runner writes it, or None for an ended process."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(") ", 1)[1].split()
    except (OSError, IndexError):
        return None
    return None if fields[0] == "Z" else f"{pid}:{fields[19]}"


def handler_alive(name):
    # morvalen-aarch64-NS-PID-START
    ns, pid, start = name[len(HANDLER_PREFIX):].split("-")
    return ns == str(os.stat("/proc/self/ns/pid").st_ino) and identity(pid) == f"{pid}:{start}"


def machine_handlers():
    """The machine's binfmt_misc entries, read in a mount namespace of our own."""
    # As the runner does: inside a chroot whose root is no mount point (the
    # runner refuses where a mount is shared), propagation stays as it is.
    root_mounted = subprocess.run(["mountpoint", "-q", "/"]).returncode == 0
    out = subprocess.run(
        ["unshare", "--mount", "--propagation", "private" if root_mounted else "unchanged", "sh", "-c",
         "b=/proc/sys/fs/binfmt_misc; [ -e $b/register ] || mount -t binfmt_misc binfmt_misc $b; ls $b"],
        check=True, capture_output=True, text=True).stdout.split()
    return {name for name in out if name not in ("register", "status")}


def own_binfmt_possible():
    """Whether a user namespace here mounts a binfmt_misc of its own, as the
    runner asks before it takes that path (Linux 6.7 and later, outside a chroot)."""
    return subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "--", "mount", "-t", "binfmt_misc",
                           "binfmt_misc", "/proc/sys/fs/binfmt_misc"], capture_output=True).returncode == 0


def modes():
    if own_binfmt_possible():
        return ("namespace", "machine")
    print("not run here: the namespace handler, since no user namespace here has a binfmt_misc of its own")
    return ("machine",)


def sees_our_tree(pid, paths):
    """Whether process PID lives in this test's file system: its root is
    ours, or a folder under PATHS (a session's view). Another chroot's run of
    the same suite names the same paths inside its own root, and is not ours."""
    try:
        root = os.stat(f"/proc/{pid}/root")
        link = os.readlink(f"/proc/{pid}/root")
    except OSError:
        return False
    here = os.stat("/")
    return (root.st_dev, root.st_ino) == (here.st_dev, here.st_ino) or any(
        link == path or link.startswith(path + "/") for path in paths)


def processes_naming(paths):
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid() or not sees_our_tree(entry, paths):
            continue
        for part in ("cmdline", "environ"):
            try:
                with open(f"/proc/{entry}/{part}", "rb") as data:
                    text = data.read().decode(errors="replace")
            except OSError:
                continue
            if any(path in text for path in paths):
                found[int(entry)] = text.replace("\0", " ")[:160]
                break
    return found


def mounts_under(paths):
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or not sees_our_tree(entry, paths):
            continue
        try:
            with open(f"/proc/{entry}/mountinfo") as info:
                lines = info.read().splitlines()
        except OSError:
            continue
        for line in lines:
            point = line.split()[4]
            if any(point == path or point.startswith(path + "/") for path in paths):
                found.add(point)
    return found


def check_left_nothing(paths, handlers_before, own_handlers, what):
    deadline = time.monotonic() + 15
    while processes_naming(paths) and time.monotonic() < deadline:
        time.sleep(0.2)
    problems = []
    for pid, text in processes_naming(paths).items():
        problems.append(f"process {pid} is left: {text}")
    for point in sorted(mounts_under(paths)):
        problems.append(f"a mount is left at {point}")
    after = machine_handlers()
    for name in sorted(after):
        if name.startswith(HANDLER_PREFIX):
            if name in own_handlers:
                problems.append(f"the session's handler {name} is still registered")
            elif not handler_alive(name):
                problems.append(f"the handler {name} of an ended process is still registered")
    foreign = {name for name in after if not name.startswith(HANDLER_PREFIX)}
    if foreign != {name for name in handlers_before if not name.startswith(HANDLER_PREFIX)}:
        problems.append(f"the machine's other handlers changed: {sorted(handlers_before)} -> {sorted(after)}")
    if problems:
        raise Failure(f"{what}:\n  " + "\n  ".join(problems))
    print(f"ok: {what}: nothing left")


class Runner:
    def __init__(self, args):
        self.script = args.script
        self.host = args.host
        self.work = os.path.abspath(args.work)
        self.trees = []
        self.states = []

    def env(self, mode=None, state=None, **extra):
        env = dict(os.environ)
        env.pop("MORVALEN_ARM64_WINE_STATE", None)
        if mode:
            env["MORVALEN_ARM64_WINE_HANDLER"] = mode
        if state:
            env["MORVALEN_ARM64_WINE_STATE"] = state
        env.update(extra)
        return env

    def call(self, *args, expect=0, timeout=900, **env):
        try:
            run = subprocess.run([self.script, *args], env=self.env(**env), capture_output=True, text=True,
                                 timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            raise Failure(f"arm64-wine.sh {' '.join(args)} has not ended in {timeout} s") from expired
        if expect is not None and run.returncode != expect:
            raise Failure(f"arm64-wine.sh {' '.join(args)}: exit {run.returncode}, not {expect}\n"
                          f"{run.stdout[-2000:]}{run.stderr[-2000:]}")
        return run

    def tree(self, name):
        """A build tree with the host, its DLL and a file accessed at second 7."""
        tree = os.path.join(self.work, name)
        os.makedirs(os.path.join(tree, "bin"))
        folder = os.path.dirname(self.host)
        for file in (os.path.basename(self.host), "morvalen.dll"):
            shutil.copy(os.path.join(folder, file), os.path.join(tree, "bin", file))
        accessed = os.path.join(tree, "accessed")
        open(accessed, "w").close()
        os.utime(accessed, (7, 7))
        self.trees.append(tree)
        return tree

    def query(self, tree, **env):
        windows = "Z:" + os.path.join(tree, "accessed").replace("/", "\\")
        run = self.call("run", tree, os.path.join(tree, "bin", os.path.basename(self.host)), windows,
                        expect=None, **env)
        if run.returncode != 0 or run.stdout.split() != ["0", "0", "7"]:
            raise Failure(f"the host in {tree}: exit {run.returncode}, printed {run.stdout!r}{run.stderr[-2000:]}")
        print(f"ok: the host runs in {tree}'s session")

    def real_root(self):
        return self.call("root").stdout.strip().splitlines()[-1]

    def state(self, with_root=True):
        """A state folder of the runner's on the real root's file system, holding
        a copy of the root made of hard links, which nothing here writes."""
        root = self.real_root()
        state = tempfile.mkdtemp(prefix="morvalen-arm64-wine-test-", dir=os.path.dirname(os.path.dirname(root)))
        self.states.append(state)
        if with_root:
            subprocess.run(["cp", "-al", root, os.path.join(state, os.path.basename(root))], check=True)
        return state

    def cleanup(self):
        for tree in self.trees:
            subprocess.run([self.script, "stop", tree], env=self.env(), capture_output=True)
        for state in self.states:
            subprocess.run(["rm", "-rf", "--one-file-system", state], check=False)


def record_of(tree):
    try:
        with open(os.path.join(tree, "arm64-wine", "session")) as record:
            return record.read().split()
    except OSError:
        return None


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"{what} did not happen in {seconds} s")
        time.sleep(0.1)


def interrupted_start(runner):
    """Ctrl-C while start brings the prefix up ends everything it made,
    for both places a handler can be registered."""
    for mode in modes():
        tree = runner.tree(f"interrupted-{mode}")
        before = machine_handlers()
        start = subprocess.Popen([runner.script, "start", tree], env=runner.env(mode=mode), start_new_session=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            # Mid-start: Wine has begun to make the prefix.
            prefix = os.path.join(tree, "arm64-wine", "prefix")
            wait_for(lambda: os.path.isdir(prefix) or start.poll() is not None, 120, "the prefix")
            record = record_of(tree)
            if start.poll() is not None:
                raise Failure(f"start ended before it could be interrupted: {start.communicate()[0]}")
            time.sleep(2)
            if start.poll() is not None:
                raise Failure("start ended within 2 s of its record; nothing was interrupted")
            os.killpg(start.pid, signal.SIGINT)
            output = start.communicate(timeout=90)[0]
        finally:
            if start.poll() is None:
                os.killpg(start.pid, signal.SIGKILL)
                start.wait()
        if start.returncode != 130:
            raise Failure(f"an interrupted start ({mode}) exited {start.returncode}, not 130: {output}")
        if record_of(tree):
            raise Failure(f"an interrupted start ({mode}) left its record")
        check_left_nothing([tree], before, {record[3]} if record else set(), f"start interrupted ({mode} handler)")


def two_sessions(runner):
    """Two roots' sessions at once, as a checkout's tests and the same run in
    a chroot are: stopping one leaves the other working."""
    for mode in reversed(modes()):
        first, second = runner.tree(f"first-{mode}"), runner.tree(f"second-{mode}")
        other = runner.state()
        before = machine_handlers()
        # Both start at once, as two trees' test runs may.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            starts = [pool.submit(runner.call, "start", first, mode=mode),
                      pool.submit(runner.call, "start", second, mode=mode, state=other)]
            for start in starts:
                start.result()
        entries = {record_of(first)[3], record_of(second)[3]}
        runner.query(first, mode=mode)
        runner.query(second, mode=mode, state=other)
        runner.call("stop", second, mode=mode, state=other)
        runner.query(first, mode=mode)
        if mode == "machine" and record_of(first)[3] not in machine_handlers():
            raise Failure("the first session's handler went with the second session")
        runner.call("stop", first, mode=mode)
        check_left_nothing([first, second, other], before, entries, f"two sessions ({mode} handler)")


def stale_record(runner):
    """A record that names a live process of someone else's, with the right
    start time, is not trusted: the process survives stop, run and start's
    first step, and the record is dropped."""
    tree = runner.tree("stale")
    os.makedirs(os.path.join(tree, "arm64-wine"))
    bystander = subprocess.Popen(["sleep", "600"])
    try:
        me = identity(bystander.pid)
        for name, text in (("session", f"{me} {me} machine {HANDLER_PREFIX}0-{me.replace(':', '-')}\n"),
                           ("keeper.pid", f"{bystander.pid}\n")):
            with open(os.path.join(tree, "arm64-wine", name), "w") as record:
                record.write(text)
        runner.call("stop", tree, timeout=60)
        if identity(bystander.pid) != me:
            raise Failure("stop signalled the process that a stale record named")
        if record_of(tree):
            raise Failure("stop kept a record that names no session")
        run = runner.call("run", tree, "whatever.exe", expect=1)
        if "no session" not in run.stderr or identity(bystander.pid) != me:
            raise Failure(f"run with a stale record: {run.stderr}")
        print("ok: a stale record's process survives stop and run")
    finally:
        bystander.kill()
        bystander.wait()


def root_maker_killed(runner):
    """mmdebstrap killed while it has the partial root's file systems mounted
    (as ctest's timeout kills a test's processes), and interrupted: no mount
    or process is left, and the next run removes the partial root."""
    for how in (signal.SIGKILL, signal.SIGINT):
        state = runner.state(with_root=False)
        before = machine_handlers()
        maker = subprocess.Popen([runner.script, "root"], env=runner.env(state=state), start_new_session=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            wait_for(lambda: mounts_under([state]) or maker.poll() is not None, 600, "mmdebstrap's first mount")
            if maker.poll() is not None:
                raise Failure(f"making the root ended before it mounted anything: {maker.communicate()[0]}")
            os.killpg(maker.pid, how)
            output = maker.communicate(timeout=90)[0]
        finally:
            if maker.poll() is None:
                os.killpg(maker.pid, signal.SIGKILL)
                maker.wait()
        name = signal.Signals(how).name
        if how == signal.SIGINT and maker.returncode != 130:
            raise Failure(f"making the root, interrupted, exited {maker.returncode}: {output}")
        check_left_nothing([state], before, set(), f"making the root, {name}")
        partial = [entry for entry in os.listdir(state) if entry.startswith("partial-")]
        if how == signal.SIGINT and partial:
            raise Failure(f"an interrupted making of the root left {partial}")
        if how == signal.SIGKILL:
            if not partial:
                raise Failure("SIGKILL left no partial root: the case did not stop mmdebstrap midway")
            runner.call("root", expect=1, state=state, MORVALEN_MMDEBSTRAP="false")
            left = [entry for entry in os.listdir(state) if entry.startswith("partial-")]
            if left:
                raise Failure(f"the next run left the killed run's partial root: {left}")
            print("ok: the next run removed the partial root that SIGKILL left")


def damaged_root(runner):
    """A root with a file removed is named, and start leaves nothing."""
    state = runner.state()
    root = os.path.join(state, os.path.basename(runner.real_root()))
    os.unlink(os.path.join(root, "usr/lib/wine/wine64"))
    tree = runner.tree("damaged")
    before = machine_handlers()
    for command in (["start", tree], ["root"]):
        run = runner.call(*command, expect=1, state=state)
        if root not in run.stderr or "/usr/lib/wine/wine64" not in run.stderr:
            raise Failure(f"{command[0]} with a damaged root said: {run.stderr}")
    if record_of(tree):
        raise Failure("start with a damaged root left a record")
    check_left_nothing([tree, state], before, set(), "start with a damaged root")


CASES = {case.__name__: case for case in
         (interrupted_start, two_sessions, stale_record, root_maker_killed, damaged_root)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--script", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    subprocess.run(["rm", "-rf", "--one-file-system", args.work], check=True)
    os.makedirs(args.work)
    runner = Runner(args)
    try:
        CASES[args.case](runner)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        runner.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
