#!/usr/bin/env python3
"""Runs the README's examples as a reader does, so that they cannot drift
from the code, in a copy of the checkout's files (what a clone holds), from
its root, in the README's order: each ```cpp NAME and ```cmake NAME block is
saved as NAME, and each ```sh run and ```sh prefix block is run as written
(the prefix blocks install, use and remove the plain build's install). Nothing is added to the
README's commands: no flag, no environment; in a ```sh prefix block the
reader's own PREFIX is a folder of the test's. A block of "$ " lines (a
```console run or prefix block) is a session: each command must print what
the README shows after it (tests/docs/doc_output.py), on the stream and with
the exit status that the README's prose gives. Any other block must succeed
at every command, and each that queries README.md must print a quotient. A ```cpp
c++98 NAME block, a Windows host, is compiled as the 2005 compiler sees
C++. The ```cpp header block must be the header's own lines, in its order.

    readme_examples.py README.md CLANGXX
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import doc_output  # noqa: E402


# What a Windows host of the 2005 compiler's era includes besides the header:
# with no platform SDK here, a declaration of printf stands in for the SDK's
# <stdio.h>, so this shows the C++ and the header, not the SDK.
STDIO_STAND_IN = 'extern "C" int __cdecl printf(const char* format, ...);\n'


def compile_as_2005_host(root, name, code, clangxx):
    stand_in = root / "sdk-stand-in"
    stand_in.mkdir(exist_ok=True)
    (stand_in / "stdio.h").write_text(STDIO_STAND_IN)
    (root / name).write_text(code)
    built = subprocess.run([clangxx, "--target=i686-pc-windows-msvc", "-fms-compatibility-version=14.00",
                            "-std=c++98", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-nostdlibinc",
                            "-isystem", str(stand_in), "-I", "include", name], cwd=root, capture_output=True,
                           text=True)
    return built.returncode == 0, built.stderr


def copy_of_checkout(source, root):
    """The files a clone of SOURCE holds, as git lists them, with their modes;
    where SOURCE is no git work tree (an unpacked release tarball), its
    files but its build folder."""
    listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        shutil.copytree(source, root, symlinks=True, ignore=lambda folder, names:
                        ["build", ".git"] if Path(folder) == source else [])
        return
    for name in filter(None, listed.stdout.decode().split("\0")):
        target = root / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source / name, target, follow_symlinks=False)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    readme = Path(sys.argv[1]).resolve()
    clangxx = sys.argv[2]
    text = readme.read_text()
    blocks = [(text.count("\n", 0, match.start()) + 1, *match.groups())
              for match in re.finditer(r"^```(\S+)[ \t]*([^\n]*)\n(.*?)^```$", text, re.M | re.S)]
    claims = doc_output.session_claims(text)[0]
    header_lines = [line.strip() for line in (readme.parent / "include" / "morvalen.h").read_text().splitlines()]
    # The reader's environment, without what only a test would set.
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("LD_LIBRARY_PATH", "CMAKE_GENERATOR", "CMAKE_PREFIX_PATH")}
    failed = 0
    sources = []
    runs = 0
    # The reader's PREFIX goes into the commands as it is, so it is a folder
    # whose path the shell reads as one word: in /tmp, whatever TMPDIR is
    # (a checkout's own, with a space in its path, say).
    with tempfile.TemporaryDirectory(prefix="morvalen-readme-") as work, \
            tempfile.TemporaryDirectory(prefix="morvalen-readme-prefix-", dir="/tmp") as prefix_folder:
        root = Path(work) / "clone"
        prefix = Path(prefix_folder) / "prefix"
        copy_of_checkout(readme.parent, root)
        for number, (line, language, info, code) in enumerate(blocks, 1):
            if (language, info) == ("cpp", "header"):
                # The header's own lines, in the header's order.
                shown = [text.strip() for text in code.splitlines() if text.strip()]
                at, missing = 0, []
                for shown_line in shown:
                    try:
                        at = header_lines.index(shown_line, at) + 1
                    except ValueError:
                        missing.append(shown_line)
                ok, detail = not missing, f"lines not in the header, or not in its order: {missing}"
            elif language == "cpp" and info.startswith("c++98 "):
                ok, detail = compile_as_2005_host(root, info.split()[1], code, clangxx)
            elif language in ("cpp", "cmake") and info:
                (root / info).parent.mkdir(parents=True, exist_ok=True)
                (root / info).write_text(code)
                sources.append(info)
                continue
            elif language in ("sh", "console") and info in ("run", "prefix"):
                runs += 1
                def with_prefix(command, info=info):
                    return re.sub(r"\bPREFIX\b", str(prefix), command) if info == "prefix" else command
                if doc_output.is_session(code):
                    # Each command prints what the README shows after it.
                    detail = doc_output.run_session(code, root, environment, with_prefix, claims.get(line, ()))
                    ok = detail is None
                else:
                    status, printed = doc_output.run_lines(with_prefix(code), root, environment)
                    ok = status == 0 and ("README.md" not in code or "quotient" in printed)
                    detail = f"exit {status}: {printed}"
                # The removal leaves nothing of the install behind, no folder
                # either.
                left = [str(path) for path in prefix.rglob("*")] if prefix.exists() else []
                if ok and "install_manifest.txt" in code and left:
                    ok, detail = False, f"left in the prefix: {left}"
            else:
                continue
            print(f"{'ok' if ok else 'FAIL'}: block {number}, line {line} ({language} {info})"
                  + ("" if ok else f": {detail}"))
            failed += 0 if ok else 1
        commands = "\n".join(code for _, language, info, code in blocks
                             if language in ("sh", "console") and info in ("run", "prefix"))
        for source in sources:
            # A file in a folder of its own is built by naming its folder.
            folder = Path(source).parent
            if source not in commands and (folder == Path(".") or folder.as_posix() not in commands):
                print(f"FAIL: no command of the README builds {source}")
                failed += 1
    if not sources or runs == 0:
        print("FAIL: the README has no C++ example to save and run")
        failed += 1
    print(f"{len(sources)} examples, {runs} runs, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
