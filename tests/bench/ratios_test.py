#!/usr/bin/env python3
"""What bench_ratios.py prints for fixture runs of the two harnesses: that
every run of the program counts, not only the last; that the cheapest other
call is the one whose median is lowest, set against the query by the ratio
taken within each round, never a minimum of two samples; that a control
further than 0.3% from 1 says the run cannot be judged; and, under Wine,
whether the query lies within its control's spread.

    ratios_test.py BENCH_RATIOS_PY WORK
"""
import json
import os
import subprocess
import sys
import tempfile


def side_by_side(fs, control=1.0, per_fstatat=1.001, stat_ns=700.0, statx_ns=710.0, per_stat=1.002,
                 per_statx=0.999):
    return {"run_name": f"side_by_side/{fs}/manual_time", "run_type": "iteration", "control": control,
            "query_ns": 701.0, "fstatat_ns": 700.0, "stat_ns": stat_ns, "statx_ns": statx_ns,
            "query_per_fstatat": per_fstatat, "query_per_stat": per_stat, "query_per_statx": per_statx,
            "allocations_per_query": 0}


def threads(layout, count, ratio, control=1.0):
    return {"run_name": f"threads/{layout}/{count}/iterations:61", "run_type": "iteration",
            "query_calls_per_s": 1e6 * ratio, "direct_calls_per_s": 1e6, "query_per_direct": ratio,
            "control": control}


LOAD = {"run_name": "load_side_by_side/manual_time", "run_type": "iteration", "module_ns": 31000.0,
        "empty_ns": 30000.0}


def native_run(*benchmarks):
    return {"context": {"num_cpus": 2, "mhz_per_cpu": 1000},
            "benchmarks": [*benchmarks, threads("own", 1, 0.998), LOAD]}


def wine_run(rounds, direct="GetFileAttributesExA"):
    return f"direct: {direct}\n" + "".join(f"round {q} {d} {a}\n" for q, d, a in rounds)


# A control that reads 1 within 0.1% round by round, and a query of the
# same cost as the call, or 1% dearer.
STEADY = [(1000.0 + (i % 3), 1000.0, 1000.0 + (i % 5) - 2) for i in range(21)]
DEARER = [(1010.0 + (i % 3), 1000.0, 1000.0 + (i % 5) - 2) for i in range(21)]

# name, --wine or not, the runs' files, lines that must be printed, lines
# that must not, expected status
CASES = [
    ("every run counts: the median of all repetitions, not the last run's",
     False, [native_run(side_by_side("tmpfs", per_fstatat=1.001), side_by_side("tmpfs", per_fstatat=1.002)),
             native_run(side_by_side("tmpfs", per_fstatat=1.040))],
     ["query/fstatat 1.0020, A/A control 1.0000", "2 runs of the program",
      "disk : not measured"], ["strayed"], 0),
    ("the cheapest other call by its median, with the ratio taken within each round",
     False, [native_run(side_by_side("disk", stat_ns=720.0, statx_ns=690.0, per_statx=0.9987))],
     ["the cheapest other call, statx,    690 ns: query/statx 0.9987"], [], 0),
    ("a control further than 0.3% from 1",
     False, [native_run(side_by_side("tmpfs", control=1.0031))],
     ["the A/A control is 1.0031, further than 0.3% from 1", "bench: the A/A control strayed"], [], 0),
    ("a control just within 0.3% of 1",
     False, [native_run(side_by_side("tmpfs", control=0.9971))], ["A/A control 0.9971"], ["strayed"], 0),
    ("under Wine, a query of the call's cost lies within the control's spread",
     True, [wine_run(STEADY), wine_run(STEADY)], ["2 runs of the program", "the query is within the control's spread"],
     [], 0),
    ("under Wine, a query 1% dearer lies outside it",
     True, [wine_run(DEARER)], ["wine ratio query/direct: 1.0110", "the query is outside the control's spread"], [],
     0),
    ("under Wine, runs against two different calls are not pooled",
     True, [wine_run(STEADY), wine_run(STEADY, direct="_stat64i32 of the stand-in runtime")],
     ["no rounds of one direct call"], [], 1),
    ("under Wine, a run that printed no round", True, ["direct: GetFileAttributesExA\n"],
     ["no rounds of one direct call"], [], 1),
]


def main():
    script, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failed = 0
    with tempfile.TemporaryDirectory(dir=work) as folder:
        for number, (name, wine, runs, printed, absent, status) in enumerate(CASES):
            paths = []
            for index, run in enumerate(runs):
                paths.append(os.path.join(folder, f"{number}-{index}"))
                with open(paths[-1], "w") as file:
                    file.write(run if wine else json.dumps(run))
            result = subprocess.run([sys.executable, script, *(["--wine"] if wine else []), *paths],
                                    capture_output=True, text=True, check=False)
            output = result.stdout + result.stderr
            wrong = [f"exited {result.returncode} (not {status})"] if result.returncode != status else []
            wrong += [f"does not print {line!r}" for line in printed if line not in output]
            wrong += [f"prints {line!r}" for line in absent if line in output]
            print(f"{'FAIL' if wrong else 'ok  '} {name}" + "".join(f"\n     {why}" for why in wrong))
            if wrong:
                print("     it printed:\n" + "".join(f"       {line}\n" for line in output.splitlines()), end="")
                failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
