"""The command line: ``python3 -m pelk sweep FILE --set 'PATH@attr=v1,v2' ...``.

Exit status: 0 success; 1 errors in the blueprint file (or in a variant of
it); 2 input that cannot be used (a bad option, a missing file, a variant
naming a missing element or attribute, a scheduler that cannot be reached)
or output that cannot be written.
"""

import argparse
import csv
import itertools
import logging
import os
import sys
import time
import warnings

from ._errors import BlueprintError, BlueprintWarning, SchedulerError, VariantError
from ._load import DEMO_GRAVITY, DEMO_STEP
from ._sweep import steps_for, sweep

PROGRAM = "python3 -m pelk"

_SWEEP_EPILOG = """\
Each --set names one attribute of the file by the element path pelk check
prints, then '@' and the attribute, then '=' and the values to try, separated
by commas. Siblings of the same element name without a name attribute take a
1-based index: Offset/Transform[2]. Several --set options form their product:
--set A=1,2 --set B=x,y,z makes six runs.

The results go to a CSV file with a header row and one row per run and solid:
run, the value of each --set, solid, x, y, z, qw, qx, qy, qz (the final pose),
asleep (0/1), contacts_per_step, joints_broken and wall_seconds (of the run's
steps). Numbers are written in the shortest form that reads back exactly.

--scheduler local starts a Dask LocalCluster with one worker per core; an
address such as tcp://10.0.0.5:8786 uses a running Dask scheduler, whose
workers need pelk. Without --scheduler the runs go one after another here.
A progress bar shows on standard error when it is a terminal.

Exit status: 0 success, 1 errors in the blueprint file, 2 unusable input (a
bad option, a missing file, a variant naming a missing element or attribute,
an unreachable scheduler) or output that cannot be written."""


class UsageError(Exception):
    """Input the command cannot use: exit status 2."""


class ProgressBar:
    """A one-line bar on standard error, only when it is a terminal, drawn at
    most ten times a second and cleared at the end."""

    WIDTH = 30

    def __init__(self, total, wanted=True, stream=sys.stderr):
        self.total = total
        self.stream = stream
        self.enabled = wanted and total > 0 and stream.isatty()
        self.start = time.monotonic()
        self.next_draw = 0.0
        self.drawn = False

    def update(self, done, total=None):
        if not self.enabled:
            return
        now = time.monotonic()
        if now < self.next_draw and done < self.total:
            return
        self.next_draw = now + 0.1
        filled = self.WIDTH * done // self.total
        bar = "#" * filled + "." * (self.WIDTH - filled)
        self.stream.write(f"\r[{bar}] {done}/{self.total} runs  {now - self.start:.1f} s")
        self.stream.flush()
        self.drawn = True

    def finish(self):
        if self.drawn:
            self.stream.write("\r" + " " * (self.WIDTH + 40) + "\r")
            self.stream.flush()
            self.drawn = False


def parse_set(text):
    """'PATH@attr=v1,v2' as (key, [values])."""
    at = text.rfind("@")
    equals = text.find("=", at + 1) if at >= 0 else -1
    if at <= 0 or equals < 0:
        raise UsageError(f"--set {text}: expected ELEMENT_PATH@attribute=VALUE[,VALUE...], such as "
                         "'PelkBlueprint[drop]/Solid[box]/Offset/Transform@y=1,2,4'")
    key, values = text[:equals], text[equals + 1:].split(",")
    if any(v == "" for v in values):
        raise UsageError(f"--set {text}: an empty value; separate values with single commas")
    return key, values


def variants_of(sets):
    """The product of the --set options, as variant dicts in a fixed order:
    the last --set varies fastest."""
    keys = [key for key, _ in sets]
    if len(set(keys)) != len(keys):
        raise UsageError("the same attribute is given by two --set options")
    return [dict(zip(keys, values)) for values in itertools.product(*(v for _, v in sets))]


def number_list(text, count, what):
    try:
        values = [float(v) for v in text.split(",")]
    except ValueError:
        values = []
    if len(values) != count:
        raise UsageError(f"{what} must be {count} numbers separated by commas, not '{text}'")
    return values


def write_csv(out, keys, results):
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["run", *keys, "solid", "x", "y", "z", "qw", "qx", "qy", "qz", "asleep",
                     "contacts_per_step", "joints_broken", "wall_seconds"])
    rows = 0
    for run, result in enumerate(results):
        values = [result["variant"][key] for key in keys]
        for name, position in result["final"].items():
            writer.writerow([run, *values, name, *map(repr, position),
                             *map(repr, result["orientation"][name]),
                             int(result["asleep"][name]), repr(result["contacts_per_step"]),
                             result["joints_broken"], repr(result["wall_seconds"])])
            rows += 1
    return rows


def _show_warning(message, category, filename, lineno, file=None, line=None):
    # Findings in blueprint files read as the compiler form they carry, not
    # as a warning of this program's source.
    stream = file or sys.stderr
    if issubclass(category, BlueprintWarning):
        stream.write(f"{message}\n")
    else:
        stream.write(warnings.formatwarning(message, category, filename, lineno, line))


def run_sweep(args):
    sets = [parse_set(text) for text in args.set]
    variants = variants_of(sets)
    gravity = number_list(args.gravity, 3, "--gravity")
    if not os.path.exists(args.file):
        raise UsageError(f"{args.file}: no such file")
    if os.path.isdir(args.file):
        raise UsageError(f"{args.file}: is a directory, not a blueprint file")
    try:
        out = open(args.out, "w", newline="", encoding="utf-8")
    except OSError as problem:
        raise UsageError(f"{args.out}: cannot be written: {problem.strerror}") from None
    bar = ProgressBar(len(variants), wanted=not args.quiet)
    start = time.monotonic()
    written = False
    try:
        results = sweep(args.file, variants, args.seconds, scheduler=args.scheduler,
                        blueprint=args.blueprint, engine=args.engine, gravity=gravity,
                        step=args.step, progress=bar.update, timeout=args.timeout)
        bar.finish()
        rows = write_csv(out, [key for key, _ in sets], results)
        written = True
    finally:
        bar.finish()
        out.close()
        if not written:
            os.remove(args.out)
    if not args.quiet:
        steps = steps_for(args.seconds, args.step)
        where = args.scheduler or "this process"
        print(f"runs           {len(results)} of {steps * args.step:.3f} s "
              f"({steps} steps of {args.step:g} s)")
        print(f"scheduler      {where}")
        print(f"wall time      {time.monotonic() - start:.2f} s")
        print(f"results        {rows} rows ({len(results)} runs x solids) in {args.out}")
    return 0


def parser():
    top = argparse.ArgumentParser(
        prog=PROGRAM, description="pelk from Python: sweeps of many runs of a blueprint file.")
    commands = top.add_subparsers(dest="command", metavar="COMMAND", required=True)
    p = commands.add_parser(
        "sweep", help="run a blueprint file once per combination of attribute values",
        description="Run a blueprint file once per combination of attribute values, here or on\n"
                    "a Dask cluster, and write every run's final poses to a CSV file.",
        epilog=_SWEEP_EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("file", metavar="FILE", help="the blueprint file")
    p.add_argument("--set", action="append", default=[], metavar="PATH@attr=v1,v2,...",
                   help="an attribute and the values to try (repeatable)")
    p.add_argument("--seconds", type=float, required=True, metavar="S",
                   help="simulated time of each run")
    p.add_argument("--scheduler", metavar="ADDR|local",
                   help="'local' for a LocalCluster with one worker per core, or the address "
                        "of a Dask scheduler (default: run here)")
    p.add_argument("--out", required=True, metavar="FILE.csv", help="where the results go")
    p.add_argument("--blueprint", metavar="NAME",
                   help="which blueprint of the file (default: the first with a solid or a joint)")
    p.add_argument("--engine", choices=("ode", "bullet"),
                   help="the engine (default: as PELK_ENGINE says, ODE when unset)")
    p.add_argument("--step", type=float, default=DEMO_STEP, metavar="DT",
                   help=f"length of one fixed step in seconds (default {DEMO_STEP:g})")
    p.add_argument("--gravity", default=",".join(f"{g:g}" for g in DEMO_GRAVITY), metavar="X,Y,Z",
                   help="gravity (default: the demo's, %(default)s)")
    p.add_argument("--timeout", type=float, default=5.0, metavar="S",
                   help="how long to wait for a scheduler and its workers (default %(default)g)")
    p.add_argument("--quiet", action="store_true", help="print neither a progress bar nor a summary")
    return top


def main(argv=None):
    args = parser().parse_args(argv)
    warnings.showwarning = _show_warning
    # Dask's client leaves a timer of its connection behind when its loop
    # stops, which asyncio reports at exit as "Future exception was never
    # retrieved"; this program uses asyncio for nothing else.
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    try:
        if args.command == "sweep":
            return run_sweep(args)
    except (UsageError, VariantError, SchedulerError, FileNotFoundError, ValueError) as problem:
        if isinstance(problem, BlueprintError):
            print(f"{PROGRAM} sweep: {problem}", file=sys.stderr)
            return 2 if problem.unusable else 1
        print(f"{PROGRAM} sweep: {problem}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print(f"{PROGRAM} sweep: interrupted", file=sys.stderr)
        return 130
    return 2
