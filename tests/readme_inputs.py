#!/usr/bin/env python3
"""Ties the README's table "What each input gets" to the tests that hold the
module to it: every case of the bad-input suite (tests/behaviour/
bad_input_test.cpp) and the path forms the table names
(tests/behaviour/path_forms_test.cpp) is one of the table's rows, every row
is some test's, and each status the suites expect is the one the row
promises, on Linux and, where a path form gives one, on Windows.

    readme_inputs.py README.md TESTS_DIR

A new case of the suite fails this until ROWS says which row it is and the
row promises its status.
"""
import re
import sys
from pathlib import Path

# The row of the README's table that each test stands for.
ROWS = {
    # bad_input_test.cpp's cases and tests
    "EmptyPath": "an empty path, a missing file, a missing folder on the way",
    "MissingFile": "an empty path, a missing file, a missing folder on the way",
    "MissingDirectoryOnTheWay": "an empty path, a missing file, a missing folder on the way",
    "DanglingSymlink": "a dangling symbolic link, a loop of links",
    "SymlinkLoop": "a dangling symbolic link, a loop of links",
    "TrailingSeparatorOnAFile": "a file's name with a separator after it (`file/`)",
    "LongerThanThePathLimit": "a path longer than the system's limit",
    "Directory": "an existing file or directory, a file over 4 GiB",
    "FifoDoesNotBlock": "a FIFO",
    "SymlinkToAFileIsFollowed": "a symbolic link",
    "NameNotValidUtf8": "a name that is not valid UTF-8",
    "FileOverFourGiB": "an existing file or directory, a file over 4 GiB",
    "NullPathFailsWithoutReachingThePlatform": "a null `path`",
    "NullRecordStillGetsTheStatus": "a null `out`",
    # path_forms_test.cpp's forms that the table names
    "File": "an existing file or directory, a file over 4 GiB",
    "FileTrailingSlash": "a file's name with a separator after it (`file/`)",
    "DirectoryTrailingSlash": "a directory's name with a separator after it (`dir/`, not a root)",
}
# The path forms that stand for a row; the others are the Windows builds'
# own table's.
PATH_FORMS = {"File", "FileTrailingSlash", "DirectoryTrailingSlash"}


def readme_rows(readme):
    text = readme.read_text()
    at = text.index("## What each input gets")
    rows = {}
    for line in text[at:text.index("\n## ", at + 1)].splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) == 3 and cells[0] not in ("input", "---"):
            rows[cells[0]] = cells[1:]
    return rows


def promised(cell):
    """The status a cell promises, if it starts with one."""
    match = re.match(r"(-1|0)\b", cell)
    return int(match.group(1)) if match else None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = readme_rows(Path(sys.argv[1]))
    tests = Path(sys.argv[2])
    bad_input = (tests / "bad_input_test.cpp").read_text()
    # Each case: its name, then its status after its lambda.
    cases = {name: (int(status), None) for name, status in
             re.findall(r'^    \{"(\w+)",\n.*?^     (-?\d+)[,}]', bad_input, re.M | re.S)}
    cases.update({name: (None, None) for name in re.findall(r"^TEST_F\(BadInputTest, (\w+)\)", bad_input, re.M)
                  if name in ROWS})
    forms = re.findall(r'^    \{"(\w+)",.*?\{(-?\d+|\w+), (-?\d+|\w+), (-?\d+|\w+)\}\}', (tests / "path_forms_test.cpp")
                       .read_text(), re.M | re.S)
    for name, posix, reference, runtime_free in forms:
        if name in PATH_FORMS:
            windows = int(reference) if reference == runtime_free and reference.lstrip("-").isdigit() else None
            cases[name] = (int(posix), windows)
    failed = []
    for name, (linux, windows) in sorted(cases.items()):
        row = ROWS.get(name)
        if row is None:
            failed.append(f"the test {name} stands for no row of the README's table: add it to ROWS in {__file__}, "
                          "and the row to the README's table if it is a new kind of input")
        elif row not in rows:
            failed.append(f"the test {name} stands for the row '{row}', which the README's table does not have")
        else:
            for platform, status, cell in (("Linux", linux, rows[row][0]), ("Windows", windows, rows[row][1])):
                if status is not None and promised(cell) != status:
                    failed.append(f"the README's row '{row}' promises '{cell}' on {platform}; {name} expects {status}")
    for row in rows:
        if row not in {ROWS[name] for name in cases if name in ROWS}:
            failed.append(f"the README's row '{row}' is no test's: no case of the suites stands for it")
    for failure in failed:
        print(f"FAIL: {failure}")
    print(f"{len(cases)} tests, {len(rows)} rows: {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
