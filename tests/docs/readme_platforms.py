#!/usr/bin/env python3
"""Holds the README's table of platforms to the architectures that the test
command builds: on Debian N, the Linux rows whose last column names "Debian
N's" builds ("the same" standing for the row above's) are exactly the
architectures of scripts/debian-architectures.sh, each of which has a stage
debian_cross_ARCH. A row names its architecture in the first column's
parentheses, in Debian's spelling; the machine's own is built natively and
left out on both sides.

    readme_platforms.py README.md CHECKOUT
"""
import re
import subprocess
import sys
from pathlib import Path


def claims(readme):
    """Each Linux row's architectures with the releases it says build them."""
    text = Path(readme).read_text(encoding="utf-8")
    table = text.split("## Platforms", 1)[1].split("\n## ", 1)[0]
    known = set(subprocess.run(["dpkg-architecture", "-L"], capture_output=True, text=True,
                               check=True).stdout.split())
    rows = []
    releases = set()
    for line in table.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 4 or not cells[0].startswith("Linux"):
            continue
        tested = cells[3]
        if not tested.startswith("the same"):
            releases = set()
        for first, second in re.findall(r"Debian (\d+)'s(?: and (\d+)'s)?", tested):
            releases |= {first} | ({second} if second else set())
        named = re.findall(r"\(([^)]*)\)", cells[0])
        architectures = {word for group in named for word in re.findall(r"[a-z0-9]+", group) if word in known}
        rows.append((cells[0], architectures, set(releases)))
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    readme, checkout = sys.argv[1:]
    release = re.search(r'^VERSION_ID="?(\d+)', Path("/etc/os-release").read_text(), re.M).group(1)
    machine = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()
    listed = subprocess.run(["bash", "scripts/debian-architectures.sh"], cwd=checkout, capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit(f"FAIL: scripts/debian-architectures.sh: {listed.stderr.strip()}")
    built = {line.split()[0] for line in listed.stdout.splitlines()}
    claimed = set()
    failed = 0
    for platform, architectures, releases in claims(readme):
        if not architectures:
            print(f"FAIL: the README's row {platform!r} names no Debian architecture in parentheses")
            failed += 1
        if release in releases:
            claimed |= architectures - {machine}
    for arch in sorted(claimed - built):
        print(f"FAIL: the README says Debian {release}'s {arch} build is tested, and the test command builds no {arch}")
        failed += 1
    for arch in sorted(built - claimed):
        print(f"FAIL: the test command builds {arch} for Debian {release}, and the README's platforms do not say so")
        failed += 1
    print(f"Debian {release} on {machine}: {len(built)} cross builds, the README names {len(claimed)}, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
