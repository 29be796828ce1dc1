#!/usr/bin/env python3
"""Feeds the module check copies of a sound build, each with one fault, and
expects it to fail on each with the fault's own message: a check whose
failure is lost on the way shows here.

    doctored_module.py CHECK morvalen.dll morvalen.pdb morvalen.lib morvalen.def DLLTOOL MACHINE
"""
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path


def replace_once(data, old, new):
    assert len(old) == len(new) and data.count(old) == 1, f"{old!r} is not in the file once"
    return data.replace(old, new)


def manifest_any_architecture(files):
    data = files["dll"].read_bytes()
    files["dll"].write_bytes(replace_once(data, b"processorArchitecture='x86'", b"processorArchitecture='*'  "))


def asks_for_windows_6(files):
    data = bytearray(files["dll"].read_bytes())
    optional = struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20
    struct.pack_into("<HH", data, optional + 40, 6, 0)
    files["dll"].write_bytes(bytes(data))


def imports_another_function(files):
    data = files["dll"].read_bytes()
    files["dll"].write_bytes(replace_once(data, b"_stat64i32\0", b"_stat64i33\0"))


def import_library_lost_data_mark(files):
    definition = files["def"].read_text().replace(" DATA", "")
    unmarked = files["dir"] / "unmarked.def"
    unmarked.write_text(definition)
    subprocess.run([files["dlltool"], "-m", files["machine"], "-d", unmarked, "-l", files["lib"]], check=True)


def pdb_is_not_a_pdb(files):
    files["pdb"].write_bytes(b"not a program database\n")


faults = [
    ("manifest binds any architecture", manifest_any_architecture, "manifest depends on"),
    ("asks for Windows 6.0", asks_for_windows_6, "OperatingSystem version is (6, 0)"),
    ("imports another runtime function", imports_another_function, "imports ['_stat64i33']"),
    ("import library lost the data mark", import_library_lost_data_mark, "morvalen.lib imports"),
    ("PDB is not a PDB", pdb_is_not_a_pdb, "is not a PDB"),
]


def main():
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    check, dll, pdb, lib, definition, dlltool, machine = sys.argv[1:]
    failed = 0
    for name, doctor, expected in [("sound build", None, None)] + faults:
        with tempfile.TemporaryDirectory(prefix="morvalen-doctored-") as work:
            work = Path(work)
            files = {"dir": work, "def": Path(definition), "dlltool": dlltool, "machine": machine}
            for key, source in (("dll", dll), ("pdb", pdb), ("lib", lib)):
                files[key] = work / Path(source).name
                shutil.copyfile(source, files[key])
            if doctor:
                doctor(files)
            result = subprocess.run([sys.executable, check, "pe", files["dll"], files["pdb"], files["lib"]],
                                    capture_output=True, text=True)
            if doctor is None:
                caught = result.returncode == 0
            else:
                caught = result.returncode == 1 and any(
                    line.startswith("FAIL: ") and expected in line for line in result.stdout.splitlines())
            print(f"{'ok' if caught else 'MISSED'}: {name} (exit {result.returncode})")
            if not caught:
                print(result.stdout + result.stderr)
                failed += 1
    print(f"{len(faults) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
