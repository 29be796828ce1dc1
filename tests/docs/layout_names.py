#!/usr/bin/env python3
"""HACKING's Layout names every file of src/ by its name, every top-level
folder and every folder of tests/, so that a new one is said once where a
maintainer looks first: the block after the mark <!-- layout -->. A line's
first column names paths, the first in full and those after its commas
beside it ("tests/demo/, header/" names tests/header/). The build trees and
folders whose names start with a dot are not the checkout's own.

    layout_names.py HACKING.md SOURCE_DIR
"""
import re
import sys
from pathlib import Path

import doc_output


def named_paths(layout):
    named = set()
    for line in layout.splitlines():
        column = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]
        if not column:
            continue
        names = [name.strip() for name in column.split(",")]
        parent = str(Path(names[0].rstrip("/")).parent)
        named.add(names[0])
        for name in names[1:]:
            named.add(name if parent == "." else f"{parent}/{name}")
    return named


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    layout = doc_output.paragraph_after_mark(sys.argv[1], "<!-- layout -->", "layout")
    source = Path(sys.argv[2])
    files = sorted(str(path.relative_to(source)) for path in (source / "src").rglob("*") if path.is_file())
    missing = [name for name in files if Path(name).name not in layout]
    folders = [f"{path.name}/" for path in source.iterdir()
               if path.is_dir() and path.name != "build" and not path.name.startswith(".")]
    folders += [f"tests/{path.name}/" for path in (source / "tests").iterdir() if path.is_dir()]
    named = named_paths(layout)
    missing += sorted(folder for folder in folders if not any(name.startswith(folder) for name in named))
    for name in missing:
        print(f"FAIL: HACKING's Layout does not name {name}")
    print(f"{len(files)} files of src/ and {len(folders)} folders, {len(missing)} not named")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
