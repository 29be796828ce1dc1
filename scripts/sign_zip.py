#!/usr/bin/env python3
"""Writes a copy of a zip in which every DLL and .exe carries an Authenticode
signature, made by osslsigncode with a certificate and its key at a given
time; every other entry, and every entry's name, time and attributes, stay
as they are. With TSA_URL, each signature also carries a timestamp from
that RFC 3161 time-stamping authority.

    sign_zip.py IN.zip OUT.zip CERT.pem KEY.pem UNIX_TIME [TSA_URL]
"""
import os
import subprocess
import sys
import tempfile
import zipfile

SIGNED = (".dll", ".exe")


def sign(data, cert, key, time, tsa, work):
    unsigned = os.path.join(work, "unsigned")
    signed = os.path.join(work, "signed")
    with open(unsigned, "wb") as file:
        file.write(data)
    # osslsigncode does not write over a file.
    if os.path.exists(signed):
        os.remove(signed)
    result = subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256",
                             "-n", "morvalen", "-time", time, *(["-ts", tsa] if tsa else []),
                             "-in", unsigned, "-out", signed],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"sign_zip: osslsigncode failed: {result.stdout}{result.stderr}")
    with open(signed, "rb") as file:
        return file.read()


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    source, target, cert, key, time = sys.argv[1:6]
    tsa = sys.argv[6] if len(sys.argv) == 7 else None
    with tempfile.TemporaryDirectory(prefix="morvalen-sign-") as work, \
            zipfile.ZipFile(source) as original, zipfile.ZipFile(target + ".part", "w") as copy:
        for info in original.infolist():
            data = original.read(info)
            if info.filename.lower().endswith(SIGNED):
                data = sign(data, cert, key, time, tsa, work)
            copy.writestr(info, data, compress_type=info.compress_type)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
