#!/usr/bin/env python3
"""The demo host names each file as `ls --quoting-style=shell-escape` does, in
the C.UTF-8 and the C locale, one line per path, and parses its options as
getopt_long does, and names a module it cannot load as ls would.

    names.py HOST WORK

WORK is made anew and removed at the end.
"""
import os
import re
import shutil
import subprocess
import sys

# Each holds what the table must cover; the names where ls itself writes a
# stray '' or a raw tab (a single quote before a character it escapes) are
# left out, as the host writes those differently on purpose.
NAMES = [
    b"plain", b"a b", b"tab\there", b"two\nlines", b"$HOME", b"a*b", b"it's", b"it's $x", b"back\\slash",
    b"~home", b"not~home", b"-leading", b"#hash", b"not#hash", b"bad\xff\xfe", b"c1\xc2\x85", b"raw\x9b",
    b"esc\x1bx", b"del\x7f", "résumé".encode(), b"a=b", b"a@b", b"{", b"{x", b"a:b", b"c: status 0, quotient 1",
    b"a!b", b"a?b", b"a]b", b"a[b", b'a"b', b"\x01\x02", b"'", b"bell\x07", b"cr\rx", b"\nfirst", b"last\n",
    b"a\t'b", b"\xe2\x82", "日本".encode(), b"%+,-.:_",
]

# Where ls's word differs on purpose: a single quote before a character it
# escapes. Each of these, as every name above, must read back as itself.
READ_BACK_ONLY = [b"x'\n", b"\t'\t", b"it's\x1b"]

LINE = re.compile(rb"^(.*): status 0, quotient -?[0-9]+, remainder -?[0-9]+, accessed [-0-9: ]+ UTC$")


def check_names(host, work, locale):
    env = dict(os.environ, LC_ALL=locale)
    failures = []
    os.chdir(work)
    for name in NAMES:
        with open(name, "xb"):
            pass
        wanted = subprocess.run(["ls", "--quoting-style=shell-escape", "-d", "--", name], env=env,
                                capture_output=True, check=True).stdout.rstrip(b"\n")
        got = word_for(host, name, env)
        if got != wanted:
            failures.append(f"{locale} {name!r}: ls {wanted!r}, host {got!r}")
        os.unlink(name)
    for name in NAMES + READ_BACK_ONLY:
        with open(name, "xb"):
            pass
        got = word_for(host, name, env)
        back = subprocess.run(["bash", "-c", b"printf %s " + got], env=env, capture_output=True).stdout
        if back != name:
            failures.append(f"{locale} {name!r}: the host's word {got!r} reads back as {back!r}")
        os.unlink(name)
    return failures


def word_for(host, name, env):
    """The host's word for NAME, or what it printed when that is no one line."""
    run = subprocess.run([host, "--", name], env=env, capture_output=True)
    lines = run.stdout.split(b"\n")
    match = LINE.match(lines[0]) if len(lines) == 2 and lines[1] == b"" and run.returncode == 0 else None
    return match.group(1) if match and not run.stderr else run.stdout + run.stderr


# arguments | exit status | what standard output must hold | standard error, exactly
OPTIONS = [
    (["--he"], 0, rb"^usage: morvalen-query ", b""),
    (["--vers"], 0, rb"^morvalen-query [0-9.]+\n$", b""),
    (["FILE", "--version"], 0, rb"^morvalen-query [0-9.]+\n$", b""),
    (["--bogus"], 2, rb"^$",
     b"morvalen-query: unrecognized option '--bogus'\nTry 'morvalen-query --help' for more information.\n"),
    (["--module="], 2, rb"^$", b"morvalen-query: --module needs a file name, not an empty one\n"),
    (["--module", "", "FILE"], 2, rb"^$", b"morvalen-query: --module needs a file name, not an empty one\n"),
    (["FILE", "--module"], 2, rb"^$",
     b"morvalen-query: option '--module' requires an argument\n"
     b"Try 'morvalen-query --help' for more information.\n"),
    (["--", "--help"], 1, rb"^$", None),
]


def check_options(host, work):
    failures = []
    os.chdir(work)
    with open("FILE", "xb"):
        pass
    for arguments, status, out, err in OPTIONS:
        run = subprocess.run([host, *arguments], env=dict(os.environ, LC_ALL="C.UTF-8"), capture_output=True)
        if run.returncode != status or not re.search(out, run.stdout) or (err is not None and run.stderr != err):
            failures.append(f"{arguments}: exit {run.returncode} (not {status}), out {run.stdout[:200]!r},"
                            f" err {run.stderr!r}")
        if err is None and b"cannot read the status of --help: " not in run.stderr:
            failures.append(f"{arguments}: '--help' after '--' is not a path: {run.stderr!r}")
    os.unlink("FILE")
    return failures


# Module names that a terminal would obey or split, given to --module as a
# missing file and as a file that is no library.
MODULE_NAMES = [b"esc\x1b[31mRED\x1b[0m\nx", b"a b", b"tab\there", b"it's"]


def check_module_names(host, work):
    """Every message about the module names it as ls does, and nowhere raw."""
    failures = []
    os.chdir(work)
    with open("FILE", "xb"):
        pass
    env = dict(os.environ, LC_ALL="C.UTF-8")
    for name in MODULE_NAMES:
        path = b"./" + name
        for exists in (False, True):
            if exists:
                with open(path, "xb") as module:
                    module.write(b"not a library\n")
            word = subprocess.run(["ls", "--quoting-style=shell-escape", "-d", "--", path], env=env,
                                  capture_output=True).stdout.rstrip(b"\n") if exists else None
            run = subprocess.run([host, "--module", path, "FILE"], env=env, capture_output=True)
            if not exists:
                with open(path, "xb"):
                    pass
                word = subprocess.run(["ls", "--quoting-style=shell-escape", "-d", "--", path], env=env,
                                      capture_output=True).stdout.rstrip(b"\n")
            os.unlink(path)
            raw_left = path in run.stderr.replace(word, b"")
            if run.returncode != 2 or word not in run.stderr or raw_left or b"\x1b" in run.stderr:
                failures.append(f"--module {path!r} ({'no library' if exists else 'missing'}): exit {run.returncode},"
                                f" err {run.stderr!r}, ls {word!r}")
    os.unlink("FILE")
    return failures


def main():
    host, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if os.path.lexists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    failures = (check_names(host, work, "C.UTF-8") + check_names(host, work, "C") + check_options(host, work)
                + check_module_names(host, work))
    os.chdir("/")
    shutil.rmtree(work)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(NAMES)} names against ls and {len(NAMES) + len(READ_BACK_ONLY)} read back, in two locales;"
          f" {len(OPTIONS)} option cases, {2 * len(MODULE_NAMES)} module names: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
