#!/usr/bin/env python3
"""Compiles and runs the README's C++ examples, so that they cannot drift
from the code: each ```cpp block is a whole program, built against the
header and the module and run on the README itself. The ```cpp header block
must be the header's own lines.

    readme_examples.py README.md INCLUDE_DIR MODULE_DIR CXX
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    readme, include, module_dir, cxx = sys.argv[1:]
    blocks = re.findall(r"^```(cpp[^\n]*)\n(.*?)^```$", Path(readme).read_text(), re.M | re.S)
    header_lines = {line.strip() for line in (Path(include) / "morvalen.h").read_text().splitlines()}
    failed = 0
    programs = 0
    with tempfile.TemporaryDirectory(prefix="morvalen-readme-") as work:
        for number, (info, code) in enumerate(blocks, 1):
            if info.strip() == "cpp header":
                missing = [line for line in code.splitlines() if line.strip() and line.strip() not in header_lines]
                ok, detail = not missing, f"lines not in the header: {missing}"
            else:
                programs += 1
                source = Path(work) / f"example{number}.cpp"
                binary = Path(work) / f"example{number}"
                source.write_text(code)
                built = subprocess.run([cxx, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I", include, str(source),
                                        "-L", module_dir, "-lmorvalen", "-ldl", f"-Wl,-rpath,{module_dir}", "-o",
                                        str(binary)], capture_output=True, text=True)
                if built.returncode != 0:
                    ok, detail = False, built.stderr
                else:
                    environment = dict(os.environ, LD_LIBRARY_PATH=module_dir)
                    ran = subprocess.run([str(binary), readme], capture_output=True, text=True, env=environment)
                    ok = ran.returncode == 0 and "quotient" in ran.stdout
                    detail = f"exit {ran.returncode}: {ran.stdout}{ran.stderr}"
            print(f"{'ok' if ok else 'FAIL'}: block {number} ({info.strip()})" + ("" if ok else f": {detail}"))
            failed += 0 if ok else 1
    if programs == 0:
        print("FAIL: the README has no C++ example")
        failed += 1
    print(f"{len(blocks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
