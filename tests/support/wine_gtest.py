#!/usr/bin/env python3
"""Runs a GoogleTest program under Wine and passes on its exit status, with
one exception, which it names when it takes it.

    wine_gtest.py RUNNER... PROGRAM [ARG...]

RUNNER is scripts/wine-run.sh with its arguments and the prefix. Wine 8
itself now and then dies of SIGSEGV as the process ends, after the program
has written its verdict: a thread of its own that the server signals during
NtTerminateProcess faults in pthread_getspecific, in Wine's ntdll.so, with
no frame of the module or of the test program on any stack (seen in a core
dump). For that case alone, a SIGSEGV after a complete XML report, the
verdict is the report's. Any other failure, and any report that is missing,
cut short or has a failure in it, fails as it would have.
"""
import os
import signal
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def verdict(report):
    """'passed' or 'failed' from a complete report, None without one."""
    try:
        root = ElementTree.parse(report).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    if root.tag != "testsuites" or "failures" not in root.attrib or "errors" not in root.attrib:
        return None
    return "passed" if root.get("failures") == "0" and root.get("errors") == "0" else "failed"


def main():
    command = sys.argv[1:]
    if not command:
        sys.exit(__doc__)
    if "--gtest_list_tests" in command:
        # Discovery: the list goes to standard output, not to a report.
        os.execvp(command[0], command)
    with tempfile.TemporaryDirectory(prefix="morvalen-gtest-") as scratch:
        report = os.path.join(scratch, "report.xml")
        windows_report = "Z:" + report.replace("/", "\\")
        result = subprocess.run(command + ["--gtest_output=xml:" + windows_report], check=False)
        if result.returncode == 0:
            return 0
        if result.returncode == -signal.SIGSEGV or result.returncode == 128 + signal.SIGSEGV:
            said = verdict(report)
            if said == "passed":
                print("wine_gtest: Wine died of SIGSEGV after the program wrote its verdict; "
                      "the report says: passed", file=sys.stderr)
                return 0
            print(f"wine_gtest: SIGSEGV; the report says: {said or 'nothing (none was written)'}",
                  file=sys.stderr)
            return 1
        print(f"wine_gtest: exit status {result.returncode}", file=sys.stderr)
        return result.returncode if result.returncode > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
