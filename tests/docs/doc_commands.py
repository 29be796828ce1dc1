#!/usr/bin/env python3
"""Holds every command of the documents to being run, or to saying why not.

    doc_commands.py check ROOT DOC...
    doc_commands.py run ROOT DOC...
    doc_commands.py run-marked WHO FOLDER DOC

Each fenced block of commands (sh, bat, console and the like, or one whose
first line is a "$ " prompt) names in its info string who runs it:

  run, prefix  the README's examples (tests/docs/readme_examples.py)
  ci           the test command (.ci/run) or a command it runs as written
  after        this script's `run`, from ROOT, once every tree is built and
               the packages are made (the test command's last stage)
  release      the release's test (tests/release/release_test.sh), in the
               folder of a release it cut, as a user who downloaded it
  not-run      nobody; the next paragraph starts "Not run by the tests:" and
               gives the reason (in an HTML comment, where readers need
               not see it)

A block of "$ " lines is a session, which shows what each command prints;
where it is run, each command must print that (tests/docs/doc_output.py). A
fenced block in any other language than those of commands and of the
sources the documents show (cpp, c, cmake, python, json), or none, fails
`check`: a block of commands in an unknown language (text, zsh) would
otherwise be run by nobody unseen.

A command (`ctest ...`, `cmake ...`, `scripts/...`) in a table's column
headed "run" or "command" is run by nobody as written either, so the paragraph after its table gives
the reason in the same words. `check` fails on a block or table that is
neither run nor marked. `run` runs the `after` blocks in the documents'
order, each failing at its first command that fails (tests/docs/doc_output.py),
and holds what it cannot run to something it can: each `ctest
--preset P -R PATTERN` of a not-run block or table selects a test of P, each
`cmake --workflow --preset P` names a workflow preset, each script exists.
`run-marked` runs DOC's blocks marked WHO from FOLDER in the same way: the
release's test runs the ```sh release block so, in the folder of a release.
A mark that holds prose to a session's streams or statuses and speaks of
nothing fails `check`.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import doc_output  # noqa: E402

SHELLS = {"sh", "bash", "shell", "console", "bat", "cmd", "powershell", "ps1"}
SOURCES = {"cpp", "c", "cmake", "python", "json"}
WHO = {"run", "prefix", "ci", "after", "release", "not-run"}
REASON = "Not run by the tests:"
COMMAND_WORDS = ("ctest ", "cmake ", "cpack ", "scripts/", "bash ", "python3 ", "apt ", "apt-get ", "sudo ")
FENCE = re.compile(r"^```(\S*)[ \t]*([^\n]*)\n(.*?)^```[ \t]*$", re.M | re.S)


class Block:
    def __init__(self, doc, line, language, who, code, after):
        self.doc, self.line, self.language, self.who, self.code = doc, line, language, who, code
        self.next_paragraph = after

    def where(self):
        return f"{self.doc.name}:{self.line} ({self.language or 'no language'}{' ' + self.who if self.who else ''})"


def next_paragraph(text):
    """The first paragraph of TEXT that is not blank, without the comment's
    marks where it is one (the README gives its reasons so, unseen)."""
    paragraph = text.lstrip("\n").split("\n\n", 1)[0]
    return paragraph[4:].removesuffix("-->").strip() if paragraph.startswith("<!--") else paragraph


def unknown_languages(doc):
    """(line, language) of each fenced block in a language that is neither
    of commands nor of sources."""
    text = doc.read_text()
    return [(text.count("\n", 0, match.start()) + 1, match.group(1)) for match in FENCE.finditer(text)
            if match.group(1) and match.group(1) not in SHELLS | SOURCES]


def blocks_of(doc):
    text = doc.read_text()
    found = []
    for match in FENCE.finditer(text):
        language, info, code = match.groups()
        is_commands = language in SHELLS or (not language and code.startswith("$ "))
        if not is_commands:
            continue
        who = info.split()[0] if info.split() else ""
        line = text.count("\n", 0, match.start()) + 1
        found.append(Block(doc, line, language, who, code, next_paragraph(text[match.end():])))
    return found


def tables_of(doc):
    """(line, commands, paragraph after) for each table that holds a command."""
    lines = doc.read_text().split("\n")
    tables = []
    number = 0
    while number < len(lines):
        if not lines[number].startswith("|"):
            number += 1
            continue
        start = number
        rows = []
        while number < len(lines) and lines[number].startswith("|"):
            rows.append(lines[number])
            number += 1
        # The columns of commands are those headed "run" or "command".
        header = [cell.strip() for cell in re.split(r"(?<!\\)\|", rows[0])[1:-1]]
        columns = [index for index, cell in enumerate(header) if cell in ("run", "command")]
        commands = []
        for row in rows[2:]:
            cells = re.split(r"(?<!\\)\|", row)[1:-1]
            for index in columns:
                for span in re.findall(r"`([^`]+)`", cells[index] if index < len(cells) else ""):
                    if span.startswith(COMMAND_WORDS):
                        commands.append(span.replace("\\|", "|"))
        if commands:
            tables.append((start + 1, commands, next_paragraph("\n".join(lines[number:]))))
    return tables


def command_lines(code):
    """Each command of a block: continuations joined, prompts and comments cut."""
    joined = re.sub(r"\\\n\s*", " ", code)
    commands = []
    for line in joined.split("\n"):
        line = line[2:] if line.startswith("$ ") else line
        try:
            words = shlex.split(line, comments=True)
        except ValueError:
            words = line.split()
        if words:
            commands.append(line.split(" #")[0].strip())
    return commands


def check(root, docs):
    failed = []
    for doc in docs:
        for block in blocks_of(doc):
            if block.who not in WHO:
                failed.append(f"{block.where()}: no test runs this block, and it says not why: mark it "
                              f"`{block.language} not-run` with a paragraph \"{REASON} ...\" after it, or run it")
            elif block.who in ("run", "prefix") and doc.name != "README.md":
                failed.append(f"{block.where()}: only the README's examples are run as `{block.who}`")
            elif block.who == "not-run" and (not block.next_paragraph.startswith(REASON)
                                             or not block.next_paragraph[len(REASON):].strip()):
                failed.append(f"{block.where()}: marked not-run, and the paragraph after it does not start "
                              f"\"{REASON}\" with a reason")
            elif block.who == "ci":
                runs = commands_of_the_test_command(root)
                for command in command_lines(block.code):
                    if command not in runs:
                        failed.append(f"{block.where()}: the test command does not run `{command}` as written")
        failed += [f"{doc.name}: {failure}" for failure in doc_output.session_claims(doc.read_text())[1]]
        for line, language in unknown_languages(doc):
            failed.append(f"{doc.name}:{line}: a block in `{language}`, which is neither a shell's nor a source's: "
                          f"give it the language of what it holds (sh, console, cpp ...), or none for output")
        for line, commands, after in tables_of(doc):
            if not after.startswith(REASON) or not after[len(REASON):].strip():
                failed.append(f"{doc.name}:{line}: a table of commands ({commands[0]} ...) that no test runs "
                              f"as written, and the paragraph after it does not start \"{REASON}\" with a reason")
    return failed


def commands_of_the_test_command(root):
    listed = subprocess.run(["bash", str(root / "scripts" / "test.sh"), "--list"], cwd=root, capture_output=True,
                            text=True, check=True)
    # The test command itself, as CI runs it.
    ci = [line for line in (root / ".ci" / "run").read_text().splitlines() if line and not line.startswith("#")]
    # Each stage's line: its name, then its command, and why it is skipped
    # where it is.
    return {re.sub(r"\s*\(skipped: .*\)$", "", line.split(None, 1)[1])
            for line in listed.stdout.splitlines() if " " in line} | set(ci)


def reader_environment():
    """The reader's environment, without what only a test would set."""
    return {name: value for name, value in os.environ.items()
            if name not in ("LD_LIBRARY_PATH", "CMAKE_GENERATOR", "CMAKE_PREFIX_PATH")}


def selects_something(root, command):
    """Why COMMAND, one that cannot run here as written, names nothing; or None.
    Each command of an `&&` list is held so."""
    if " && " in command:
        return next(filter(None, (selects_something(root, part) for part in command.split(" && "))), None)
    try:
        words = shlex.split(command)
    except ValueError as error:
        return f"`{command}` is not a shell command: {error}"
    if words[:2] == ["ctest", "--preset"] and "-R" in words:
        preset, pattern = words[2], words[words.index("-R") + 1]
        listed = subprocess.run(["ctest", "--preset", preset, "-N", "-R", pattern], cwd=root, capture_output=True,
                                text=True)
        total = re.search(r"Total Tests: (\d+)", listed.stdout)
        if listed.returncode != 0 or not total or total.group(1) == "0":
            return f"`{command}` selects no test of {preset}: {listed.stdout[-300:]}{listed.stderr[-300:]}"
    elif words[:3] == ["cmake", "--workflow", "--preset"]:
        presets = json.loads((root / "CMakePresets.json").read_text())
        if words[3] not in {preset["name"] for preset in presets.get("workflowPresets", [])}:
            return f"`{command}`: no workflow preset {words[3]}"
    else:
        for word in words[:2]:
            if word.startswith(("scripts/", "tests/")) and not (root / word).is_file():
                return f"`{command}`: {word} does not exist"
    return None


def run(root, docs):
    failed = check(root, docs)
    environment = reader_environment()
    for doc in docs:
        claims = doc_output.session_claims(doc.read_text())[0]
        for block in blocks_of(doc):
            if block.who == "after" and doc_output.is_session(block.code):
                wrong = doc_output.run_session(block.code, root, environment, claims=claims.get(block.line, ()))
                print(f"{'ok' if wrong is None else 'FAIL'}: {block.where()}")
                if wrong is not None:
                    failed.append(f"{block.where()}: {wrong[-2000:]}")
            elif block.who == "after":
                failed += run_block(block, root, environment)
            elif block.who == "not-run":
                failed += [f"{block.where()}: {why}" for command in command_lines(block.code)
                           if (why := selects_something(root, command))]
        for line, commands, _ in tables_of(doc):
            failed += [f"{doc.name}:{line}: {why}" for command in commands if (why := selects_something(root, command))]
    return failed


def run_block(block, folder, environment):
    status, printed = doc_output.run_lines(block.code, folder, environment)
    print(f"{'ok' if status == 0 else 'FAIL'}: {block.where()}")
    if status == 0:
        print(printed, end="")
        return []
    return [f"{block.where()}: exit {status}: {printed[-2000:]}"]


def run_marked(who, folder, doc):
    blocks = [block for block in blocks_of(doc) if block.who == who]
    if not blocks:
        return [f"{doc.name} has no block marked {who}"]
    return [failure for block in blocks for failure in run_block(block, folder, reader_environment())]


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "run-marked":
        failed = run_marked(sys.argv[2], Path(sys.argv[3]).resolve(), Path(sys.argv[4]).resolve())
    elif len(sys.argv) >= 4 and sys.argv[1] in ("check", "run"):
        root = Path(sys.argv[2]).resolve()
        docs = [Path(doc).resolve() for doc in sys.argv[3:]]
        failed = (check if sys.argv[1] == "check" else run)(root, docs)
    else:
        sys.exit(__doc__)
    for failure in failed:
        print(f"FAIL: {failure}")
    print(f"{sys.argv[1]}: {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
