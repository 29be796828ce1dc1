#!/usr/bin/env python3
"""doc_output.py: what a session shows against what a run printed, a table
of cases, each a fault a document could hide or a freedom it needs."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import doc_output  # noqa: E402

SHOWN = "README.md: status 0, quotient 0, remainder 1797903039, accessed 2026-12-22 01:30:39 UTC"
CASES = [
    ("the same", SHOWN, SHOWN, True),
    ("another access time", SHOWN,
     "README.md: status 0, quotient 0, remainder 1798190313, accessed 2026-12-25 09:18:33 UTC", True),
    ("a trailing newline and spaces", SHOWN, SHOWN + "  \n", True),
    ("the fields swapped", "quotient 0, remainder 1797903039", "quotient 1797903039, remainder 0", False),
    ("another status", SHOWN, SHOWN.replace("status 0", "status -1"), False),
    ("a line more", SHOWN, SHOWN + "\nmorvalen-query: cannot read the status of /nope", False),
    ("a line fewer", SHOWN + "\nsecond line", SHOWN, False),
    ("a short number is not free", "nmorvalen 0", "nmorvalen 41", False),
    ("another form of the date", SHOWN, SHOWN.replace("2026-12-22 01:30:39 UTC", "Tue Dec 22 01:30:39 2026"), False),
    ("nothing shown, nothing printed", "", "", True),
    ("nothing shown, something printed", "", "warning: something", False),
]


def main():
    failed = 0
    for name, shown, printed, expected in CASES:
        ok = doc_output.prints_what_is_shown(shown, printed) == expected
        print(f"{'ok' if ok else 'FAIL'}: {name}")
        failed += 0 if ok else 1
    steps = doc_output.session("$ g++ a.cpp \\\n    -o a\n$ ./a\nquotient 0\nremainder 1\n")
    ok = steps == [("g++ a.cpp \\\n    -o a", ""), ("./a", "quotient 0\nremainder 1")]
    print(f"{'ok' if ok else 'FAIL'}: a session's commands and what each shows: {steps}")
    failed += 0 if ok else 1
    print(f"{len(CASES) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
