#!/usr/bin/env python3
"""The one exception wine_gtest.py makes, and no other: a table of programs
that stand in for a suite under Wine, each writing a report (or none) and
ending as a run may end, with the status wine_gtest.py must give.

    wine_gtest_test.py WINE_GTEST_PY
"""
import os
import subprocess
import sys
import textwrap

PASSED = '<?xml version="1.0"?>\n<testsuites tests="1" failures="0" disabled="0" errors="0"></testsuites>\n'
FAILED = '<?xml version="1.0"?>\n<testsuites tests="1" failures="1" disabled="0" errors="0"></testsuites>\n'
CUT_SHORT = '<?xml version="1.0"?>\n<testsuites tests="1" failures="0" '

# name, report written, how the program ends, expected status
CASES = [
    ("passes", PASSED, "exit 0", 0),
    ("Wine's crash after a passing verdict", PASSED, "segv", 0),
    ("crash after a failing verdict", FAILED, "segv", 1),
    ("crash before any verdict", None, "segv", 1),
    ("crash while the report was written", CUT_SHORT, "segv", 1),
    ("failure with a passing report", PASSED, "exit 1", 1),
    ("another signal after a passing verdict", PASSED, "abort", 1),
]

PROGRAM = textwrap.dedent("""
    import os, signal, sys
    report, ending = sys.argv[1], sys.argv[2]
    path = next(a for a in sys.argv if a.startswith("--gtest_output=xml:"))[len("--gtest_output=xml:"):]
    path = path[2:].replace("\\\\", "/")
    if report != "-":
        with open(path, "w") as out:
            out.write(report)
    if ending == "segv":
        os.kill(os.getpid(), signal.SIGSEGV)
    if ending == "abort":
        os.kill(os.getpid(), signal.SIGABRT)
    sys.exit(int(ending.split()[1]))
""")


def main():
    wine_gtest = sys.argv[1]
    failed = 0
    for name, report, ending, expected in CASES:
        result = subprocess.run(
            [sys.executable, wine_gtest, sys.executable, "-c", PROGRAM, report or "-", ending],
            capture_output=True, text=True, check=False)
        ok = result.returncode == expected
        failed += 0 if ok else 1
        print(f"{'ok' if ok else 'FAIL'}: {name}: status {result.returncode}, expected {expected}"
              f"{'' if ok else ': ' + result.stderr.strip()}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
