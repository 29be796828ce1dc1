#!/usr/bin/env python3
"""Runs the ctypes example against files with known access times.

    examples_ctypes_test.py MODULE
"""
import os
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "examples" / "python"))
import morvalen_ctypes  # noqa: E402

MODULE = sys.argv.pop(1) if len(sys.argv) > 1 else "libmorvalen.so.1"


class CtypesExampleTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        self.query = morvalen_ctypes.load(MODULE)

    def tearDown(self):
        self.directory.cleanup()

    def test_known_access_times(self):
        cases = [(0, 0, 0), (2147483647, 1, 0), (2**31, -1, -1), (2**32 - 1, 0, -1), (1797903039, 0, 1797903039)]
        path = os.path.join(self.directory.name, "file")
        pathlib.Path(path).touch()
        for seconds, quotient, remainder in cases:
            with self.subTest(seconds=seconds):
                os.utime(path, ns=(seconds * 10**9, 0))
                status, record = self.query(path.encode())
                self.assertEqual((status, record.quotient, record.remainder), (0, quotient, remainder))

    def test_missing_file_fails(self):
        status, _ = self.query(os.path.join(self.directory.name, "missing").encode())
        self.assertEqual(status, -1)


if __name__ == "__main__":
    unittest.main()
