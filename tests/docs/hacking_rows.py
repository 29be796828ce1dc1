#!/usr/bin/env python3
"""Holds each row of HACKING's "To change X, run Y" to catching a fault in X.

A copy of the checkout (its files, tracked or not ignored) is built as a
maintainer's is: the native and windows-x86 trees configured and built.
Then, row by row, a fault of the row's kind is planted in the copy, the
row's commands (those of its "run" column) run in order from the copy's
top, as a reader runs them, until one fails; and the fault is taken out
again. A row whose commands all pass with its fault planted fails the
check, and so does a row that FAULTS below does not know, or a fault that
no longer applies (its text is not in the file).

A few rows get no fault, and say why: their commands are stages of the
test command itself, or need a fresh machine, or would build the whole
build matrix a second time.

    hacking_rows.py CHECKOUT
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from doc_commands import COMMAND_WORDS  # noqa: E402

# The first column of each row: a fault (file, text, the text it becomes),
# or why the row gets none.
MATRIX = "its command is the build matrix's cells, which the native stage builds; planted, it would build them all again"
FAULTS = {
    "the query or a file-status layer":
        ("src/query.cpp", "divisor = 2147483647;", "divisor = 2147483646;"),
    "a new kind of bad input":
        ("tests/behaviour/bad_input_test.cpp", '{"NameNotValidUtf8", "a name that is not valid UTF-8",',
         '{"NameNotValidUtf8", "a name that is valid nowhere",'),
    "an export, an ordinal, the header":
        ("src/win32/x86/morvalen.def", "?fnmorvalen@@YAHPADPAUTD1@@@Z @3", "?fnmorvalen@@YAHPADPAUTD1@@@Z @5"),
    "a Windows architecture's facts, the stand-in runtime":
        ("src/win32/x86/platform.cmake", "set(MORVALEN_DLLTOOL_OPTIONS -k)", "set(MORVALEN_DLLTOOL_OPTIONS)"),
    "the Windows module's CMake, compile or link options": MATRIX,
    "the plain build or developer mode": MATRIX,
    "a README example, a command block of either document":
        ("README.md", "quotient 0, remainder 1798196719\n```", "quotient 1, remainder 1798196719\n```"),
    "the demo host's options or output":
        ("host/morvalen_query.cpp", '"usage: morvalen-query [--module FILE] PATH...\\n"',
         '"usage: morvalen-query [--module FILE] FILE...\\n"'),
    "the C++ sources' layout": ("src/items.cpp", "\nint nmorvalen = 0;", "\nint  nmorvalen = 0;"),
    "install rules, packaging, `debian/`":
        "its commands are the package and Debian stages of the test command, with sbuild's clean builds",
    "`scripts/debian-check.sh`, `scripts/debian-verdict.sh`":
        ("scripts/debian-verdict.sh", 'if [ "$handler" != - ] && ! grep', 'if false && ! grep'),
    "a toolchain file or `cmake/MorvalenTools.cmake`": "it needs a fresh machine",
    "`scripts/release.sh` or `scripts/sign_zip.py`": "its command is the test command, which cannot run inside itself",
    "the project's version":
        ("CMakeLists.txt", "project(morvalen VERSION 1.0.0 ", "project(morvalen VERSION 1.0.1 "),
    "anything, before a merge": "its command is the test command, which cannot run inside itself",
}
ROOT_ONLY = {"`scripts/debian-check.sh`, `scripts/debian-verdict.sh`"}


def rows(hacking):
    """(change, [command...]) for each row of the table."""
    text = Path(hacking).read_text(encoding="utf-8")
    table = text.split("## To change X, run Y", 1)[1].split("\n\n", 2)[1]
    found = []
    for line in table.splitlines()[2:]:
        cells = [cell.strip() for cell in re.split(r"(?<!\\)\|", line)[1:-1]]
        commands = [span.replace("\\|", "|") for span in re.findall(r"`([^`]+)`", cells[1])
                    if span.startswith(COMMAND_WORDS + ("build/",))]
        found.append((cells[0], commands))
    return found


def copy_checkout(checkout, tree):
    """The checkout's files, tracked or not ignored; where it is no
    repository (the release tarball), all of them but its build trees."""
    listed = subprocess.run(["git", "-C", checkout, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True)
    if listed.returncode == 0 and (checkout / ".git").exists():
        names = listed.stdout.decode().split("\0")
    else:
        names = [str(path.relative_to(checkout)) for path in checkout.rglob("*") if not path.is_dir()]
    for name in filter(None, names):
        source = Path(checkout) / name
        if name.startswith("build/") or not source.exists():
            continue
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, tree / name, follow_symlinks=False)


def commit(tree):
    """The copy as a repository of its own, its files committed: a fault is
    then an uncommitted change, as a maintainer's is."""
    identity = ["-c", "user.name=morvalen rows", "-c", "user.email=rows@example.invalid"]
    for command in (["init", "-q"], ["add", "--all"], identity + ["commit", "-q", "--no-verify", "-m", "the tree"]):
        subprocess.run(["git", "-C", str(tree)] + command, check=True, stdout=subprocess.DEVNULL)


def run(command, tree, log):
    with open(log, "a") as out:
        out.write(f"\n$ {command}\n")
        out.flush()
        return subprocess.run(["bash", "-c", command], cwd=tree, stdout=out, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL).returncode


def tail(log, count):
    lines = log.read_text(errors="backslashreplace").splitlines()[-count:]
    return "\n".join("  " + line for line in lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # Each row's line as it ends, in the stage's log.
    sys.stdout.reconfigure(line_buffering=True)
    checkout = Path(sys.argv[1]).resolve()
    failed = 0
    table = rows(checkout / "HACKING.md")
    for change in sorted({change for change, _ in table} ^ set(FAULTS)):
        where = "HACKING's table has" if change not in FAULTS else "FAULTS names"
        print(f"FAIL: {where} a row {change!r} that the other does not")
        failed += 1
    debian_builds = os.geteuid() == 0 and subprocess.run(
        ["unshare", "--user", "--map-root-user", "true"], capture_output=True).returncode == 0
    work = Path(tempfile.mkdtemp(prefix="hacking-rows."))
    try:
        tree = work / "checkout"
        log = work / "commands.log"
        copy_checkout(checkout, tree)
        commit(tree)
        for command in ("cmake --preset native >/dev/null && cmake --build --preset native",
                        "cmake --preset windows-x86 >/dev/null && cmake --build --preset windows-x86"):
            if run(command, tree, log) != 0:
                print(f"FAIL: the copy's build, `{command}`, failed; its output ends:\n{tail(log, 40)}")
                return 1
        for change, commands in table:
            fault = FAULTS.get(change)
            if fault is None:
                continue
            if isinstance(fault, str):
                print(f"no fault: {change}: {fault}")
                continue
            if change in ROOT_ONLY and not (debian_builds and (tree / "debian" / "changelog").exists()):
                print(f"no fault: {change}: its command runs Debian's clean builds, which cannot run here "
                      "(they need root, a user namespace and debian/)")
                continue
            file, text, faulty = fault
            path = tree / file
            sound = path.read_text(encoding="utf-8")
            if sound.count(text) != 1:
                print(f"FAIL: {change}: the fault's text {text!r} is not once in {file}")
                failed += 1
                continue
            path.write_text(sound.replace(text, faulty), encoding="utf-8")
            log.write_text("")
            started = time.monotonic()
            caught = None
            for command in commands:
                status = run(command, tree, log)
                if status != 0:
                    caught = (command, status)
                    break
            path.write_text(sound, encoding="utf-8")
            if caught:
                print(f"ok: {change}: with {file} changed, `{caught[0]}` failed ({caught[1]}), "
                      f"{time.monotonic() - started:.0f} s; its output ends:")
                print(tail(log, 4))
            else:
                print(f"FAIL: {change}: with {text!r} in {file} made {faulty!r}, every command of the row passed: "
                      + ", ".join(f"`{command}`" for command in commands))
                print("  their output ends:\n" + tail(log, 20))
                failed += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(table)} rows, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
