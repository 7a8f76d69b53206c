#!/usr/bin/env python3
"""How high does a ball bounce back? A sweep of drop heights and bounciness
values of examples/python/bounce.xml, plotted with matplotlib.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/bounce_sweep.py
    ... bounce_sweep.py --scheduler local              # a LocalCluster, one worker per core
    ... bounce_sweep.py --scheduler tcp://HOST:8786    # a running Dask cluster

Writes bounce_sweep.png (or --out FILE) and prints the numbers it plots.
"""

import argparse
import os

import matplotlib

matplotlib.use("Agg")  # a file, no window
import matplotlib.pyplot as plt  # noqa: E402

import pelk  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BLUEPRINT = os.path.join(HERE, "bounce.xml")
HEIGHT = "PelkBlueprint[bounce]/Solid[ball]/Offset/Transform@y"
BOUNCINESS = "PelkBlueprint[bounce]/Solid[ball]/Shape/Material@bounciness"
RADIUS = 0.25


def rebound(result):
    """The highest the ball's centre gets after its first touch of the
    ground, above where it rests (its radius)."""
    heights = result["trajectory"]["positions"][:, result["trajectory"]["names"].index("ball"), 1]
    first_touch = next(i for i in range(1, len(heights) - 1)
                       if heights[i] <= heights[i - 1] and heights[i] < heights[i + 1])
    return heights[first_touch:].max() - RADIUS


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--scheduler", help="'local' or a Dask scheduler's address")
    parser.add_argument("--out", default="bounce_sweep.png", help="the picture to write")
    args = parser.parse_args()

    drops = [1, 2, 3, 4, 5, 6, 7, 8]
    bouncinesses = [0.3, 0.5, 0.7, 0.9]
    variants = [{HEIGHT: RADIUS + h, BOUNCINESS: b} for b in bouncinesses for h in drops]
    results = pelk.sweep(BLUEPRINT, variants, seconds=3, scheduler=args.scheduler, every=1,
                         gravity=(0, -9.81, 0), step=0.005)

    figure, axes = plt.subplots(figsize=(6, 4), dpi=100)
    for b in bouncinesses:
        heights = [rebound(r) for r in results if r["variant"][BOUNCINESS] == b]
        print(f"bounciness {b}: " + "  ".join(f"{h:.2f}" for h in heights))
        axes.plot(drops, heights, marker="o", label=f"bounciness {b}")
    axes.plot(drops, drops, linestyle=":", color="grey", label="as high as it fell")
    axes.set_xlabel("drop height (m, the ball's lowest point)")
    axes.set_ylabel("height of the first rebound (m)")
    axes.set_title(f"{len(results)} runs of bounce.xml with pelk.sweep")
    axes.legend(loc="upper left")
    axes.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(args.out)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
