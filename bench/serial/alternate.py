#!/usr/bin/env python3
"""Runs builds of bench_serial_rtu in turn, several times, and prints for each the
median and the range over the runs of every figure, ours beside libmodbus's from the
same run. Usage:

    python3 bench/serial/alternate.py RUNS BEFORE/bench_serial_rtu AFTER/bench_serial_rtu [--benchmark args]

The builds alternate (before, after, before, ...) so that a change in the machine's load
falls on all alike. Arguments from the first "--" on go to each run (default:
--benchmark_min_time=2).
"""
import json
import statistics
import subprocess
import sys


def run(binary, args):
    out = subprocess.run([binary, "--benchmark_format=json"] + args, capture_output=True, text=True, check=True)
    figures = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        name = b["name"].split("/")[0]
        figures[name] = b
    ours, theirs = figures["OurRtuClient"], figures["LibmodbusRtuClient"]
    return {
        "rate": ours["items_per_second"],
        "libmodbus rate": theirs["items_per_second"],
        "ratio": ours["items_per_second"] / theirs["items_per_second"],
        "cpu_us": ours["cpu_us"],
        "libmodbus cpu_us": theirs["cpu_us"],
        "ctx_switches": ours["ctx_switches"],
        "libmodbus ctx_switches": theirs["ctx_switches"],
        "reply_us_p50": ours["reply_us_p50"],
        "libmodbus reply_us_p50": theirs["reply_us_p50"],
        "reply_us_p99": ours["reply_us_p99"],
        "libmodbus reply_us_p99": theirs["reply_us_p99"],
    }


def main():
    runs = int(sys.argv[1])
    rest = sys.argv[2:]
    builds = [a for a in rest if not a.startswith("--")]
    args = [a for a in rest if a.startswith("--")] or ["--benchmark_min_time=2"]
    results = {b: [] for b in builds}
    for i in range(runs):
        for b in builds:
            results[b].append(run(b, args))
            r = results[b][-1]
            print(f"run {i + 1} {b}: ratio {r['ratio']:.2f}, {r['rate']:.0f}/s, p50 {r['reply_us_p50']:.0f} us",
                  file=sys.stderr)
    keys = list(results[builds[0]][0].keys())
    print("| figure | " + " | ".join(builds) + " |")
    print("|---|" + "---|" * len(builds))
    for k in keys:
        cells = []
        for b in builds:
            values = [r[k] for r in results[b]]
            fmt = "{:.2f}" if k == "ratio" else "{:.1f}" if "ctx" in k else "{:.0f}"
            cells.append(f"{fmt.format(statistics.median(values))} "
                         f"({fmt.format(min(values))}-{fmt.format(max(values))})")
        print(f"| {k} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
