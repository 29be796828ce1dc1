#!/usr/bin/env python3
"""Loads the native module with ctypes and asks for a file's access time.

    morvalen_ctypes.py [--module FILE] PATH...
"""
import argparse
import ctypes
import os
import sys

# The query's decorated symbol under this platform's C++ ABI.
QUERY_SYMBOL = "_Z10fnmorvalenPcP3TD1"
DIVISOR = 2147483647


class TD1(ctypes.Structure):
    _fields_ = [("quotient", ctypes.c_int32), ("remainder", ctypes.c_int32)]


def load(module="libmorvalen.so.1"):
    """Returns the module's query as a callable: path (bytes) -> (status, TD1)."""
    library = ctypes.CDLL(module)
    query = getattr(library, QUERY_SYMBOL)
    query.argtypes = [ctypes.c_char_p, ctypes.POINTER(TD1)]
    query.restype = ctypes.c_int32

    def last_access(path):
        record = TD1()
        # The signature takes modifiable characters; give it a buffer of its own.
        buffer = ctypes.create_string_buffer(path)
        status = query(buffer, ctypes.byref(record))
        return status, record

    return last_access


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", default="libmorvalen.so.1")
    parser.add_argument("paths", nargs="+")
    arguments = parser.parse_args(argv)
    try:
        last_access = load(arguments.module)
    except (OSError, AttributeError) as error:
        print(f"morvalen_ctypes.py: cannot load {arguments.module}: {error}", file=sys.stderr)
        return 2
    failed = False
    for path in arguments.paths:
        # A name as the system holds it, whether or not it is valid UTF-8.
        status, record = last_access(os.fsencode(path))
        if status != 0:
            print(f"{path}: status {status}")
            failed = True
        else:
            seconds = record.quotient * DIVISOR + record.remainder
            print(f"{path}: status 0, quotient {record.quotient}, remainder {record.remainder}, {seconds} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
