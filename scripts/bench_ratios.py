#!/usr/bin/env python3
"""Prints the ratios from a Google Benchmark JSON file of morvalen_bench."""
import json
import platform
import statistics
import sys


def main(path):
    with open(path) as file:
        report = json.load(file)
    runs = {}
    for run in report["benchmarks"]:
        if run.get("run_type") == "iteration" and "error_occurred" not in run:
            runs.setdefault(run["run_name"], []).append(run)

    def median(name, key):
        return statistics.median(run[key] for run in runs[name])

    context = report["context"]
    print(f"machine: {platform.node()}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
          f"{platform.system()} {platform.release()}")
    for fs in ("tmpfs", "disk"):
        name = f"side_by_side/{fs}/manual_time"
        query = median(name, "query_ns")
        line = f"{fs:5}: query {query:6.0f} ns"
        for direct in ("statx", "stat", "cheaper"):
            ratio = statistics.median(run["query_ns"] / run[f"{direct}_ns"] for run in runs[name])
            line += f", {direct} {median(name, direct + '_ns'):6.0f} ns (query/{direct} {ratio:.3f})"
        print(line)
        print(f"{fs:5}: heap allocations per query {max(run['allocations_per_query'] for run in runs[name]):g}")
    name = "load_side_by_side/manual_time"
    ratio = statistics.median(run["module_ns"] / run["empty_ns"] for run in runs[name])
    print(f"load+unload: module {median(name, 'module_ns'):.0f} ns, "
          f"empty library {median(name, 'empty_ns'):.0f} ns (module/empty {ratio:.3f})")


if __name__ == "__main__":
    main(sys.argv[1])
