#!/usr/bin/env python3
"""Runs the ctypes example against files with known access times.

    python_ctypes_test.py MODULE
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "morvalen_ctypes.py"
sys.path.insert(0, str(EXAMPLE.parent))
import morvalen_ctypes  # noqa: E402

MODULE = sys.argv.pop(1) if len(sys.argv) > 1 else "libmorvalen.so.1"
# Named from where the test starts, and found from any folder it runs the example in.
if os.sep in MODULE:
    MODULE = os.path.abspath(MODULE)


class CtypesExampleTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory(
            dir=os.environ.get("MORVALEN_SCRATCH") or ("/dev/shm" if os.path.isdir("/dev/shm") else None))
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

    def test_failure_goes_to_stderr_with_the_reason(self):
        missing = os.path.join(self.directory.name, "missing")
        ran = self.run_example("--module", MODULE, missing)
        self.assertEqual((ran.returncode, ran.stdout), (1, b""))
        self.assertEqual(ran.stderr.decode(), f"morvalen_ctypes.py: cannot read the status of {missing}:"
                         " No such file or directory (status -1)\n")

    def test_names_are_printed_as_a_shell_reads_them_back(self):
        cases = [(b"plain.txt", "plain.txt"), (b"a b", "'a b'"), (b"it's", "'it'\\''s'"),
                 (b"tab\there", "$'tab\\011here'"), (b"\x1b[31mred", "$'\\033[31mred'"),
                 (b"caf\xe9", "$'caf\\351'")]
        for name, shown in cases:
            with self.subTest(name=name):
                path = os.path.join(os.fsencode(self.directory.name), name)
                pathlib.Path(os.fsdecode(path)).touch()
                os.utime(path, ns=(7 * 10**9, 0))
                ran = subprocess.run([sys.executable, str(EXAMPLE), "--module", MODULE, os.fsdecode(name)],
                                     capture_output=True, cwd=self.directory.name)
                self.assertEqual(ran.stdout.decode(), f"{shown}: status 0, quotient 0, remainder 7, 7 s\n")

    def test_missing_file_fails(self):
        status, _ = self.query(os.path.join(self.directory.name, "missing").encode())
        self.assertEqual(status, -1)


if __name__ == "__main__":
    unittest.main()
