#!/usr/bin/env python3
"""HACKING's Layout names every file of src/ by its name, so that a new
file is said once where a maintainer looks first: the block after the mark
<!-- layout -->.

    layout_names_src.py HACKING.md SOURCE_DIR
"""
import sys
from pathlib import Path

import doc_output


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    layout = doc_output.paragraph_after_mark(sys.argv[1], "<!-- layout -->", "layout")
    source = Path(sys.argv[2])
    listed = sorted(str(path.relative_to(source)) for path in (source / "src").rglob("*") if path.is_file())
    missing = [name for name in listed if Path(name).name not in layout]
    for name in missing:
        print(f"FAIL: HACKING's Layout does not name {name}")
    print(f"{len(listed)} files of src/, {len(missing)} not named")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
