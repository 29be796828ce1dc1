#!/usr/bin/env python3
"""Feeds the module check copies of a sound build, each with one fault, and
expects it to fail on each with the fault's own message: a check whose
failure is lost on the way shows here.

    doctored_module.py CHECK ARCH FLAVOUR morvalen.dll morvalen.pdb morvalen.lib morvalen.def DLLTOOL MACHINE

ARCH and FLAVOUR are those of the build, as the check takes them.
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


MANIFEST_ARCHITECTURE = {"x86": b"x86", "x64": b"amd64"}
IMPORTED = {"reference": b"_stat64i32", "runtime-free": b"GetFileAttributesExA"}


def optional_header(data):
    return struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20


def manifest_any_architecture(files):
    data = files["dll"].read_bytes()
    own = MANIFEST_ARCHITECTURE[files["arch"]]
    anything = b"*".ljust(len(own))
    files["dll"].write_bytes(replace_once(data, b"processorArchitecture='" + own + b"'",
                                          b"processorArchitecture='" + anything + b"'"))


def asks_for_windows_6(files):
    data = bytearray(files["dll"].read_bytes())
    struct.pack_into("<HH", data, optional_header(data) + 40, 6, 0)
    files["dll"].write_bytes(bytes(data))


def imports_another_function(files):
    data = files["dll"].read_bytes()
    name = IMPORTED[files["flavour"]]
    files["dll"].write_bytes(replace_once(data, name + b"\0", name[:-1] + b"_\0"))


def lost_unwind_data(files):
    # The exception directory, the fourth of the PE32+ optional header's
    # data directories, emptied.
    data = bytearray(files["dll"].read_bytes())
    struct.pack_into("<II", data, optional_header(data) + 112 + 3 * 8, 0, 0)
    files["dll"].write_bytes(bytes(data))


def import_library_lost_data_mark(files):
    definition = files["def"].read_text().replace(" DATA", "")
    unmarked = files["dir"] / "unmarked.def"
    unmarked.write_text(definition)
    subprocess.run([files["dlltool"], "-m", files["machine"], "-d", unmarked, "-l", files["lib"]], check=True)


# Each architecture's machine field, and that of another that a mix-up
# would give.
ANOTHER_MACHINE = {"x86": 0x8664, "x64": 0xAA64, "arm64": 0x8664}
UNWIND_ENTRY_SIZE = {"x64": 12, "arm64": 8}


def another_machine(files):
    data = bytearray(files["dll"].read_bytes())
    struct.pack_into("<H", data, struct.unpack_from("<I", data, 0x3C)[0] + 4, ANOTHER_MACHINE[files["arch"]])
    files["dll"].write_bytes(bytes(data))


def unwind_entry_starts_late(files):
    # The last entry of the exception directory moved to start 4 bytes (one
    # ARM64 instruction) late: the first instructions of its function, which
    # set up the frame, are left without unwind data.
    data = bytearray(files["dll"].read_bytes())
    rva, size = struct.unpack_from("<II", data, optional_header(data) + 112 + 3 * 8)
    last = rva_to_offset(data, rva) + size - UNWIND_ENTRY_SIZE[files["arch"]]
    struct.pack_into("<I", data, last, struct.unpack_from("<I", data, last)[0] + 4)
    files["dll"].write_bytes(bytes(data))


def pdb_is_not_a_pdb(files):
    files["pdb"].write_bytes(b"not a program database\n")


def no_high_entropy_addresses(files):
    # IMAGE_DLL_CHARACTERISTICS_HIGH_ENTROPY_VA cleared in DllCharacteristics.
    data = bytearray(files["dll"].read_bytes())
    at = optional_header(data) + 70
    struct.pack_into("<H", data, at, struct.unpack_from("<H", data, at)[0] & ~0x20)
    files["dll"].write_bytes(bytes(data))


def rva_to_offset(data, rva):
    header = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", data, header + 6)
    table = header + 24 + optional_size
    for index in range(sections):
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + index * 40 + 8)
        if address <= rva < address + max(size, raw_size):
            return raw + rva - address
    raise AssertionError(f"RVA {rva:#x} is in no section")


def data_directory(data, index):
    # PE32 has 96 bytes of optional header before its data directories,
    # PE32+ 112.
    at = optional_header(data)
    magic = struct.unpack_from("<H", data, at)[0]
    return at + (112 if magic == 0x20B else 96) + index * 8


def no_cet_mark(files):
    # The debug directory's entry of extended DLL characteristics (type 20)
    # made an entry of an unknown type.
    data = bytearray(files["dll"].read_bytes())
    rva, size = struct.unpack_from("<II", data, data_directory(data, 6))
    start = rva_to_offset(data, rva)
    for entry in range(start, start + size, 28):
        if struct.unpack_from("<I", data, entry + 12)[0] == 20:
            struct.pack_into("<I", data, entry + 12, 0x7FFF)
    files["dll"].write_bytes(bytes(data))


def empty_load_config_without_no_seh(files):
    # NO_SEH cleared, and a load configuration of 72 bytes, up to its handler
    # table and count, both 0, written over zeros at the end of .rdata's raw
    # data, which the section's virtual size then takes in.
    data = bytearray(files["dll"].read_bytes())
    at = optional_header(data) + 70
    struct.pack_into("<H", data, at, struct.unpack_from("<H", data, at)[0] & ~0x400)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", data, header + 6)
    table = header + 24 + optional_size
    for index in range(sections):
        name = bytes(data[table + index * 40:table + index * 40 + 8]).rstrip(b"\0")
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + index * 40 + 8)
        zeros = (size + 7) & ~7
        if name == b".rdata" and zeros + 72 <= raw_size and not any(data[raw + zeros:raw + zeros + 72]):
            struct.pack_into("<I", data, raw + zeros, 72)
            struct.pack_into("<I", data, table + index * 40 + 8, zeros + 72)
            struct.pack_into("<II", data, data_directory(data, 10), address + zeros, 72)
            break
    else:
        raise AssertionError("no room for a load configuration")
    files["dll"].write_bytes(bytes(data))


def faults(arch, flavour):
    """Each fault that the build's architecture and flavour can show."""
    found = [
        ("asks for Windows 6.0", asks_for_windows_6, "OperatingSystem version is (6, 0)"),
        ("imports another function", imports_another_function,
         f"imports ['{IMPORTED[flavour][:-1].decode()}_']"),
        ("import library lost the data mark", import_library_lost_data_mark, "morvalen.lib imports"),
        ("PDB is not a PDB", pdb_is_not_a_pdb, "is not a PDB"),
        ("no CET mark", no_cet_mark, "not marked CET-compatible"),
        ("an image of another machine", another_machine, f"not an {arch} image"),
    ]
    if flavour == "reference":
        found.append(("manifest binds any architecture", manifest_any_architecture, "manifest depends on"))
    if arch == "x86":
        found.append(("an empty load configuration and NO_SEH cleared", empty_load_config_without_no_seh,
                      "neither SAFESEH nor free of exception handlers"))
    if arch in UNWIND_ENTRY_SIZE:
        found.append(("lost its unwind data", lost_unwind_data, "no unwind data in the exception directory"))
        found.append(("an unwind entry that starts late", unwind_entry_starts_late, "no unwind data for "))
        found.append(("no high-entropy addresses", no_high_entropy_addresses, "HIGH_ENTROPY_VA not set"))
    return found


def main():
    if len(sys.argv) != 10:
        sys.exit(__doc__)
    check, arch, flavour, dll, pdb, lib, definition, dlltool, machine = sys.argv[1:]
    cases = [("sound build", None, None)] + faults(arch, flavour)
    failed = 0
    for name, doctor, expected in cases:
        with tempfile.TemporaryDirectory(prefix="morvalen-doctored-") as work:
            work = Path(work)
            files = {"dir": work, "def": Path(definition), "dlltool": dlltool, "machine": machine, "arch": arch,
                     "flavour": flavour}
            for key, source in (("dll", dll), ("pdb", pdb), ("lib", lib)):
                files[key] = work / Path(source).name
                shutil.copyfile(source, files[key])
            if doctor:
                doctor(files)
            result = subprocess.run([sys.executable, check, "pe", arch, flavour, files["dll"], files["pdb"], files["lib"]],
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
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
