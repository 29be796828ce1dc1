#!/usr/bin/env python3
"""README.txt's table of where the two Windows DLLs differ names every path
form for which the parity suite expects the reference build and the
runtime-free build to differ, and no other.

    readme_txt_differences.py PATH_FORMS_TEST README_TXT_TEMPLATE
"""
import re
import sys

# The parity suite's name of each form, and the row README.txt gives it.
ROWS = {
    "BareDrive": 'a bare drive ("C:")',
    "LongPathPrefix": '"\\\\?\\" before a path',
}
# Rows that are not path forms: the access times the runtime cannot
# represent, and the hour of local time.
OTHER_ROWS = ["an access time before 1970 or", "a time near a daylight-saving"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    suite = open(sys.argv[1]).read()
    readme = open(sys.argv[2]).read()
    # {"Name", [](...) {...}, {native, reference, runtime_free[, Wine's runtime]}[, "README row"]},
    cases = re.findall(r'\{"(\w+)",\s*\[\]\(.*?\}\s*,\s*\{(\w+|-?\d+), (\w+|-?\d+), (\w+|-?\d+)(?:, \w+)?\}'
                       r'(?:,\s*"[^"]*")?\}', suite, re.S)
    if len(cases) < 20:
        sys.exit(f"FAIL: read only {len(cases)} path forms from {sys.argv[1]}")
    differing = {name for name, _native, reference, runtime_free in cases if reference != runtime_free}
    failures = []
    if differing != set(ROWS):
        failures.append(f"the suite expects the flavours to differ for {sorted(differing)},"
                        f" README.txt's table names {sorted(ROWS)}")
    table = readme[readme.index("Where they differ:"):]
    table = table[:table.index("\n\n", table.index("path or access time"))]
    for row in [ROWS[name] for name in sorted(differing & set(ROWS))] + OTHER_ROWS:
        if row not in table:
            failures.append(f"README.txt's table has no row '{row}'")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(cases)} path forms, {len(differing)} where the flavours differ: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
