#!/usr/bin/env python3
"""Draws the README's performance charts from the CSV files of one run of
tools/bench.sh: time per step against the number of boxes for pelk and for
direct ODE (log-log, with the fitted slopes), the cost of the two queries
against the number of solids, and the cost of a sleeping scene as a share of
the same scene awake.

    python3 tools/bench_charts.py RESULTS_DIR OUTPUT_DIR
"""
import csv
import math
import glob
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

UNIT_TO_MICROS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def read_results(folder):
    """{benchmark name without suffixes: {column: value}} from the median
    rows (or the only row of a benchmark run once)."""
    rows = {}
    for file_name in sorted(os.listdir(folder)):
        if not file_name.endswith(".csv"):
            continue
        with open(os.path.join(folder, file_name), newline="") as f:
            lines = f.read().splitlines()
        start = next((i for i, line in enumerate(lines) if line.startswith("name,")), None)
        if start is None:
            continue
        for row in csv.DictReader(lines[start:]):
            name = row["name"]
            if name.endswith(("_mean", "_stddev", "_cv")):
                continue
            median = name.endswith("_median")
            key = name[: -len("_median")] if median else name
            key = "/".join(p for p in key.split("/")
                           if not p.startswith(("iterations:", "repeats:")))
            if key in rows and not median:
                continue
            rows[key] = row
    return rows


def micros(row, column="cpu_time"):
    value = float(row[column])
    if column in ("cpu_time", "real_time"):
        value *= UNIT_TO_MICROS.get(row["time_unit"], 1.0)
    return value


def series(rows, prefix, column="cpu_time"):
    points = []
    for key, row in rows.items():
        parts = key.split("/")
        if parts[0] == prefix and len(parts) == 2 and row.get(column, "") != "":
            points.append((int(parts[1]), micros(row, column)))
    return sorted(points)


def slope(points):
    """Least-squares exponent of t = c * N^k over the points."""
    if len(points) < 2:
        return float("nan")
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(t) for _, t in points]
    mx = sum(xs) / len(xs)
    my = sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def plot_steps(rows, out):
    pelk = series(rows, "BM_Overhead", "pelk_us")
    ode = series(rows, "BM_Overhead", "ode_us")
    if not pelk:
        return False
    fig, ax = plt.subplots(figsize=(6, 4.2))
    for points, label, style in ((pelk, "pelk", "o-"), (ode, "direct ODE", "s--")):
        ax.plot([n for n, _ in points], [t / 1000 for _, t in points], style,
                label=f"{label} (slope {slope(points):.2f})")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("boxes in the pile (N)")
    ax.set_ylabel("time per step (ms)")
    ax.set_title("Step of a collapsing pile, side by side")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "step-time.png"), dpi=100)
    plt.close(fig)
    return True


def plot_queries(rows, out):
    lines = (("BM_TouchingPelk", "findTouchingSolids", "o-"),
             ("BM_RayPelk", "castRay, 3 units", "s-"),
             ("BM_FireProbePelk", "probe made, asked, destroyed", "^-"),
             ("BM_TouchingOde", "ODE root space alone", "x--"))
    fig, ax = plt.subplots(figsize=(6, 4.2))
    drawn = False
    for prefix, label, style in lines:
        points = series(rows, prefix)
        if points:
            ax.plot([n for n, _ in points], [t for _, t in points], style, label=label)
            drawn = True
    if not drawn:
        plt.close(fig)
        return False
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("solids in the world")
    ax.set_ylabel("time per query (µs)")
    ax.set_title("Queries near one solid among many")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "query-cost.png"), dpi=100)
    plt.close(fig)
    return True


def plot_idle(rows, out):
    awake = dict(series(rows, "BM_PilePelk"))
    kinds = (("BM_AsleepPelk", "boxes asleep on the ground"),
             ("BM_SettledPilePelk", "pile at rest, asleep"))
    sizes = [n for n in (500, 2000, 8000) if n in awake]
    if not sizes:
        return False
    fig, ax = plt.subplots(figsize=(6, 4.2))
    width = 0.38
    for i, (prefix, label) in enumerate(kinds):
        idle = dict(series(rows, prefix))
        shares = [100.0 * idle.get(n, float("nan")) / awake[n] for n in sizes]
        xs = [j + (i - 0.5) * width for j in range(len(sizes))]
        bars = ax.bar(xs, shares, width, label=label)
        ax.bar_label(bars, fmt="%.1f %%", fontsize=8)
    ax.axhline(5.0, color="red", linestyle=":", label="goal: 5 %")
    ax.set_xticks(range(len(sizes)))
    ax.set_xticklabels([f"N = {n}" for n in sizes])
    ax.set_ylabel("cost per step, % of the pile awake")
    ax.set_title("Idle scenes against the same pile falling")
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "idle-share.png"), dpi=100)
    plt.close(fig)
    return True


def plot_rest(folder, out):
    """Cost per step over simulated time of the dropped piles (bench_rest)."""
    files = sorted(glob.glob(os.path.join(folder, "series", "rest_*.csv")))
    if not files:
        return False
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for path in files:
        name = os.path.basename(path)[len("rest_"):-len(".csv")]
        engine, count = name.split("_")
        times, costs = [], []
        with open(path) as f:
            next(f)
            for line in f:
                t, us = line.strip().split(",")
                times.append(float(t))
                costs.append(float(us) / 1000.0)
        # A tenth of a second's mean per point: single steps are noisy.
        width = 10
        times = [sum(times[i:i + width]) / len(times[i:i + width]) for i in range(0, len(times), width)]
        costs = [sum(costs[i:i + width]) / len(costs[i:i + width]) for i in range(0, len(costs), width)]
        ax.plot(times, costs, label=f"{engine}, {count} boxes",
                linestyle="-" if engine == "ode" else "--")
    ax.set_yscale("log")
    ax.set_xlabel("simulated time (s)")
    ax.set_ylabel("cost of a step (ms of thread CPU time)")
    ax.set_title("A dropped pile: cost per step over 20 simulated seconds")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "rest-cost.png"), dpi=100)
    plt.close(fig)
    return True


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip())
        return 2
    rows = read_results(sys.argv[1])
    os.makedirs(sys.argv[2], exist_ok=True)
    for draw, name in ((plot_steps, "step-time.png"), (plot_queries, "query-cost.png"),
                       (plot_idle, "idle-share.png")):
        if draw(rows, sys.argv[2]):
            print(f"chart: {os.path.join(sys.argv[2], name)}")
        else:
            print(f"chart {name}: no figures for it in {sys.argv[1]}")
    if plot_rest(sys.argv[1], sys.argv[2]):
        print(f"chart: {os.path.join(sys.argv[2], 'rest-cost.png')}")
    else:
        print(f"chart rest-cost.png: no series for it in {sys.argv[1]}/series")
    return 0


if __name__ == "__main__":
    sys.exit(main())
