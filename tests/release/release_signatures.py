#!/usr/bin/env python3
"""Checks the Authenticode signatures of a release against its unsigned
twin: each zip of SIGNED holds the entries of the same zip of UNSIGNED in
the same order, with the same names, times and attributes; every entry but
the DLLs and .exe files has the same bytes; each DLL and .exe verifies with
osslsigncode against CERT, and is its unsigned bytes with only what signing
writes changed: the header's checksum, the data directory entry of the
certificate table, and the signature appended (at an 8-byte boundary).
With TSA.pem, each signature must also carry a timestamp that verifies
against that time-stamping authority's certificate.

    release_signatures.py UNSIGNED_DIR SIGNED_DIR CERT.pem [TSA.pem]
"""
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def signing_fields(data):
    """The offsets of the PE header's checksum and of the certificate
    table's data directory entry."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    return optional + 64, directories + 4 * 8


def compare_signed(name, unsigned, signed):
    checksum, certificate_entry = signing_fields(unsigned)
    address, size = struct.unpack_from("<II", signed, certificate_entry)
    if not check(address >= len(unsigned) and address % 8 == 0 and address + size == len(signed),
                 f"{name}: the certificate table ({address:#x}, {size} bytes) is not appended after "
                 f"the {len(unsigned)} unsigned bytes"):
        return
    check(struct.unpack_from("<II", unsigned, certificate_entry) == (0, 0), f"{name}: signed before signing")
    masked = bytearray(signed[:len(unsigned)])
    masked[checksum:checksum + 4] = unsigned[checksum:checksum + 4]
    masked[certificate_entry:certificate_entry + 8] = unsigned[certificate_entry:certificate_entry + 8]
    differ = [offset for offset in range(len(unsigned)) if masked[offset] != unsigned[offset]]
    check(not differ, f"{name}: signing changed {len(differ)} bytes besides the signature, from {differ[:1]}")
    check(signed[len(unsigned):address] == b"\0" * (address - len(unsigned)), f"{name}: padding is not zero")


def verify(name, data, cert, tsa, work):
    path = Path(work) / "signed"
    path.write_bytes(data)
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, *(["-TSA-CAfile", tsa] if tsa else []),
                             "-in", str(path)], capture_output=True, text=True)
    check(result.returncode == 0 and "Succeeded" in result.stdout,
          f"{name}: osslsigncode verify: exit {result.returncode}: {result.stdout[-300:]}{result.stderr[-300:]}")
    if tsa:
        check("Timestamp Server Signature verification: ok" in result.stdout,
              f"{name}: no timestamp that verifies against {tsa}: {result.stdout[-500:]}")


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    unsigned_dir, signed_dir, cert = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    tsa = sys.argv[4] if len(sys.argv) == 5 else None
    zips = sorted(path.name for path in unsigned_dir.glob("*.zip"))
    check(zips and zips == sorted(path.name for path in signed_dir.glob("*.zip")),
          f"the zips differ: {zips} unsigned")
    signed_count = 0
    with tempfile.TemporaryDirectory(prefix="morvalen-signatures-") as work:
        for zip_name in zips:
            with zipfile.ZipFile(unsigned_dir / zip_name) as plain, zipfile.ZipFile(signed_dir / zip_name) as signed:
                plain_entries, signed_entries = plain.infolist(), signed.infolist()
                check([(e.filename, e.date_time, e.external_attr) for e in plain_entries]
                      == [(e.filename, e.date_time, e.external_attr) for e in signed_entries],
                      f"{zip_name}: the entries' names, times or attributes differ")
                for entry in plain_entries:
                    name = f"{zip_name}:{entry.filename}"
                    before, after = plain.read(entry), signed.read(entry.filename)
                    if entry.filename.lower().endswith((".dll", ".exe")):
                        signed_count += 1
                        compare_signed(name, before, after)
                        verify(name, after, cert, tsa, work)
                    else:
                        check(before == after, f"{name}: changed, and it is not signed")
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{signed_count} DLLs and programs signed and verified{', each timestamped' if tsa else ''}"
          if not failures else "signatures: failed")
    return 1 if failures or not signed_count else 0


if __name__ == "__main__":
    sys.exit(main())
