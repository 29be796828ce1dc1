#!/usr/bin/env python3
"""Loads the native module with ctypes and asks for a file's access time.

    morvalen_ctypes.py [--module FILE] PATH...

Without --module it loads libmorvalen.so.1 where the system's loader finds
it (/usr, or /usr/local after ldconfig); for an install under a prefix of
your own, give --module PREFIX/lib/libmorvalen.so.1. Each file's line goes
to standard output; a file whose status cannot be read, to standard error
with the system's reason, and the exit status is 1.
"""
import argparse
import ctypes
import os
import string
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


SAFE = set((string.ascii_letters + string.digits + "%+,-./:=@_").encode())


def shell_word(path):
    """The name as a shell reads it back: as it is where that is safe, in
    single quotes where it has spaces or shell characters, and as $'...'
    with octal escapes where it has control characters or bytes that are
    not UTF-8, so that no name can garble the terminal."""
    if path and all(byte in SAFE for byte in path):
        return path.decode()
    try:
        text = path.decode()
    except UnicodeDecodeError:
        text = None
    if text is not None and text.isprintable():
        return "'" + text.replace("'", "'\\''") + "'"
    escaped = "".join(chr(byte) if 0x20 <= byte < 0x7F and byte not in b"'\\" else f"\\{byte:03o}"
                      for byte in path)
    return "$'" + escaped + "'"


def failure_reason(path):
    """Why the system cannot read the file's status, as it says it."""
    try:
        os.stat(path)
    except OSError as error:
        return os.strerror(error.errno) if error.errno else str(error)
    return "the module could not read it, though the system can"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", default="libmorvalen.so.1")
    parser.add_argument("paths", nargs="+")
    arguments = parser.parse_args(argv)
    try:
        last_access = load(arguments.module)
    except (OSError, AttributeError) as error:
        hint = ""
        if os.sep not in arguments.module:
            hint = "; for an install under a prefix of your own, give --module PREFIX/lib/libmorvalen.so.1"
        print(f"morvalen_ctypes.py: cannot load {arguments.module}: {error}{hint}", file=sys.stderr)
        return 2
    failed = False
    for path in arguments.paths:
        # A name as the system holds it, whether or not it is valid UTF-8.
        name = os.fsencode(path)
        status, record = last_access(name)
        if status != 0:
            sys.stdout.flush()
            print(f"morvalen_ctypes.py: cannot read the status of {shell_word(name)}: {failure_reason(name)}"
                  f" (status {status})", file=sys.stderr)
            failed = True
        else:
            seconds = record.quotient * DIVISOR + record.remainder
            print(f"{shell_word(name)}: status 0, quotient {record.quotient}, remainder {record.remainder},"
                  f" {seconds} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
