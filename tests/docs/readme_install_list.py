#!/usr/bin/env python3
"""Checks the README's list of installed files against an installed prefix:
every file it names is there, and every file there is one it names (a name
that ends in / stands for the folder's files). The list is the one after
the mark <!-- installed files -->.

    readme_install_list.py README.md PREFIX
"""
import re
import sys
from pathlib import Path

import doc_output


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    listing = doc_output.paragraph_after_mark(sys.argv[1], "<!-- installed files -->", "list of installed files")
    prefix = Path(sys.argv[2])
    # The paths: what lies in backquotes and has a folder in it.
    named = [name for name in re.findall(r"`([^`$]+)`", listing) if "/" in name]
    installed = {str(path.relative_to(prefix)) for path in prefix.rglob("*") if not path.is_dir()}
    failed = 0
    for name in named:
        present = any(path.startswith(name) for path in installed) if name.endswith("/") else name in installed
        if not present:
            print(f"FAIL: the README names {name}, which is not installed")
            failed += 1
    for path in sorted(installed):
        if not any(path == name or (name.endswith("/") and path.startswith(name)) for name in named):
            print(f"FAIL: {path} is installed, and the README does not name it")
            failed += 1
    print(f"{len(named)} names, {len(installed)} files, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
