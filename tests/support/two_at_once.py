#!/usr/bin/env python3
"""Runs two copies of a suite at the same moment, as two clones' test runs on
one machine do, and passes only when both pass.

    two_at_once.py COMMAND... -- COMMAND... [--finally COMMAND...]

The command after --finally runs at the end whatever happened, to stop
what the copies left running.
"""
import subprocess
import sys


def main():
    args = sys.argv[1:]
    cleanup = []
    if "--finally" in args:
        at = args.index("--finally")
        args, cleanup = args[:at], args[at + 1:]
    if "--" not in args:
        sys.exit(__doc__)
    at = args.index("--")
    commands = [args[:at], args[at + 1:]]
    try:
        # A suite prints the names it makes, whose bytes need not be text in
        # the locale's encoding.
        runs = [subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                 errors="backslashreplace")
                for command in commands]
        results = [(run.communicate()[0], run.returncode) for run in runs]
    finally:
        if cleanup:
            subprocess.run(cleanup, check=False)
    failed = 0
    for number, (output, code) in enumerate(results, 1):
        print(f"== copy {number}: exit {code}")
        print(output[-4000:])
        failed += 0 if code == 0 else 1
    print(f"{2 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
