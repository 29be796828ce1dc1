#!/usr/bin/env python3
"""failures.py over a stage's log as ctest writes it with
--output-on-failure: a GoogleTest case that failed must be named with its
location and the values it compared, and a test whose message is one line
with that line.

    failures_test.py FAILURES_PY WORK
"""
import os
import subprocess
import sys

LOG = """Test project /somewhere/build/native
    Start 12: Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor
12/20 Test #12: Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor ...***Failed    0.01 sec
Running main() from gtest_main.cc
Note: Google Test filter = Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor
[ RUN      ] Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor
/somewhere/tests/behaviour/access_time_test.cpp:57: Failure
Expected equality of these values:
  record.quotient
    Which is: 0
  row.quotient
    Which is: 1

[  FAILED  ] Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor (0 ms)
13/20 Test #13: module.elf ...........................***Failed    0.05 sec
FAIL: exports ['x'], expected ['y']
module checks: failed

The following tests FAILED:
\t 12 - Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor (Failed)
\t 13 - module.elf (Failed)
Errors while running CTest
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    os.makedirs(sys.argv[2], exist_ok=True)
    log = os.path.join(sys.argv[2], "stage.log")
    with open(log, "w") as file:
        file.write(LOG)
    summary = subprocess.run([sys.executable, sys.argv[1], "native", log], capture_output=True, text=True).stdout
    lines = summary.splitlines()
    failures = []
    expected = ("  Seconds/AccessTimeTest.FillsQuotientAndRemainderOfLow32Bits/Divisor: "
                "/somewhere/tests/behaviour/access_time_test.cpp:57: Failure | Expected equality of these values: | "
                "record.quotient | Which is: 0 | row.quotient | Which is: 1")
    if expected not in lines:
        failures.append(f"the GoogleTest case is not named with its values:\n{summary}")
    if "  module.elf: FAIL: exports ['x'], expected ['y']" not in lines:
        failures.append(f"module.elf is not named with its message:\n{summary}")
    for failure in failures:
        print(f"FAIL: {failure}")
    print("failures: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
