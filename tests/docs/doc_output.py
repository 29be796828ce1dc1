"""What the documents' command blocks show, and whether a run printed it.

A block whose lines start "$ " is a session: each "$ " line (with the lines
it continues with a trailing backslash) is a command, and the lines after
it, up to the next "$ " line, are what it prints, standard output and
standard error as a terminal shows them. A run prints what is shown when
every line is the same, but for the access time: a number of nine or more
digits stands for any number, and a date and time "YYYY-MM-DD HH:MM:SS UTC"
for any such, since they are the file's and the moment's. Each stream is
read apart, and the shown lines must be the two streams' lines, each
stream's in its order. Every command exits 0 unless the prose says
otherwise by a mark.

The prose says which stream a line goes to, and which status a command
exits with, by a mark a reader does not see, right after the words it
holds to what a run does:

    ... one line on standard error<!-- stream: cannot read --> ...
    ... and it exits 1<!-- exit: /nope --> ...

A stream mark follows "standard output" or "standard error", and every
shown line of the nearest session that holds its text must come on that
stream. An exit mark follows a number, which is the status of each command
of the nearest session that holds its text. A mark that follows neither,
or whose text is in no line of its session, fails.

A block that is not a session is run line by line in one shell, and fails
at the first command that fails, wherever it stands in an `&&` list.
"""
import re
import shlex
import subprocess
import sys
from pathlib import Path

FREE = [
    (re.compile(r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} UTC"), r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} UTC"),
    (re.compile(r"(?<![0-9])\d{9,}(?![0-9])"), r"\d+"),
]
MARK = re.compile(r"(?<!`)<!--\s*(stream|exit):\s*(.*?)\s*-->")
FENCE = re.compile(r"^```(\S*)[ \t]*([^\n]*)\n(.*?)^```[ \t]*$", re.M | re.S)
STREAMS = {"standard output": "stdout", "standard error": "stderr"}


def paragraph_after_mark(document, mark, what):
    """The paragraph (or fenced block) right after MARK in DOCUMENT, a mark
    that the reader does not see; a missing mark, or nothing after it, ends
    the check with a line that names it."""
    text = Path(document).read_text()
    if mark not in text:
        sys.exit(f"FAIL: {document} has no mark {mark} before its {what}")
    after = text[text.index(mark) + len(mark):].lstrip("\n")
    # A fenced block ends at its closing fence, blank lines and all.
    paragraph = after[:after.find("\n```", 3) + 4] if after.startswith("```") else after.split("\n\n", 1)[0]
    if not paragraph.strip():
        sys.exit(f"FAIL: no {what} follows the mark {mark} in {document}")
    return paragraph


def is_session(code):
    return any(line.startswith("$ ") for line in code.splitlines())


def session(code):
    """[(command, shown output)] of a session block."""
    steps = []
    lines = code.splitlines()
    index = 0
    while index < len(lines):
        line = lines[index]
        if not line.startswith("$ "):
            if not steps:
                raise ValueError(f"a session starts with output: {line!r}")
            steps[-1][1].append(line)
            index += 1
            continue
        command = line[2:]
        while command.endswith("\\") and index + 1 < len(lines):
            index += 1
            command = command + "\n" + lines[index]
        steps.append((command, []))
        index += 1
    return [(command, "\n".join(shown)) for command, shown in steps]


def pattern(shown):
    """A regular expression that a run's output must match as a whole."""
    parts = []
    at = 0
    matches = sorted((match.start(), match.end(), replacement) for expression, replacement in FREE
                     for match in expression.finditer(shown))
    for start, end, replacement in matches:
        if start < at:
            continue
        parts.append(re.escape(shown[at:start]))
        parts.append(replacement)
        at = end
    parts.append(re.escape(shown[at:]))
    return re.compile("".join(parts))


def lines_of(text):
    return [line.rstrip() for line in text.rstrip("\n").split("\n")] if text.strip("\n") else []


def prints_what_is_shown(shown, printed):
    return streams_of(shown, printed, "") is not None


def streams_of(shown, stdout, stderr):
    """The stream of each shown line, where the shown lines are the lines of
    STDOUT and of STDERR, each in its order; else None."""
    shown_lines = lines_of(shown)
    streams = {"stdout": lines_of(stdout), "stderr": lines_of(stderr)}
    seen = set()

    def assign(at, out, err):
        if at == len(shown_lines):
            return [] if out == len(streams["stdout"]) and err == len(streams["stderr"]) else None
        if (at, out, err) in seen:
            return None
        seen.add((at, out, err))
        expected = pattern(shown_lines[at])
        if out < len(streams["stdout"]) and expected.fullmatch(streams["stdout"][out]):
            rest = assign(at + 1, out + 1, err)
            if rest is not None:
                return ["stdout"] + rest
        if err < len(streams["stderr"]) and expected.fullmatch(streams["stderr"][err]):
            rest = assign(at + 1, out, err + 1)
            if rest is not None:
                return ["stderr"] + rest
        return None

    return assign(0, 0, 0)


class Claim:
    def __init__(self, kind, text, value, line):
        self.kind, self.text, self.value, self.line = kind, text, value, line

    def __str__(self):
        return f"line {self.line}'s mark <!-- {self.kind}: {self.text} -->"


def session_claims(text):
    """({line of a session block: [Claim]}, [failure]) of a document."""
    sessions = [(match.start(), match.end(), text.count("\n", 0, match.start()) + 1)
                for match in FENCE.finditer(text) if is_session(match.group(3))]
    claims, failures = {}, []
    for match in MARK.finditer(text):
        kind, mark_text = match.groups()
        line = text.count("\n", 0, match.start()) + 1
        before = re.sub(r"\s+", " ", text[max(0, match.start() - 80):match.start()]).rstrip()
        if kind == "stream":
            value = next((stream for words, stream in STREAMS.items() if before.endswith(words)), None)
            if value is None:
                failures.append(f"line {line}: <!-- stream: {mark_text} --> follows neither \"standard output\" "
                                f"nor \"standard error\", but \"{before[-30:]}\"")
                continue
        else:
            number = re.search(r"(?<![\w-])(\d+)$", before)
            if number is None:
                failures.append(f"line {line}: <!-- exit: {mark_text} --> follows no exit status, but "
                                f"\"{before[-30:]}\"")
                continue
            value = int(number.group(1))
        if not sessions:
            failures.append(f"line {line}: <!-- {kind}: {mark_text} --> speaks of no session: the document has none")
            continue
        nearest = min(sessions, key=lambda block: block[0] - match.end() if block[0] >= match.end()
                      else match.start() - block[1])
        claims.setdefault(nearest[2], []).append(Claim(kind, mark_text, value, line))
    return claims, failures


def run_session(code, cwd, env, rewrite=lambda command: command, claims=()):
    """Runs each command of a session in order; returns None when each
    printed what is shown, on the streams and with the status that CLAIMS
    give, else what went wrong."""
    steps = [(command, rewrite(shown)) for command, shown in session(code)]
    for claim in claims:
        where = [command for command, _ in steps] if claim.kind == "exit" else \
            [line for _, shown in steps for line in lines_of(shown)]
        if not any(claim.text in item for item in where):
            return f"{claim}: no {'command' if claim.kind == 'exit' else 'shown line'} of its session holds it"
    for command, shown in steps:
        ran = subprocess.run(["bash", "-e", "-c", rewrite(command)], cwd=cwd, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        printed = f"on standard output:\n{ran.stdout}\non standard error:\n{ran.stderr}"
        streams = streams_of(shown, ran.stdout, ran.stderr)
        if streams is None:
            return f"`{command}` (exit {ran.returncode}) printed\n{printed}\nwhere the document shows\n{shown}"
        exits = [claim.value for claim in claims if claim.kind == "exit" and claim.text in command]
        expected = exits[0] if exits else 0
        if ran.returncode != expected:
            return f"`{command}` exits {ran.returncode}, where the document says {expected}\n{printed}"
        for claim in claims:
            if claim.kind != "stream":
                continue
            for line, stream in zip(lines_of(shown), streams):
                if claim.text in line and stream != claim.value:
                    return f"{claim} says {claim.value}, but `{command}` printed \"{line}\" on {stream}"
    return None


def complete_commands(code):
    """The block's commands, each as many lines as it takes to be complete
    (a continued line, a compound command), comments and blank lines kept
    with the command after them."""
    commands, pending = [], ""
    for line in code.splitlines():
        pending += line + "\n"
        if pending.rstrip().endswith("\\"):
            continue
        if subprocess.run(["bash", "-n", "-c", pending], capture_output=True).returncode == 0:
            if pending.strip():
                commands.append(pending)
            pending = ""
    if pending.strip():
        commands.append(pending)
    return commands


def run_lines(code, cwd, env):
    """Runs a block that is not a session as written, in one shell; returns
    (exit status, what it printed). The first command that fails, whatever
    its place in an `&&` list, ends the block with its status and says so."""
    script = ""
    for number, command in enumerate(complete_commands(code), 1):
        first = command.strip().splitlines()[0]
        script += (f"{command}__status=$?; if [ $__status -ne 0 ]; then printf 'command %s of the block failed "
                   f"(exit %s): %s\\n' {number} \"$__status\" {shlex.quote(first)} >&2; exit $__status; fi\n")
    ran = subprocess.run(["bash", "-c", script], cwd=cwd, env=env, capture_output=True, text=True)
    return ran.returncode, ran.stdout + ran.stderr

