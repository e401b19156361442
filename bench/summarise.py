#!/usr/bin/env python3
"""Turns the raw results of one bench/report.sh run (its folder) into the table at the
top of bench/README.md. Usage: python3 bench/summarise.py build-bench/report-<time>"""
import json
import pathlib
import re
import sys


def medians(path):
    """Median over the repetitions of each benchmark: name -> its figures."""
    out = {}
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["name"].split("/")[0]
        if b.get("run_type") == "iteration" and name in out:
            continue  # repetitions: the median aggregate comes later
        out[name] = b
    return out


def main():
    folder = pathlib.Path(sys.argv[1])
    rows = []

    def row(figure, ours, peer="", ratio="", acceptance=""):
        rows.append(f"| {figure} | {ours} | {peer} | {ratio} | {acceptance} |")

    tcp = medians(folder / "tcp.json")
    ours, theirs = tcp["BM_OurClient"]["items_per_second"], tcp["BM_LibmodbusClient"]["items_per_second"]
    row("TCP, reads of 125 registers per second (loopback)", f"{ours:,.0f}", f"{theirs:,.0f}", f"{ours / theirs:.2f}")

    rtu = medians(folder / "rtu.json")
    o, t = rtu["OurRtuClient"], rtu["LibmodbusRtuClient"]
    row("RTU, reads of 28 registers per second (pseudo-terminal)", f"{o['items_per_second']:,.0f}",
        f"{t['items_per_second']:,.0f}", f"{o['items_per_second'] / t['items_per_second']:.2f}")
    for key, what in (("reply_us_p50", "median"), ("reply_us_p99", "99th percentile")):
        row(f"RTU, reply's last byte to its callback, {what}", f"{o[key]:.0f} us", f"{t[key]:.0f} us",
            f"{o[key] / t[key]:.2f}")

    download = medians(folder / "download.json")["BM_FullDownloadPacedLine"]
    seconds, bound, bytes_only = download["real_time"], download["wire_bound_s"], download["bytes_only_s"]
    # The bound is the least time a real line takes; the paced line passes frames without
    # the silence between them, so the download may come in under it, never much over.
    row("Full firmware download, paced 19200-baud line (768 pages + 10 s pause)", f"{seconds:.1f} s",
        f"bound {bound:.1f} s (bytes alone {bytes_only:.1f} s)",
        f"{seconds / bound:.3f} ({seconds / bytes_only:.3f} of bytes alone)",
        "at most 5% over the bound: " + ("yes" if seconds <= 1.05 * bound else "NO"))

    files = json.loads((folder / "files.json").read_text())["benchmarks"]
    for megabytes in (1, 10):
        runs = [b for b in files if b["name"].startswith(f"BM_LoadConfigurationFile/{megabytes}/")]
        median = next((b for b in runs if b.get("aggregate_name") == "median"), runs[0] if runs else None)
        if median is None:
            continue
        ms = median["real_time"]   # the benchmark reports milliseconds
        acceptance = ("under 0.1 s: " + ("yes" if ms < 100 else "NO")) if megabytes == 1 else ""
        row(f"Load of the K5 parameter set (140 items) from a {megabytes} MB configuration file", f"{ms:.1f} ms",
            acceptance=acceptance)

    print("| Figure | Ours | libmodbus / bound | Ratio | Acceptance |")
    print("|---|---|---|---|---|")
    print("\n".join(rows))
    print()
    print("| Program | State (from a fresh ini, \"Serial\" on COM1) | CPU, share of one core | Peak memory | Acceptance |")
    print("|---|---|---|---|---|")
    for program in ("quorvel", "zandrel", "pellix"):
        states, memory = [], ""
        for line in (folder / f"idle-{program}.txt").read_text().splitlines():
            m = re.match(r"\w+, peak memory: ([\d.]+) MiB", line)
            if m:
                memory = f"{m.group(1)} MiB"
            m = re.match(r"\w+, (.*): ([\d.]+)% of a core", line)
            if m:
                states.append((m.group(1), float(m.group(2))))
        if not states:
            print(f"| {program} | no figures (see idle-{program}.err) | | | |")
        for n, (state, share) in enumerate(states):
            acceptance = ""
            if "polling every 1 s" in state:
                acceptance = "under 0.5%: " + ("yes" if share < 0.5 else "NO")
            print(f"| {program if n == 0 else ''} | {state} | {share:.3f}% | {memory if n == 0 else ''} | {acceptance} |")


if __name__ == "__main__":
    main()
