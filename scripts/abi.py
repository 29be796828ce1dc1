#!/usr/bin/env python3
"""Holds the module's binary interface to the last release's, as NEWS.md
promises: a newer module of the same major version may add what no host can
notice, and change or remove nothing a host binds to.

    abi.py elf OLD NEW [OLD_DEBUG_DIR NEW_DEBUG_DIR]
    abi.py pe ARCH OLD NEW
    abi.py baseline [VERSION]
    abi.py dump SOURCE OUT.abi

`elf`: the native module NEW (an ELF file with its DWARF, or with it in
NEW_DEBUG_DIR as Debian's -dbgsym packages lay it out) against OLD, the
baseline abi/libmorvalen.so.1.TUPLE.abi that abidw wrote or the last
release's library. libabigail's abidiff compares them: any change of a
symbol's type or size, of a type a symbol reaches (TD1 among them), or a
removed symbol fails; a symbol added does not (--no-added-syms). abidiff
compares symbols alone where a side has no DWARF, which would pass a type
change unseen, so NEW without DWARF fails.

`pe`: a Windows module's export table against OLD, the architecture's lines
of abi/morvalen.dll.exports or the last release's DLL: every export there
keeps its ordinal and its decorated name, which spells the item's whole
type (llvm-undname's reading is beside it in the baseline, for the reader).
An export at an ordinal the baseline does not use is an addition.

`baseline`: writes abi/: the native module's as `dump` writes it, and the
exports of the DLLs that the presets windows-x86, windows-x64 and
windows-arm64-runtime-free build (it builds them first). It is the one step
of a release that moves the baseline, run for the release that users now
have (HACKING.md, "Cutting a release"). VERSION is the project's unless
given.

`dump`: the .abi of the native module built from the tree SOURCE as a
baseline is: by its own CMake at RelWithDebInfo, in a build folder of its
own, without link-time optimisation. From an optimised link GCC gives the
data item's DWARF to the link's artificial unit, and abidw writes from that
a baseline that misses a change of nmorvalen's type; abidiff still sees it
between two such modules, and between a plain baseline and one. A .abi in
which a symbol of the module has no declaration (Debian 13's abidw writes
none for nmorvalen) is refused: it could not catch a change of its type.

Tools are those the build found (MORVALEN_LLVM_READOBJ for llvm-readobj),
or found by name.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
BASELINE = TOP / "abi"
EXPORTS = BASELINE / "morvalen.dll.exports"
ARCHITECTURES = {"x86": "windows-x86", "x64": "windows-x64", "arm64": "windows-arm64-runtime-free"}


def tool(name):
    return os.environ.get("MORVALEN_" + name.upper().replace("-", "_"), name)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def has_dwarf(elf, debug_dir):
    """Whether NEW's DWARF can be read: in the file, or in the debug file
    its build ID names under debug_dir."""
    sections = run(tool("readelf"), "--wide", "--sections", elf)
    if ".debug_info" in sections:
        return True
    if not debug_dir:
        return False
    note = re.search(r"Build ID: ([0-9a-f]{2})([0-9a-f]+)", run(tool("readelf"), "--notes", elf))
    debug = Path(debug_dir) / ".build-id" / note.group(1) / f"{note.group(2)}.debug" if note else None
    return debug is not None and debug.is_file() and ".debug_info" in run(tool("readelf"), "--wide", "--sections",
                                                                          debug)


def check_elf(old, new, old_debug=None, new_debug=None):
    if not has_dwarf(new, new_debug):
        print(f"FAIL: {new} has no DWARF{' in ' + new_debug if new_debug else ''}: abidiff would compare its "
              "symbols alone and miss a change of type (build with -g: RelWithDebInfo or Debug)")
        return 1
    command = [tool("abidiff"), "--no-added-syms"]
    for option, folder in (("--d1", old_debug), ("--d2", new_debug)):
        if folder:
            command += [option, folder]
    result = subprocess.run(command + [old, new], capture_output=True, text=True)
    # abidiff's status is a set of bits: 1 an error, 2 a usage error, 4 a
    # change of the interface, 8 one that breaks it. Additions are left out
    # by --no-added-syms, so any bit fails.
    if result.returncode != 0:
        print(result.stdout + result.stderr, end="")
        print(f"FAIL: {new} is not the interface of {old}: abidiff exit {result.returncode}")
        return 1
    print(f"abi: {new} has the interface of {old}, or adds to it")
    return 0


def dll_exports(dll):
    """(ordinal, name) of each export, as llvm-readobj reads the table."""
    listing = run(tool("llvm-readobj"), "--coff-exports", dll)
    return [(int(re.search(r"Ordinal: (\d+)", block).group(1)), re.search(r"Name: (.*)", block).group(1).strip())
            for block in re.findall(r"Export \{(.*?)\}", listing, re.S)]


def baseline_exports(path, arch):
    exports = []
    for line in Path(path).read_text().splitlines():
        fields = line.split(maxsplit=3)
        if fields and not line.startswith("#") and fields[0] == arch:
            exports.append((int(fields[1]), fields[2]))
    return exports


def check_pe(arch, old, new):
    expected = baseline_exports(old, arch) if old.endswith(".exports") else dll_exports(old)
    if not expected:
        print(f"FAIL: {old} holds no export of {arch}")
        return 1
    actual = dict(dll_exports(new))
    by_name = {name: ordinal for ordinal, name in actual.items()}
    failures = []
    for ordinal, name in expected:
        if actual.get(ordinal) == name:
            continue
        if name in by_name:
            failures.append(f"{name} moved from ordinal {ordinal} to {by_name[name]}")
        else:
            failures.append(f"{name} (ordinal {ordinal}) is no longer exported"
                            + (f"; ordinal {ordinal} is {actual[ordinal]}" if ordinal in actual else ""))
    for failure in failures:
        print(f"FAIL: {new}: {failure}")
    if failures:
        print(f"FAIL: {new} is not the interface of {old}")
        return 1
    added = sorted(set(actual) - {ordinal for ordinal, _ in expected})
    print(f"abi: {new} exports what {old} does for {arch}"
          + (f", and adds ordinals {added}" if added else ""))
    return 0


def dump(source, out, build):
    """Writes OUT, the .abi of the module built from SOURCE in BUILD, as the
    header says; returns the project's version."""
    subprocess.run(["cmake", "-S", str(source), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF", "-DMORVALEN_BUILD_TESTS=OFF", "-DMORVALEN_BUILD_DEMO=OFF",
                    "-DMORVALEN_BUILD_BENCHMARKS=OFF", "-DMORVALEN_INSTALL=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "--target", "morvalen"], check=True, stdout=subprocess.DEVNULL)
    # No path of the checkout, and locations by file name alone, so that the
    # baseline is the same from any checkout.
    library = Path(build) / "bin" / "libmorvalen.so.1"
    run(tool("abidw"), "--no-corpus-path", "--no-comp-dir-path", "--short-locs", "--out-file", str(out), str(library))
    unlinked = unlinked_symbols(out)
    if unlinked:
        Path(out).unlink()
        sys.exit(f"abi: {tool('abidw')} wrote no declaration for {', '.join(unlinked)} of {library}, so a baseline "
                 "could not catch a change of its type (Debian 13's libabigail 2.6 writes none for nmorvalen); "
                 "write the baseline with one that does, as Debian 12's 2.2 does")
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", (Path(build) / "CMakeCache.txt").read_text(),
                     re.M).group(1)


def unlinked_symbols(abi):
    """The symbols the module defines that no declaration of the .abi file
    ABI names (elf-symbol-id), itself or through an alias: abidiff compares
    no type for them."""
    root = ElementTree.parse(abi).getroot()
    linked = {element.get("elf-symbol-id") for element in root.iter() if element.get("elf-symbol-id")}
    unlinked = []
    for symbol in root.iter("elf-symbol"):
        if symbol.get("is-defined") != "yes":
            continue
        names = {symbol.get("name")} | set(filter(None, symbol.get("alias", "").split(",")))
        aliased = {other.get("name") for other in root.iter("elf-symbol") if symbol.get("name") in
                   other.get("alias", "").split(",")}
        if not (names | aliased) & linked:
            unlinked.append(symbol.get("name"))
    return unlinked


def write_baseline(version):
    for preset in ARCHITECTURES.values():
        subprocess.run(["cmake", "--preset", preset], cwd=TOP, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", preset], cwd=TOP, check=True, stdout=subprocess.DEVNULL)
    BASELINE.mkdir(exist_ok=True)
    machine = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip()
    abi = BASELINE / f"libmorvalen.so.1.{machine}.abi"
    built = dump(TOP, abi, TOP / "build" / "abi-baseline")
    version = version or built
    lines = [f"# The exports of morvalen.dll in morvalen {version}, each architecture's, as llvm-readobj lists",
             "# them: architecture, ordinal, decorated name, and llvm-undname's reading of the name.",
             "# Written by scripts/abi.py baseline; every build's exports are held to these."]
    for arch, preset in ARCHITECTURES.items():
        for ordinal, name in dll_exports(TOP / "build" / preset / "bin" / "morvalen.dll"):
            reading = [line for line in run(tool("llvm-undname"), name).splitlines() if line.strip()][-1]
            lines.append(f"{arch} {ordinal} {name} {reading}")
    EXPORTS.write_text("\n".join(lines) + "\n")
    print(f"abi: wrote {abi.relative_to(TOP)} and {EXPORTS.relative_to(TOP)} for morvalen {version}")
    return 0


def main():
    args = sys.argv[1:]
    if len(args) in (3, 5) and args[0] == "elf":
        return check_elf(*args[1:])
    if len(args) == 4 and args[0] == "pe" and args[1] in ARCHITECTURES:
        return check_pe(*args[1:])
    if len(args) in (1, 2) and args[0] == "baseline":
        return write_baseline(args[1] if len(args) == 2 else None)
    if len(args) == 3 and args[0] == "dump":
        with tempfile.TemporaryDirectory(prefix="morvalen-abi-dump-") as build:
            print(f"abi: wrote {args[2]} for morvalen {dump(args[1], args[2], build)}")
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
