#!/usr/bin/env python3
"""Runs the README's examples as a reader does, so that they cannot drift
from the code: each ```cpp NAME block is saved as NAME, and each ```sh run
block is run as written, from a folder laid out as the project's root after
the plain build (include/, examples/, README.md, the module in build/bin/,
and the root's other entries). Nothing is added to the README's commands: no flag, no
environment. Each run must succeed and print a quotient. A ```cpp c++98 NAME
block, a Windows host, is compiled as the 2005 compiler sees C++. The ```cpp
header block must be the header's own lines. A ```cmake NAME block is saved
as NAME too, and a ```sh prefix block runs as a ```sh run block does, with
the reader's PREFIX replaced by PREFIX_DIR, where a plain build installed.

    readme_examples.py README.md INCLUDE_DIR MODULE_DIR CLANGXX PREFIX_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path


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


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    readme, include, module_dir = (Path(argument).resolve() for argument in sys.argv[1:4])
    clangxx = sys.argv[4]
    prefix = Path(sys.argv[5]).resolve()
    blocks = re.findall(r"^```(\S+)[ \t]*([^\n]*)\n(.*?)^```$", readme.read_text(), re.M | re.S)
    header_lines = {line.strip() for line in (include / "morvalen.h").read_text().splitlines()}
    # The reader's environment, without what only a test would set.
    environment = {name: value for name, value in os.environ.items() if name != "LD_LIBRARY_PATH"}
    failed = 0
    sources = []
    runs = 0
    with tempfile.TemporaryDirectory(prefix="morvalen-readme-") as work:
        root = Path(work)
        (root / "include").symlink_to(include)
        (root / "examples").symlink_to(readme.parent / "examples")
        (root / "build").mkdir()
        (root / "build" / "bin").symlink_to(module_dir)
        (root / "README.md").write_bytes(readme.read_bytes())
        # The rest of a clone's root, so that a command that writes where an
        # entry of the project's stands fails here as it does there: a folder
        # as a folder (the linker replaces a link with its output), a file as
        # a link to it.
        for entry in readme.parent.iterdir():
            if not (root / entry.name).exists() and not entry.name.startswith("."):
                if entry.is_dir():
                    (root / entry.name).mkdir()
                else:
                    (root / entry.name).symlink_to(entry)
        for number, (language, info, code) in enumerate(blocks, 1):
            if (language, info) == ("cpp", "header"):
                missing = [line for line in code.splitlines() if line.strip() and line.strip() not in header_lines]
                ok, detail = not missing, f"lines not in the header: {missing}"
            elif language == "cpp" and info.startswith("c++98 "):
                ok, detail = compile_as_2005_host(root, info.split()[1], code, clangxx)
            elif language in ("cpp", "cmake") and info:
                (root / info).parent.mkdir(parents=True, exist_ok=True)
                (root / info).write_text(code)
                sources.append(info)
                continue
            elif (language, info) in (("sh", "run"), ("sh", "prefix")):
                runs += 1
                # PREFIX is the reader's own: here, the prefix a plain install made.
                command = re.sub(r"\bPREFIX\b", str(prefix), code) if info == "prefix" else code
                ran = subprocess.run(["bash", "-e", "-c", command], cwd=root, env=environment, capture_output=True,
                                     text=True)
                ok = ran.returncode == 0 and "quotient" in ran.stdout
                detail = f"exit {ran.returncode}: {ran.stdout}{ran.stderr}"
            else:
                continue
            print(f"{'ok' if ok else 'FAIL'}: block {number} ({language} {info})" + ("" if ok else f": {detail}"))
            failed += 0 if ok else 1
        commands = "\n".join(code for language, info, code in blocks if language == "sh" and info in ("run", "prefix"))
        for source in sources:
            if source not in commands and Path(source).parent.as_posix() not in commands:
                print(f"FAIL: no command of the README builds {source}")
                failed += 1
    if not sources or runs == 0:
        print("FAIL: the README has no C++ example to save and run")
        failed += 1
    print(f"{len(sources)} examples, {runs} runs, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
