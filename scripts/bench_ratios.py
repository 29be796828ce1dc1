#!/usr/bin/env python3
"""Prints the figures of Google Benchmark JSON files of morvalen_bench, one
for each run of the program (scripts/bench.sh says why several); with
--wine, those of the outputs of morvalen_wine_bench.exe's runs, pooled.

Every ratio is the median of ratios taken within a round (bench/query_bench.cpp),
and over the repetitions of every run the median of those. Beside each run's
query/fstatat stands its A/A control: the same call as the denominator,
measured as the query is, which reads 1 where the method has no bias. Where
it is further than CONTROL_LIMIT from 1, the run says that its ratios
cannot be judged.

Under Wine the harness prints each round's times (query, direct call,
direct call again); every round of every run counts alike, its ratios taken
within it, and the query's median ratio is set beside the spread of the
control's: the middle 80% of its rounds.
"""
import json
import platform
import statistics
import sys

CONTROL_LIMIT = 0.003


def runs_of_the_program(paths):
    return f"{len(paths)} run{'s' if len(paths) != 1 else ''} of the program"


def main(paths):
    runs = {}
    for path in paths:
        with open(path) as file:
            report = json.load(file)
        for run in report["benchmarks"]:
            if run.get("run_type") == "iteration" and "error_occurred" not in run:
                runs.setdefault(run["run_name"], []).append(run)

    def median(name, key):
        return statistics.median(run[key] for run in runs[name])

    context = report["context"]
    print(f"machine: {platform.node()}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
          f"{platform.system()} {platform.release()}; {runs_of_the_program(paths)}")
    judged = True
    for fs in ("tmpfs", "disk"):
        name = f"side_by_side/{fs}/manual_time"
        if name not in runs:
            print(f"{fs:5}: not measured: no folder of the program's, /dev/shm's or /var/tmp's is on {fs}")
            continue
        control = median(name, "control")
        cheapest = min(("stat", "statx"), key=lambda call: median(name, f"{call}_ns"))
        print(f"{fs:5}: query {median(name, 'query_ns'):6.0f} ns, fstatat {median(name, 'fstatat_ns'):6.0f} ns: "
              f"query/fstatat {median(name, 'query_per_fstatat'):.4f}, A/A control {control:.4f}; "
              f"the cheapest other call, {cheapest}, {median(name, cheapest + '_ns'):6.0f} ns: "
              f"query/{cheapest} {median(name, 'query_per_' + cheapest):.4f}")
        print(f"{fs:5}: heap allocations per query {max(run['allocations_per_query'] for run in runs[name]):g}")
        if abs(control - 1) > CONTROL_LIMIT:
            judged = False
            print(f"{fs:5}: the A/A control is {control:.4f}, further than {CONTROL_LIMIT:.1%} from 1: the machine "
                  "was not quiet enough for this run's ratios to be judged")
    print("threads  file    query calls/s   fstatat calls/s   query/fstatat   A/A control")
    for name in sorted((name for name in runs if name.startswith("threads/")),
                       key=lambda name: (name.split("/")[1], int(name.split("/")[2].split("/")[0]))):
        _, layout, count = name.split("/")[:3]
        print(f"{count:>7}  {layout:6} {median(name, 'query_calls_per_s'):15.0f} "
              f"{median(name, 'direct_calls_per_s'):17.0f}   {median(name, 'query_per_direct'):13.4f}   "
              f"{median(name, 'control'):.4f}")
    name = "load_side_by_side/manual_time"
    ratio = statistics.median(run["module_ns"] / run["empty_ns"] for run in runs[name])
    print(f"load+unload: module {median(name, 'module_ns'):.0f} ns, "
          f"empty library {median(name, 'empty_ns'):.0f} ns (module/empty {ratio:.3f})")
    if not judged:
        print("bench: the A/A control strayed: run it again on a quiet machine")


def wine(paths):
    direct = set()
    query, calls, ratios, control = [], [], [], []
    for path in paths:
        with open(path) as file:
            for line in file:
                words = line.split()
                if line.startswith("direct: "):
                    direct.add(line[len("direct: "):].strip())
                elif words and words[0] == "round":
                    via_module, once, again = map(float, words[1:4])
                    query.append(via_module)
                    calls.append(once)
                    ratios.append(via_module / once)
                    control.append(again / once)
    if len(direct) != 1 or not ratios:
        sys.exit(f"bench_ratios.py: {' '.join(paths)}: no rounds of one direct call")
    control.sort()
    low, high = control[len(control) // 10], control[-1 - len(control) // 10]
    ratio = statistics.median(ratios)
    print(f"wine query:  {statistics.median(query):.0f} ns per call")
    print(f"wine direct: {statistics.median(calls):.0f} ns per call ({direct.pop()}); {runs_of_the_program(paths)}")
    print(f"wine ratio query/direct: {ratio:.4f}; A/A control {statistics.median(control):.4f}, "
          f"its rounds' middle 80% {low:.4f} to {high:.4f}: the query is "
          f"{'within' if low <= ratio <= high else 'outside'} the control's spread")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments[:1] == ["--wine"] and len(arguments) > 1:
        wine(arguments[1:])
    elif arguments and not arguments[0].startswith("-"):
        main(arguments)
    else:
        sys.exit("usage: bench_ratios.py JSON...\n       bench_ratios.py --wine OUTPUT...")
