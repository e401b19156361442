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
    against = download["against_bound"]
    row("Full firmware download, paced 19200-baud line (768 pages + 10 s pause)",
        f"{download['real_time']:.1f} s",
        f"bound {download['wire_bound_s']:.1f} s (bytes alone {download['bytes_only_s']:.1f} s)",
        f"{against:.3f}", "within 5%: " + ("yes" if abs(against - 1) <= 0.05 else "NO"))

    memory = []
    for program in ("quorvel", "zandrel", "pellix"):
        for line in (folder / f"idle-{program}.txt").read_text().splitlines():
            m = re.match(r"(\w+), peak memory: ([\d.]+) MiB", line)
            if m:
                memory.append((program, m.group(2)))
                continue
            m = re.match(r"(\w+), (.*): ([\d.]+)% of a core \(([\d.]+) s CPU in ([\d.]+) s\)", line)
            if not m:
                continue
            state, share = m.group(2), float(m.group(3))
            acceptance = ""
            if "polling every 1 s" in state:
                acceptance = "under 0.5%: " + ("yes" if share < 0.5 else "NO")
            row(f"{program}, {state}: CPU", f"{share:.3f}% of a core", "", "", acceptance)
    for program, mib in memory:
        row(f"{program}, peak memory (ru_maxrss)", f"{mib} MiB")

    print("| Figure | Ours | libmodbus / bound | Ratio | Acceptance |")
    print("|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
