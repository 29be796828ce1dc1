#!/usr/bin/env python3
"""Runs the ctypes example against files with known access times.

    examples_ctypes_test.py MODULE
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

EXAMPLE = pathlib.Path(__file__).resolve().parents[1] / "examples" / "python" / "morvalen_ctypes.py"
sys.path.insert(0, str(EXAMPLE.parent))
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

    def run_example(self, *arguments):
        return subprocess.run([sys.executable, str(EXAMPLE), *arguments], capture_output=True)

    def test_name_that_is_not_utf8(self):
        name = os.path.join(os.fsencode(self.directory.name), b"caf\xe9")
        pathlib.Path(os.fsdecode(name)).touch()
        os.utime(name, ns=(2147483647 * 10**9, 0))
        ran = self.run_example("--module", MODULE, os.fsdecode(name))
        self.assertEqual((ran.returncode, ran.stderr), (0, b""))
        self.assertIn(b"status 0, quotient 1, remainder 0", ran.stdout)

    def test_missing_module_is_one_line_and_exit_2(self):
        ran = self.run_example("--module", os.path.join(self.directory.name, "missing.so"), "README.md")
        self.assertEqual(ran.returncode, 2)
        self.assertEqual(len(ran.stderr.splitlines()), 1, ran.stderr)
        self.assertIn(b"cannot load", ran.stderr)

    def test_missing_file_fails(self):
        status, _ = self.query(os.path.join(self.directory.name, "missing").encode())
        self.assertEqual(status, -1)


if __name__ == "__main__":
    unittest.main()
