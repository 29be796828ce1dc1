#!/usr/bin/env python3
"""The test command's stages where a distributor runs it: in the release
tarball, unpacked (no git, no debian/), and in the source package, unpacked
(debian/, no git). Each stage that cannot run there must say in its line of
`scripts/test.sh --list` what it needs, and every other stage must be there
to run.

    tarball_stages.py CHECKOUT WORK
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

DEBIAN = re.compile(r"^(package|release|debian_\w+)$")


def stages(folder):
    listed = subprocess.run(["bash", "scripts/test.sh", "--list"], cwd=folder, capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit(f"FAIL: scripts/test.sh --list in {folder}: {listed.stdout}{listed.stderr}")
    return dict(line.split(None, 1) for line in listed.stdout.splitlines() if " " in line)


def check(where, listed, skipped, why):
    failures = []
    for name, command in listed.items():
        if skipped(name) and not ("(skipped: " in command and why in command):
            failures.append(f"{where}: {name} is not skipped for want of {why}: {command}")
        elif not skipped(name) and "(skipped: " in command and "need root" not in command \
                and "user namespace" not in command and "arm64 Wine root" not in command:
            failures.append(f"{where}: {name} is skipped: {command}")
    if not failures:
        print(f"ok: {where}: " + "; ".join(f"{name} {command}" for name, command in listed.items()
                                           if "(skipped: " in command))
    return failures


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    checkout, work = Path(sys.argv[1]), Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    made = subprocess.run(["bash", str(checkout / "scripts/debian-source.sh"), str(work / "source")],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit(f"FAIL: debian-source.sh: {made.stderr}")
    dsc = Path(made.stdout.strip())
    tarball = next(dsc.parent.glob("*.orig.tar.gz"))
    (work / "tarball").mkdir()
    subprocess.run(["tar", "-xzf", str(tarball), "-C", str(work / "tarball")], check=True)
    unpacked = next((work / "tarball").iterdir())
    source = next(path for path in dsc.parent.iterdir() if path.is_dir())
    failures = check("the release tarball", stages(unpacked), DEBIAN.match, "debian/")
    failures += check("the source package", stages(source), lambda name: name == "release", "git")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
