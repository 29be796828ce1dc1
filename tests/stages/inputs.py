#!/usr/bin/env python3
"""Prints one SHA-256 of everything the stages read but their own outputs:
every file of the checkout that git tracks or would track (as the work tree
holds it, with its mode), the machine's packages (dpkg-query -W), the user,
the binary formats the kernel runs, the build roots that scripts/setup.sh
made, and the environment that a build or a test reads. A stage that passed
with the same inputs keeps its verdict (tests/stages/CMakeLists.txt); where
the checkout is no git work tree, it prints nothing, and nothing is kept.

    inputs.py CHECKOUT
"""
import hashlib
import os
import subprocess
import sys

# What a stage's result may change with: the compilers and their flags, the
# tools found on PATH, the locale (Python's and the tools' text encoding, the
# messages a check reads) and the zone.
ENVIRONMENT = ("CC", "CXX", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "DEB_BUILD_OPTIONS", "PATH", "CI",
               "SOURCE_DATE_EPOCH", "MORVALEN_WINEDEBUG", "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE",
               "LC_MESSAGES", "LC_COLLATE", "LC_NUMERIC", "LC_TIME", "TZ")


def main():
    checkout = sys.argv[1] if len(sys.argv) == 2 else sys.exit(__doc__)
    listed = subprocess.run(["git", "-C", checkout, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True)
    if listed.returncode != 0:
        return 0
    digest = hashlib.sha256()
    for name in sorted(set(filter(None, listed.stdout.split(b"\0")))):
        path = os.path.join(checkout.encode(), name)
        digest.update(name + b"\0")
        try:
            status = os.lstat(path)
        except FileNotFoundError:
            continue
        digest.update(f"{status.st_mode:o}\0".encode())
        if os.path.islink(path):
            digest.update(os.readlink(path))
        elif os.path.isfile(path):
            with open(path, "rb") as file:
                digest.update(hashlib.sha256(file.read()).digest())
    packages = subprocess.run(["dpkg-query", "-W"], capture_output=True)
    digest.update(packages.stdout)
    digest.update(f"uid {os.getuid()}\0".encode())
    binfmt = "/proc/sys/fs/binfmt_misc"
    handlers = sorted(os.listdir(binfmt)) if os.path.isdir(binfmt) else []
    for handler in handlers:
        try:
            digest.update(f"{handler}: {open(os.path.join(binfmt, handler)).readline()}".encode())
        except OSError:
            pass
    # The machine's roots, wherever the checkout is.
    roots_sh = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "roots.sh")
    roots = subprocess.run(["bash", roots_sh], capture_output=True, text=True, check=True).stdout.split()[1::2]
    for root in filter(os.path.exists, roots):
        status = os.stat(root)
        digest.update(f"{root} {status.st_size} {status.st_mtime_ns}\0".encode())
    for name in ENVIRONMENT:
        digest.update(f"{name}={os.environ.get(name, '')}\0".encode())
    print(digest.hexdigest())
    return 0


if __name__ == "__main__":
    sys.exit(main())
