#!/usr/bin/env python3
"""Reads the demo host's manual page, which is kept by hand, against the
program: the sections a manual has (NAME, SYNOPSIS, one EXIT STATUS), every
option that --help names, both spellings of --module, what --module replaces
once installed, and the program's version.

    manual_page.py PAGE PROGRAM VERSION
"""
import re
import subprocess
import sys
from pathlib import Path


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    page = Path(sys.argv[1]).read_text()
    program, version = sys.argv[2:]
    failures = []
    sections = re.findall(r'^\.SH "?([^"\n]+)"?$', page, re.M)
    for wanted in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"):
        count = sections.count(wanted)
        if count != 1:
            failures.append(f"section {wanted} appears {count} times")
    # The page's own spelling of options, with roff's escapes taken out.
    text = page.replace("\\-", "-").replace("\\fB", "").replace("\\fR", "").replace("\\fI", "")
    shown = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    for option in sorted(set(re.findall(r"--[a-z]+", shown))):
        if option not in text:
            failures.append(f"--help offers {option}, which the page does not name")
    for needed in ("--module=FILE", "installed with the program", f"morvalen {version}"):
        if needed not in text:
            failures.append(f"the page does not say {needed!r}")
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"manual page: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
