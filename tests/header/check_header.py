#!/usr/bin/env python3
"""Compiles a host's use of every item with the public header as old
compilers see it, and as today's do, and checks that the object refers to
the module's decorated symbols, the same as hosts of today bind to:

- clang with the platform compiler's ABI, as the 2005 compiler (version
  14.00, C++98), with no headers but <stddef.h>;
- g++ as C++98, pedantic, warnings as errors;
- both as C++11 and C++20 with -Wextra, which warns of a deprecated copy.

A header that breaks the record's layout must not compile at all.

    check_header.py CLANGXX GXX NM INCLUDE_DIR
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

here = Path(__file__).resolve().parent
source = here / "uses_every_item.cpp"

windows_symbols = {
    "??0Cmorvalen@@QAE@XZ",
    "??4Cmorvalen@@QAEAAV0@ABV0@@Z",
    "?fnmorvalen@@YAHPADPAUTD1@@@Z",
    "?nmorvalen@@3HA",
}
itanium_symbols = {
    "_ZN9CmorvalenC1Ev",
    "_ZN9CmorvalenaSERKS_",
    "_Z10fnmorvalenPcP3TD1",
    "nmorvalen",
}


def undefined_symbols(nm, obj):
    listing = subprocess.run([nm, "--undefined-only", "--format=just-symbols", obj],
                             check=True, capture_output=True, text=True).stdout.split()
    # Hosts of the Windows module reach every item through its import address.
    return {name[len("__imp_"):] if name.startswith("__imp_") else name for name in listing}


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    clangxx, gxx, nm, include = sys.argv[1:]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="morvalen-header-") as work:
        work = Path(work)
        # Only <stddef.h>: the compiler's own, alone in a directory with the
        # pieces it includes itself (clang 19's __stddef_*.h).
        only_stddef = work / "only-stddef"
        only_stddef.mkdir()
        resource = subprocess.run([clangxx, "-print-resource-dir"], check=True, capture_output=True,
                                  text=True).stdout.strip()
        for header in [Path(resource) / "include" / "stddef.h", *(Path(resource) / "include").glob("__stddef_*.h")]:
            shutil.copy(header, only_stddef)

        old_windows = [clangxx, "--target=i686-pc-windows-msvc", "-fms-compatibility-version=14.00", "-std=c++98",
                       "-ffreestanding", "-nostdinc", "-isystem", str(only_stddef),
                       "-Wall", "-Wextra", "-Werror"]
        old_gnu = [gxx, "-std=c++98", "-pedantic-errors", "-Wall", "-Wextra", "-Werror"]
        cases = [
            ("platform ABI, version 14.00, C++98, only <stddef.h>", old_windows, [], windows_symbols),
            ("g++, C++98, pedantic", old_gnu, [], itanium_symbols),
            # Copying a Cmorvalen under today's warnings, with the same four
            # symbols and no copy constructor among them.
            *((f"{label}, C++{std}, -Wextra", flags + [f"-std=c++{std}"], [], symbols)
              for std in ("11", "20")
              for label, flags, symbols in (
                  ("g++", [gxx, "-pedantic-errors", "-Wall", "-Wextra", "-Werror"], itanium_symbols),
                  ("platform ABI", [clangxx, "--target=i686-pc-windows-msvc", "-ffreestanding", "-nostdinc",
                                    "-isystem", str(only_stddef), "-Wall", "-Wextra", "-Werror"], windows_symbols))),
            # A 16-bit int would change the record: the header must refuse it.
            ("a record of another layout is refused", old_gnu, ["-Dint=short"], None),
        ]
        for name, compiler, extra, expected in cases:
            obj = work / "uses_every_item.o"
            result = subprocess.run(compiler + extra + ["-I", include, "-c", str(source), "-o", str(obj)],
                                    capture_output=True, text=True)
            if expected is None:
                ok = result.returncode != 0 and "morvalen_layout_" in result.stderr
                detail = "compiled" if result.returncode == 0 else "refused"
            elif result.returncode != 0:
                ok, detail = False, result.stderr
            else:
                symbols = undefined_symbols(nm, obj)
                ok = symbols == expected
                detail = f"refers to {sorted(symbols)}"
            print(f"{'ok' if ok else 'FAIL'}: {name}" + ("" if ok else f": {detail}"))
            failed += 0 if ok else 1
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
