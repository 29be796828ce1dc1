#!/usr/bin/env python3
"""Feeds scripts/abi.py the breaks of the interface that NEWS.md's major
version guards, each made as a maintainer would make it, and expects each
to fail, and an addition to pass: a check that cannot tell them apart shows
here.

    abi_faults.py elf ABI_PY BASELINE.abi SOURCE_TOP CXX
    abi_faults.py pe ABI_PY BASELINE.exports ARCH morvalen.dll

elf: the module built from a copy of SOURCE_TOP's sources by its own CMake
with CXX, once as it is and once for each edit of the table below. pe: copies of a sound DLL
whose export table has two names' ordinals swapped, or one name fewer.
"""
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

# name, (file, old, new)..., the line abidiff or the check must print; None
# for a build that must pass.
ELF_CASES = [
    ("sound", [], None),
    ("an item added", [("include/morvalen.h", "MORVALEN_API extern int nmorvalen;",
                        "MORVALEN_API extern int nmorvalen;\nMORVALEN_API extern int nmorvalen_added;"),
                       ("src/items.cpp", "int nmorvalen = 0;", "int nmorvalen = 0;\nint nmorvalen_added = 0;"),
                       ("src/posix/exports.map", "    nmorvalen;", "    nmorvalen;\n    nmorvalen_added;")], None),
    ("nmorvalen as long long", [("include/morvalen.h", "extern int nmorvalen;", "extern long long nmorvalen;"),
                                ("src/items.cpp", "int nmorvalen = 0;", "long long nmorvalen = 0;")],
     "'int nmorvalen' was changed to 'long long int nmorvalen'"),
    ("an int added to TD1", [("include/morvalen.h", "    int remainder;", "    int remainder;\n    int added;"),
                             ("include/morvalen.h", "sizeof(TD1) == 8", "sizeof(TD1) == 12")],
     "type size changed from 64 to 96"),
    ("an export removed", [("src/posix/exports.map", "    nmorvalen;\n", "")], "1 Removed variable"),
]


def edit(path, old, new):
    text = path.read_text()
    assert text.count(old) == 1, f"{old!r} is not in {path} once"
    path.write_text(text.replace(old, new))


def check(abi_py, baseline, module, expected, name):
    result = subprocess.run([sys.executable, abi_py, *baseline, module], capture_output=True, text=True)
    output = result.stdout + result.stderr
    if expected is None and result.returncode != 0:
        return [f"{name}: the check failed a module it must pass:\n{output}"]
    if expected is not None and (result.returncode == 0 or expected not in output):
        return [f"{name}: the check {'passed' if result.returncode == 0 else 'failed'}, without {expected!r}:\n{output}"]
    print(f"ok: {name}: {'passed' if expected is None else expected}")
    return []


def elf(abi_py, baseline, top, cxx):
    """Each case's module as the tree builds it (its CMake, its flags, link-
    time optimisation where the tree uses it), held to the baseline, to the
    sound case's own module, as a release is held to the last one, and to a
    baseline that abi.py dump writes from the sound case's tree, as the next
    release's baseline is written."""
    failures = []
    top = Path(top)
    with tempfile.TemporaryDirectory(prefix="morvalen-abi-") as work:
        sound = None
        for name, edits, expected in ELF_CASES:
            tree = Path(work) / name.replace(" ", "_")
            tree.mkdir()
            for part in ("CMakeLists.txt", "LICENSE"):
                shutil.copy2(top / part, tree / part)
            for part in ("cmake", "include", "src"):
                shutil.copytree(top / part, tree / part)
            for file, old, new in edits:
                edit(tree / file, old, new)
            build = tree / "build"
            for step in (["cmake", "-S", str(tree), "-B", str(build), "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={cxx}",
                          "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DMORVALEN_BUILD_TESTS=OFF", "-DMORVALEN_BUILD_DEMO=OFF",
                          "-DMORVALEN_BUILD_BENCHMARKS=OFF", "-DMORVALEN_INSTALL=OFF"],
                         ["cmake", "--build", str(build), "--target", "morvalen"]):
                subprocess.run(step, check=True, stdout=subprocess.DEVNULL)
            module = str(build / "bin" / "libmorvalen.so.1")
            if sound is None:
                # The sound build, and a baseline written from its tree as
                # abi.py baseline writes one.
                sound = module
                written = str(Path(work) / "sound.abi")
                dumped = subprocess.run([sys.executable, abi_py, "dump", str(tree), written], capture_output=True,
                                        text=True)
                if dumped.returncode != 0:
                    # A libabigail whose baseline would be blind to a type:
                    # refused, and said so; no baseline of it is held.
                    print(f"skipped: a baseline written here: {dumped.stderr.strip()}")
                    written = None
            failures += check(abi_py, ["elf", baseline], module, expected, name)
            if module != sound:
                failures += check(abi_py, ["elf", sound], module, expected, f"{name}, against the sound build")
                if written:
                    failures += check(abi_py, ["elf", written], module, expected,
                                      f"{name}, against a baseline written from the sound tree")
    return failures


def export_directory(data):
    """The file offsets of the export directory's name count and of its
    ordinal table."""
    header = struct.unpack_from("<I", data, 0x3C)[0] + 4
    sections, optional_size = struct.unpack_from("<H12xH", data, header + 2)
    optional = header + 20
    directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    rva = struct.unpack_from("<I", data, directories)[0]

    def offset(address):
        for entry in range(sections):
            size, start, _, raw = struct.unpack_from("<4I", data, optional + optional_size + 40 * entry + 8)
            if start <= address < start + size:
                return address - start + raw
        raise ValueError(f"no section holds {address:#x}")

    directory = offset(rva)
    ordinals = offset(struct.unpack_from("<I", data, directory + 36)[0])
    return directory + 24, ordinals


def pe(abi_py, baseline, arch, dll):
    failures = check(abi_py, ["pe", arch, baseline], dll, None, "sound")
    sound = Path(dll).read_bytes()
    names, ordinals = export_directory(sound)
    with tempfile.TemporaryDirectory(prefix="morvalen-abi-") as work:
        swapped = bytearray(sound)
        first, second = struct.unpack_from("<HH", sound, ordinals)
        struct.pack_into("<HH", swapped, ordinals, second, first)
        fewer = bytearray(sound)
        struct.pack_into("<I", fewer, names, struct.unpack_from("<I", sound, names)[0] - 1)
        for name, data, expected in (("two ordinals swapped", swapped, "moved from ordinal 1 to 2"),
                                     ("a name removed", fewer, "is no longer exported")):
            copy = Path(work) / f"{name.replace(' ', '_')}.dll"
            copy.write_bytes(bytes(data))
            failures += check(abi_py, ["pe", arch, baseline], str(copy), expected, name)
    return failures


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "elf":
        failures = elf(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] == "pe":
        failures = pe(*sys.argv[2:])
    else:
        sys.exit(__doc__)
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
