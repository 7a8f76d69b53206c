#!/usr/bin/env python3
"""pelk from Python, measured side by side in one run:

1. world.step(100) on a collapsing pile of 1,000 boxes against the same 100
   steps from C++ (bench_python_baseline, a process of its own holding the
   same world), in alternation, pair by pair; goal: at most 1.03x;
2. world.positions() of 10,000 solids; goal: under 1 ms;
3. a sweep of 16 variants on a LocalCluster of two workers against one of
   one worker, in alternation; goal: at least 1.7x faster.

    PYTHONPATH=BUILD/python /usr/bin/python3 bench/python_bench.py [--rounds R]

Build BUILD in Release for figures (see the README). --smoke runs every part
once on tiny worlds, to check that the script works.
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

import pelk

BOX_X = "PelkBlueprint[pile]/Solid[box00000]/Offset/Transform@x"


def write_pile(path, count):
    """`count` unit boxes in layers, each layer a little offset so that the
    pile collapses, on a ground plane; the boxes named box00000, ..."""
    side = max(1, round(count ** (1 / 3)) + 1)
    solids = []
    for k in range(count):
        layer, rest = divmod(k, side * side)
        i, j = divmod(rest, side)
        solids.append(
            f"<Solid name='box{k:05d}'><Offset><Transform type='translate' x='{i * 1.1:.2f}' "
            f"y='{0.5 + layer * 1.05:.2f}' z='{j * 1.1 + 0.05 * layer:.2f}'/></Offset>"
            "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid>")
    with open(path, "w") as f:
        f.write("<Scene><PelkBlueprint name='pile'><Solid name='ground'><Params>"
                "<Param static='true'/></Params><Shape type='plane'><Dimensions a='0' b='1' "
                "c='0' d='0'/></Shape></Solid>\n" + "\n".join(solids) + "\n</PelkBlueprint></Scene>\n")
    return path


def spread(values):
    return (f"{statistics.median(values):.3f} ({statistics.fmean(values):.3f}, "
            f"{min(values):.3f}-{max(values):.3f})")


def milliseconds(ns):
    return f"{ns / 1e6:8.3f} ms"


def stepping(baseline, folder, boxes, rounds, steps, engine):
    path = write_pile(os.path.join(folder, f"pile{boxes}.xml"), boxes)
    cpp = subprocess.Popen([baseline, path, engine], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(line):
        cpp.stdin.write(line + "\n")
        cpp.stdin.flush()
        return cpp.stdout.readline().split()

    try:
        assert cpp.stdout.readline().split() == ["ready", str(boxes + 1)]
        world = pelk.World.load(path, engine=engine)
        cpu = {"python": [], "c++": []}
        wall = {"python": [], "c++": []}

        def python_side():
            c0, w0 = time.thread_time_ns(), time.perf_counter_ns()
            world.step(steps)
            cpu["python"].append(time.thread_time_ns() - c0)
            wall["python"].append(time.perf_counter_ns() - w0)

        def cpp_side():
            c, w = map(int, ask(f"step {steps}"))
            cpu["c++"].append(c)
            wall["c++"].append(w)

        for r in range(rounds):
            # Each side goes first in every other pair, so that neither
            # always meets the machine as the other left it.
            for side in ((python_side, cpp_side) if r % 2 else (cpp_side, python_side)):
                side()
        total = 0.0
        for p in world.positions():
            for v in p:
                total += v
        drift = abs(float(ask("sum")[0]) - total)
        ask("quit")
    finally:
        cpp.kill()
        cpp.wait()
    ratios_cpu = [p / c for p, c in zip(cpu["python"], cpu["c++"])]
    ratios_wall = [p / c for p, c in zip(wall["python"], wall["c++"])]
    print(f"1. Stepping a pile of {boxes} boxes on {engine}: world.step({steps}) against the "
          f"same {steps} steps from C++, {rounds} pairs in alternation")
    print("                      python          C++   python / C++: median (mean, range)")
    for name, times, ratios in (("CPU per step", cpu, ratios_cpu), ("wall per step", wall,
                                                                     ratios_wall)):
        print(f"{name:15s} {milliseconds(statistics.median(times['python']) / steps)} "
              f"{milliseconds(statistics.median(times['c++']) / steps)}   {spread(ratios)}")
    print(f"drift           {drift:g} (the sums of every position on both sides)")
    return drift == 0


def reading(solids, calls):
    with tempfile.TemporaryDirectory() as folder:
        path = write_pile(os.path.join(folder, "many.xml"), solids - 1)
        world = pelk.World.load(path)
    world.step(1)
    print(f"2. Reading {len(world)} solids: time per call, {calls} calls")
    for name in ("positions", "orientations", "velocities", "asleep"):
        read = getattr(world, name)
        times = []
        for _ in range(calls):
            start = time.perf_counter_ns()
            read()
            times.append(time.perf_counter_ns() - start)
        print(f"   {name + '()':20s} median {statistics.median(times) / 1e3:8.1f} us   "
              f"max {max(times) / 1e3:8.1f} us")


def sweeping(folder, boxes, variants, seconds, pairs):
    from dask.distributed import Client, LocalCluster

    path = write_pile(os.path.join(folder, f"sweep{boxes}.xml"), boxes)
    runs = [{BOX_X: round(-0.5 + 0.05 * i, 2)} for i in range(variants)]
    clusters = {}
    times = {1: [], 2: []}
    try:
        for workers in (1, 2):
            cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                   dashboard_address=None,
                                   scheduler_kwargs={"dashboard_address": ":0"})
            clusters[workers] = (cluster, Client(cluster, set_as_default=False))
        results = {}
        for p in range(pairs):
            for workers in ((1, 2) if p % 2 == 0 else (2, 1)):
                start = time.perf_counter()
                results[workers] = pelk.sweep(path, runs, seconds, scheduler=clusters[workers][1])
                times[workers].append(time.perf_counter() - start)
    finally:
        for cluster, client in clusters.values():
            client.close()
            cluster.close()
    same = all(a["final"] == b["final"] for a, b in zip(results[1], results[2]))
    speedups = [one / two for one, two in zip(times[1], times[2])]
    run_seconds = statistics.median(r["wall_seconds"] for r in results[1])
    print(f"3. A sweep of {variants} variants of a pile of {boxes} boxes, {seconds:g} s each "
          f"(a run steps for {run_seconds:.2f} s), on LocalClusters, {pairs} pairs in "
          "alternation")
    print(f"   one worker {statistics.median(times[1]):.2f} s, two workers "
          f"{statistics.median(times[2]):.2f} s: two are {spread(speedups)}x as fast; "
          f"results {'identical' if same else 'DIFFERENT'}")
    return same


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(pelk.__file__))
    parser.add_argument("--baseline", default=os.path.join(here, "..", "..", "bin",
                                                           "bench_python_baseline"),
                        help="the bench_python_baseline program (default: beside the module's "
                             "build tree)")
    parser.add_argument("--rounds", type=int, default=30, help="pairs of step calls")
    parser.add_argument("--pairs", type=int, default=3, help="pairs of sweeps")
    parser.add_argument("--engine", default="ode", choices=("ode", "bullet"))
    parser.add_argument("--smoke", action="store_true", help="every part once, tiny")
    args = parser.parse_args()
    print(f"machine: {os.cpu_count()} cores, load average "
          + " ".join(f"{v:.2f}" for v in os.getloadavg()) + " at the start")
    with tempfile.TemporaryDirectory() as folder:
        if args.smoke:
            ok = stepping(args.baseline, folder, 60, 2, 10, args.engine)
            reading(500, 10)
            ok = sweeping(folder, 20, 4, 0.2, 1) and ok
        else:
            ok = stepping(args.baseline, folder, 1000, args.rounds, 100, args.engine)
            reading(10000, 1000)
            ok = sweeping(folder, 600, 16, 2.0, args.pairs) and ok
    print("machine: load average " + " ".join(f"{v:.2f}" for v in os.getloadavg())
          + " at the end")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
