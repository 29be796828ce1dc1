#!/usr/bin/env python3
"""doc_commands.py's `check` and `run` against small documents, one fault
each, and documents with none: it must fail on each fault and name it.

    doc_commands_test.py DOC_COMMANDS
"""
import subprocess
import sys
import tempfile
from pathlib import Path

FENCE = "```"
# The test command that the documents' `ci` blocks are held to.
TEST_SH = """if [ "${1:-}" = --list ]; then
    printf '%-27s %s\\n' package 'scripts/package.sh' native 'cmake --workflow --preset native'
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
    ("a not-run reason that readers do not see", 0, None, f"""
{FENCE}sh not-run
cl /I include host.cpp
{FENCE}

<!-- Not run by the tests: cl needs Windows. -->
"""),
    ("a stream mark after other words", 1, "follows neither", f"""
{FENCE}console after
$ echo oops
oops
{FENCE}

It says so on the terminal<!-- stream: oops -->.
"""),
]

# `run`: the after blocks as a reader runs them, and the sessions held to the
# streams and statuses that the prose gives.
RUN_CASES = [
    ("every command succeeds", 0, None, f"""
{FENCE}sh after
true && true
echo done
{FENCE}
"""),
    ("the first command of an && list fails, the last line succeeds", 1, "command 1 of the block failed", f"""
{FENCE}sh after
false && true
true
{FENCE}
"""),
    ("a preset that does not exist", 1, "command 1 of the block failed", f"""
{FENCE}sh after
cmake --preset no-such-preset >/dev/null && true
true
{FENCE}
"""),
    ("a line on the stream the prose names", 0, None, f"""
{FENCE}console after
$ echo oops >&2; echo fine
oops
fine
{FENCE}

Each failure goes to standard error<!-- stream: oops -->, the rest to
standard output<!-- stream: fine -->.
"""),
    ("the prose says standard error of a line on standard output", 1, "printed \"oops\" on stdout", f"""
{FENCE}console after
$ echo oops
oops
{FENCE}

Each failure goes to standard error<!-- stream: oops -->.
"""),
    ("an exit status the prose gives", 0, None, f"""
{FENCE}console after
$ echo no; exit 1
no
{FENCE}

It exits 1<!-- exit: echo no -->.
"""),
    ("an exit status the prose does not give", 1, "exits 1, where the document says 0", f"""
{FENCE}console after
$ echo no; exit 1
no
{FENCE}
"""),
    ("another exit status than the prose gives", 1, "exits 1, where the document says 2", f"""
{FENCE}console after
$ echo no; exit 1
no
{FENCE}

It exits 2<!-- exit: echo no -->.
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
        for mode, name, status, says, text in [("check", *case) for case in CASES] + \
                [("run", *case) for case in RUN_CASES]:
            doc = root / "HACKING.md"
            doc.write_text(text)
            ran = subprocess.run([sys.executable, checker, mode, str(root), str(doc)], capture_output=True,
                                 text=True)
            ok = ran.returncode == status and (says is None or says in ran.stdout)
            print(f"{'ok' if ok else 'FAIL'}: {mode}: {name}" + ("" if ok else f": exit {ran.returncode}: {ran.stdout}"))
            failed += 0 if ok else 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
