#!/usr/bin/env python3
"""Ties the README's table "What each input gets" to the cases that hold the
module to it. Each case of the behaviour suite that stands for a row names
it in its own line of `--gtest_list_tests` (its parameter's PrintTo:
"NAME | row: ROW[ | status: S | Windows: W]"); every such row is one of the
table's, every row of the table is some case's, and where a case gives its
status, the row's cell on each side promises that status ("none promised":
a cell that promises none). The table is the one after the mark
<!-- inputs table --> in the README.

    readme_inputs.py README.md SUITE

A new kind of input is two edits: its case, naming its row, and the row.
"""
import re
import subprocess
import sys
from pathlib import Path

import doc_output

MARK = "<!-- inputs table -->"


def readme_rows(readme):
    rows = {}
    for line in doc_output.paragraph_after_mark(readme, MARK, "table of inputs").splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) == 3 and cells[0] not in ("input", "---"):
            rows[cells[0]] = cells[1:]
    if not rows:
        sys.exit(f"FAIL: no table of inputs follows {MARK} in {readme}")
    return rows


def listed_cases(suite):
    """{case: {"row": ..., "status": ..., "Windows": ...}} of the suite's list."""
    listed = subprocess.run([suite, "--gtest_list_tests"], capture_output=True, text=True, check=True).stdout
    cases = {}
    for line in listed.splitlines():
        if "# GetParam() = " not in line:
            continue
        name, *fields = line.split("# GetParam() = ", 1)[1].split(" | ")
        facts = dict(field.split(": ", 1) for field in fields if ": " in field)
        if "row" in facts:
            cases[f"{line.split()[0]} ({name})"] = facts
    return cases


def promised(cell):
    """The status a cell promises, if it starts with one."""
    match = re.match(r"(-1|0)\b", cell)
    return match.group(1) if match else "none promised"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = readme_rows(Path(sys.argv[1]))
    cases = listed_cases(sys.argv[2])
    failed = []
    for name, facts in sorted(cases.items()):
        row = facts["row"]
        if row not in rows:
            failed.append(f"{name} stands for the row '{row}', which the README's table does not have")
            continue
        for side, cell in (("status", rows[row][0]), ("Windows", rows[row][1])):
            if side in facts and promised(cell) != facts[side]:
                failed.append(f"the README's row '{row}' promises '{cell}' on "
                              f"{'Linux' if side == 'status' else 'Windows'}; {name} expects {facts[side]}")
    for row in rows:
        if row not in {facts["row"] for facts in cases.values()}:
            failed.append(f"the README's row '{row}' is no case's: no case of the suite names it")
    for failure in failed:
        print(f"FAIL: {failure}")
    print(f"{len(cases)} cases, {len(rows)} rows: {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
