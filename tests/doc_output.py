"""What the documents' command blocks show, and whether a run printed it.

A block whose lines start "$ " is a session: each "$ " line (with the lines
it continues with a trailing backslash) is a command, and the lines after
it, up to the next "$ " line, are what it prints, standard output and
standard error as a terminal shows them. A run prints what is shown when
every line is the same, but for the access time: a number of nine or more
digits stands for any number, and a date and time "YYYY-MM-DD HH:MM:SS UTC"
for any such, since they are the file's and the moment's.
"""
import re
import subprocess

FREE = [
    (re.compile(r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} UTC"), r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} UTC"),
    (re.compile(r"(?<![0-9])\d{9,}(?![0-9])"), r"\d+"),
]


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


def prints_what_is_shown(shown, printed):
    printed = "\n".join(line.rstrip() for line in printed.rstrip("\n").split("\n")) if printed else ""
    shown = "\n".join(line.rstrip() for line in shown.split("\n"))
    return pattern(shown).fullmatch(printed) is not None


def run_session(code, cwd, env, rewrite=lambda command: command):
    """Runs each command of a session in one shell, in order; returns None
    when each printed what is shown, else what went wrong."""
    for command, shown in session(code):
        ran = subprocess.run(["bash", "-e", "-c", rewrite(command)], cwd=cwd, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        if not prints_what_is_shown(shown, ran.stdout):
            return f"`{command}` (exit {ran.returncode}) printed\n{ran.stdout}\nwhere the document shows\n{shown}"
    return None
