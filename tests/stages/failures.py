#!/usr/bin/env python3
"""What a failed stage prints to ctest's output, so that the failure is
named where a maintainer looks first: each test that failed in the stage's
own ctest runs, with the first failure message of its output and, for a
GoogleTest case, its values (the suites' cases before the build matrix's
cells, which are named together after them),
each "FAIL:" line of a stage that is not a ctest run, then the log's last
lines and its path.

    failures.py STAGE LOG
"""
import re
import sys

FAILED_LIST = re.compile(r"^\s*\d+ - (.+?) \(([A-Za-z ]+)\)$")
RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (.+?) \.+\s*(\*\*\*)?(\w[\w ]*?)\s+[\d.]+ sec$")
MESSAGE = re.compile(r"Failure$|FAIL|[Ee]rror|Which is|Expected|Value of|Assertion|Sanitizer|Segmentation|^CMake Error")
SHOWN = 30


# The lines after a GoogleTest failure's location that give its values.
VALUES = 6


def first_messages(lines):
    """{test: its output's first failure message}, from --output-on-failure's
    blocks after each failed result line. For a GoogleTest failure, whose
    first line is its location alone, the lines after it that say what was
    expected and what came, up to the next blank or [ line."""
    messages, current, values = {}, None, 0
    for line in lines:
        result = RESULT.match(line)
        if result:
            current = result.group(1) if result.group(2) else None
            values = 0
            continue
        if current and values and line.strip() and not line.lstrip().startswith("["):
            messages[current] += " | " + line.strip()[:200]
            values -= 1
            continue
        values = 0
        if current and current not in messages and MESSAGE.search(line):
            messages[current] = line.strip()[:200]
            if line.rstrip().endswith(": Failure"):
                values = VALUES
    return messages


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    stage, log = sys.argv[1], sys.argv[2]
    try:
        lines = open(log, errors="replace").read().splitlines()
    except OSError as error:
        print(f"{stage}: failed, and its log cannot be read: {error}")
        return
    failed, in_list = [], False
    for line in lines:
        # ctest's list of failures, not its list of the tests it skipped.
        if line.startswith("The following tests"):
            in_list = line.startswith("The following tests FAILED:")
            continue
        match = FAILED_LIST.match(line) if in_list else None
        in_list = bool(match)
        if match and match.group(1) not in failed:
            failed.append(match.group(1))
    messages = first_messages(lines)
    cells = [name for name in failed if name.startswith("build.")]
    cases = [name for name in failed if name not in cells]
    shown = 0
    if failed:
        print(f"{stage}: {len(failed)} tests failed:")
    for name in cases:
        if shown == SHOWN:
            print(f"  ... and {len(cases) - shown} more")
            break
        print(f"  {name}" + (f": {messages[name]}" if name in messages else ""))
        shown += 1
    if cells:
        print(f"  {len(cells)} cells of the build matrix: {', '.join(cells[:10])}{' ...' if len(cells) > 10 else ''}")
    fails = [line for line in lines if line.startswith("FAIL:")]
    for line in fails[:10]:
        print(f"  {line[:300]}")
    print(f"{stage}: the log's last lines:")
    for line in lines[-15:]:
        print(f"  {line}")
    print(f"{stage}: the whole log: {log}")


if __name__ == "__main__":
    main()
