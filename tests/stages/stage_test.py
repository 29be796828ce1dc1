#!/usr/bin/env python3
"""stage.sh's kept verdicts, in a checkout of its own: a stage whose command
counts its runs, run in turn as the test command runs it (MORVALEN_INPUTS from
inputs.py). Each step says whether the command must run, and the log must say
"kept:" exactly where it did not:

- the first run runs, and passes;
- the same inputs again keep the verdict;
- a changed file of the checkout runs it again, and so does a new untracked
  one;
- a stage that fails drops its record: the same inputs run it again;
- a stage whose MADE path is gone runs again;
- without MORVALEN_INPUTS (no git work tree) nothing is kept.

    stage_test.py STAGE_SH INPUTS_PY WORK
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    stage_sh, inputs_py, work = (os.path.abspath(argument) for argument in sys.argv[1:4])
    checkout = Path(tempfile.mkdtemp(prefix="stage.", dir=work))
    subprocess.run(["git", "init", "-q", str(checkout)], check=True)
    (checkout / "source.txt").write_text("one\n")
    (checkout / ".gitignore").write_text("build/\n")
    subprocess.run(["git", "-C", str(checkout), "add", "."], check=True)
    logs = checkout / "build" / "logs"
    logs.mkdir(parents=True)
    runs = checkout / "build" / "runs"
    made = checkout / "build" / "made"

    def run_stage(exit_status=0, with_inputs=True):
        environment = dict(os.environ)
        environment.pop("MORVALEN_STAGE_LOGS", None)
        environment.pop("MORVALEN_INPUTS", None)
        if with_inputs:
            environment["MORVALEN_INPUTS"] = subprocess.run([sys.executable, inputs_py, str(checkout)],
                                                            capture_output=True, text=True, check=True).stdout.strip()
        before = runs.read_text().count("\n") if runs.exists() else 0
        command = f"echo run >>build/runs; touch build/made; exit {exit_status}"
        ran = subprocess.run(["bash", stage_sh, str(logs), "counted", command, "", "build/made"], cwd=checkout,
                             env=environment, capture_output=True, text=True)
        after = runs.read_text().count("\n") if runs.exists() else 0
        kept = (logs / "counted.log").read_text().startswith("kept:")
        return after > before, kept, ran.returncode

    steps = [
        ("the first run", lambda: None, {}, True),
        ("the same inputs", lambda: None, {}, False),
        ("a changed file", lambda: (checkout / "source.txt").write_text("two\n"), {}, True),
        ("the same inputs after it", lambda: None, {}, False),
        ("a new untracked file", lambda: (checkout / "new.txt").write_text("new\n"), {}, True),
        ("a failing stage", lambda: None, {"exit_status": 3}, True),
        ("the same inputs after a failure", lambda: None, {}, True),
        ("its MADE path gone", made.unlink, {}, True),
        ("no inputs given", lambda: None, {"with_inputs": False}, True),
    ]
    failed = 0
    for name, change, options, must_run in steps:
        change()
        ran, kept, status = run_stage(**options)
        expected_status = options.get("exit_status", 0)
        ok = ran == must_run and kept == (not must_run) and status == expected_status
        print(f"{'ok' if ok else 'FAIL'}: {name}: {'ran' if ran else 'kept'}, exit {status}"
              + ("" if ok else f" (expected it to {'run' if must_run else 'be kept'}, exit {expected_status})"))
        failed += 0 if ok else 1
    print(f"{len(steps) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
