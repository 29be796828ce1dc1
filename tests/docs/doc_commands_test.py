#!/usr/bin/env python3
"""doc_commands.py's `check` against small documents, one fault each, and
one document with none: it must fail on each fault and name it.

    doc_commands_test.py DOC_COMMANDS
"""
import subprocess
import sys
import tempfile
from pathlib import Path

FENCE = "```"
# The test command that the documents' `ci` blocks are held to.
TEST_SH = """if [ "${1:-}" = --list ]; then
    printf '%s\\n' 'scripts/package.sh' 'cmake --workflow --preset native'
    exit 0
fi
exit 3
"""

CASES = [
    ("every block and table marked", 0, None, f"""
{FENCE}sh ci
scripts/package.sh
{FENCE}

{FENCE}sh not-run
cl /I include host.cpp
{FENCE}

Not run by the tests: cl needs Windows.

| change | run |
| --- | --- |
| the query | `ctest --preset native` |

Not run by the tests: it runs the suite that the test command runs.

{FENCE}
-- output, not a command
{FENCE}
"""),
    ("a block that says nothing", 1, "no test runs this block", f"""
{FENCE}sh
scripts/package.sh
{FENCE}
"""),
    ("a bat block that says nothing", 1, "no test runs this block", f"""
{FENCE}bat
cl /I include host.cpp
{FENCE}
"""),
    ("a prompt in a block with no language", 1, "no test runs this block", f"""
{FENCE}
$ morvalen-query README.md
{FENCE}
"""),
    ("not-run without a reason", 1, "does not start", f"""
{FENCE}sh not-run
cl /I include host.cpp
{FENCE}

It builds the host.
"""),
    ("not-run with an empty reason", 1, "does not start", f"""
{FENCE}sh not-run
cl /I include host.cpp
{FENCE}

Not run by the tests:
"""),
    ("a ci line that the test command does not run", 1, "does not run `scripts/bench.sh` as written", f"""
{FENCE}sh ci
scripts/package.sh
scripts/bench.sh
{FENCE}
"""),
    ("a table of commands with no reason", 1, "a table of commands", """
| change | run |
| --- | --- |
| the query | `ctest --preset native -R 'a\\|b'` |
"""),
    ("a block of commands in a language the check does not know", 1, "neither a shell's nor a source's", f"""
{FENCE}text
scripts/package.sh
{FENCE}
"""),
    ("a block in zsh", 1, "neither a shell's nor a source's", f"""
{FENCE}zsh
scripts/package.sh
{FENCE}
"""),
    ("an example run outside the README", 1, "only the README's examples", f"""
{FENCE}sh run
scripts/package.sh
{FENCE}
"""),
]


def main():
    checker = sys.argv[1]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="morvalen-doc-commands-") as work:
        root = Path(work)
        (root / "scripts").mkdir()
        (root / "scripts" / "test.sh").write_text(TEST_SH)
        (root / ".ci").mkdir()
        (root / ".ci" / "run").write_text("#!/usr/bin/env bash\nscripts/test.sh\n")
        for name, status, says, text in CASES:
            doc = root / "HACKING.md"
            doc.write_text(text)
            ran = subprocess.run([sys.executable, checker, "check", str(root), str(doc)], capture_output=True,
                                 text=True)
            ok = ran.returncode == status and (says is None or says in ran.stdout)
            print(f"{'ok' if ok else 'FAIL'}: {name}" + ("" if ok else f": exit {ran.returncode}: {ran.stdout}"))
            failed += 0 if ok else 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
