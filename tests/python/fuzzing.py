"""Random input for the new surfaces: seeded sequences of calls into the
pelk module, and mutated blueprint files for the pelk tool.

Each case runs in a process of its own, so that a crash shows as a signal
and can be told from an exception. A failing case gives its seed (or file)
and the last calls it made, so that it replays exactly:

    python3 tests/python/fuzzing.py calls SEED [COUNT]   one sequence, printed
    python3 tests/python/fuzzing.py run calls|tool SECONDS [START_SEED]
                                                        many, until time is up

`run` prints one line per finding and a summary; its exit status is 1 when
it found anything. tools/fuzz.sh calls it; tests/python/test_fuzzing.py
replays the kept cases in CI.
"""

import json
import math
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
DATA = HERE / "data"

# Values a caller may hand the module by mistake or on purpose.
ODD_NUMBERS = [0.0, -0.0, 1.0, -1.0, 1e-30, 1e30, 1e300, -1e300, math.inf, -math.inf, math.nan,
               2 ** 31, -(2 ** 63), 0.5]
ODD_OBJECTS = [None, "", "x", "box", [], [1.0], [1.0, 2.0], (1, 2, 3, 4), {}, b"\x00", object()]
BLUEPRINT_FILES = [DATA / "drop.xml", DATA / "fall.xml", DATA / "errors.xml",
                   DATA / "not_xml.xml", ROOT / "data/physics/examples/dominoes.xml",
                   ROOT / "data/physics/examples/chain.xml"]
VARIANT_KEYS = ["PelkBlueprint[drop]/Solid[box]/Offset/Transform@y",
                "PelkBlueprint[drop]/Solid[box]/Shape/Dimensions@x",
                "PelkBlueprint[drop]/Solid[nowhere]@name", "no path at all", "@", ""]


def odd_number(rng):
    return rng.choice(ODD_NUMBERS) if rng.random() < 0.6 else rng.uniform(-100, 100)


def odd_vector(rng):
    if rng.random() < 0.15:
        return rng.choice(ODD_OBJECTS)
    return [odd_number(rng) for _ in range(3)]


def solid_name(rng, world):
    names = []
    try:
        names = list(world.names)
    except Exception:  # a closed world
        pass
    if names and rng.random() < 0.8:
        return rng.choice(names)
    return rng.choice(ODD_OBJECTS + ["nowhere"])


class Calls:
    """One seeded sequence of calls, each recorded as text before it runs."""

    def __init__(self, seed, log):
        self.rng = random.Random(seed)
        self.log = log
        self.worlds = []
        self.states = []

    def call(self, text, action):
        self.log.append(text)
        print(text, flush=True)
        try:
            action()
        except Exception as error:  # every Python exception is an answer
            print(f"  -> {type(error).__name__}", flush=True)

    def world(self):
        return self.rng.choice(self.worlds) if self.worlds else None

    def load(self):
        import pelk
        path = self.rng.choice(BLUEPRINT_FILES)
        engine = self.rng.choice(["ode", "bullet", None, "physx"])
        strict = self.rng.random() < 0.5
        gravity = odd_vector(self.rng) if self.rng.random() < 0.2 else pelk.DEMO_GRAVITY
        step = odd_number(self.rng) if self.rng.random() < 0.2 else pelk.DEMO_STEP

        def act():
            self.worlds.append(pelk.World.load(str(path), engine=engine, strict=strict,
                                               gravity=gravity, step=step))
        self.call(f"load({path.name!r}, engine={engine!r}, strict={strict}, "
                  f"gravity={gravity!r}, step={step!r})", act)

    def from_text(self):
        import pelk
        text = DATA.joinpath("drop.xml").read_text()
        cut = self.rng.randrange(len(text) + 1)
        junk = self.rng.choice(["", "<", "\x00", "<Solid name='box'/>", "]]>", "&bogus;"])
        mutated = text[:cut] + junk + text[cut + self.rng.randrange(3):]
        self.call(f"from_text(drop.xml cut at {cut} with {junk!r})",
                  lambda: self.worlds.append(pelk.World.from_text(mutated, strict=False)))

    def step(self, world):
        n = self.rng.choice([0, 1, 2, 10, -1, 10 ** 12, 1.5, None, "3"])
        if n == 10 ** 12:  # far too long to wait for; the check must refuse it
            n = -(10 ** 12)
        self.call(f"step({n!r})", lambda: world.step(n))

    def move(self, world):
        name = solid_name(self.rng, world)
        what = self.rng.choice(["set_position", "set_velocity", "apply_force"])
        vector = odd_vector(self.rng)
        if what == "apply_force":
            seconds = self.rng.choice([None, 0.1, 0.0, -1.0, math.nan, math.inf, 1e9])
            self.call(f"apply_force({name!r}, {vector!r}, {seconds!r})",
                      lambda: world.apply_force(name, vector, seconds))
        else:
            self.call(f"{what}({name!r}, {vector!r})",
                      lambda: getattr(world, what)(name, vector))

    def read(self, world):
        what = self.rng.choice(["positions", "orientations", "velocities", "angular_velocities",
                                "asleep", "masses", "contacts", "names", "time", "steps",
                                "diagnostics", "state", "index", "__repr__"])

        def act():
            value = getattr(world, what)
            if callable(value):
                value = value(solid_name(self.rng, world)) if what == "index" else value()
            repr(value)
        self.call(f"read {what}", act)

    def capture_or_restore(self, world):
        if self.states and self.rng.random() < 0.6:
            state = self.rng.choice(self.states + [None, "state"])
            self.call("restore(a state)", lambda: world.restore(state))
        else:
            self.call("capture()", lambda: self.states.append(world.capture()))

    def sweep(self):
        import pelk
        variants = [{self.rng.choice(VARIANT_KEYS): self.rng.choice(
            [1, -1, 0, "x", math.nan, True, None])} for _ in range(self.rng.randrange(3))]
        seconds = self.rng.choice([0.05, 0.0, -1.0, math.nan])
        self.call(f"sweep(drop.xml, {variants!r}, {seconds!r})",
                  lambda: pelk.sweep(str(DATA / "drop.xml"), variants, seconds))

    def close(self, world):
        self.call("close()", world.close)

    def run(self, count):
        for _ in range(count):
            world = self.world()
            choice = self.rng.random()
            if world is None or choice < 0.08:
                self.load()
            elif choice < 0.12:
                self.from_text()
            elif choice < 0.35:
                self.step(world)
            elif choice < 0.55:
                self.move(world)
            elif choice < 0.75:
                self.read(world)
            elif choice < 0.88:
                self.capture_or_restore(world)
            elif choice < 0.91:
                self.sweep()
            else:
                self.close(world)
                if self.rng.random() < 0.5:
                    self.worlds.remove(world)


def run_calls(seed, count):
    import warnings
    warnings.simplefilter("ignore")
    import logging
    logging.getLogger("pelk").setLevel(logging.CRITICAL)
    Calls(seed, []).run(count)


def calls_case(seed, count=60, timeout=120):
    """Runs one sequence in a child process. None, or why it failed with the
    last 50 calls."""
    done = subprocess.run([sys.executable, str(pathlib.Path(__file__)), "calls", str(seed),
                           str(count)], capture_output=True, text=True, timeout=timeout,
                          env=dict(os.environ, PELK_ENGINE=""))
    if done.returncode == 0:
        return None
    calls = [line for line in done.stdout.splitlines() if not line.startswith("  -> ")]
    reason = (f"killed by signal {-done.returncode}" if done.returncode < 0
              else f"exit status {done.returncode}")
    return (f"seed {seed}: {reason}\nlast calls:\n  " + "\n  ".join(calls[-50:]) +
            f"\nstandard error (end):\n{done.stderr[-2000:]}")


def tool_case(tool, path, timeout=60):
    """`pelk check --json` and a short `pelk run` on one file. None, or why
    they failed: a signal, an exit status outside 0-2, JSON that does not
    parse, or a hang."""
    problems = []
    try:
        check = subprocess.run([tool, "check", "--json", str(path)], capture_output=True,
                               text=True, errors="replace", timeout=timeout)
        if check.returncode not in (0, 1, 2):
            problems.append(f"pelk check --json: exit status {check.returncode}")
        else:
            try:
                findings = json.loads(check.stdout)
                if not isinstance(findings, list):
                    problems.append("pelk check --json: not an array")
            except ValueError as error:
                problems.append(f"pelk check --json: not JSON ({error})")
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run([tool, "run", str(path), "--seconds", "0.2", "--quiet", "--out",
                                  os.path.join(folder, "run.jsonl")],
                                 capture_output=True, timeout=timeout)
        if run.returncode not in (0, 1, 2):
            problems.append(f"pelk run: exit status {run.returncode}: "
                            f"{run.stderr.decode(errors='replace')[-500:]}")
    except subprocess.TimeoutExpired as expired:
        problems.append(f"no answer within {timeout} s: {expired.cmd}")
    return None if not problems else f"{path}: " + "; ".join(problems)


DICTIONARY = [b"<Solid name='a'>", b"</Solid>", b"<Joint type='hinge'>", b"</Joint>",
              b"<Shape type='box'>", b"<Dimensions x='1' y='1' z='1'/>", b"<Offset>",
              b"<Transform type='translate' x='0' y='1' z='0'/>", b"<Param static='true'/>",
              b"<Solids name1='a' name2='b'/>", b"nan", b"inf", b"-1e300", b"1e309", b"'",
              b"\"", b"<", b">", b"&amp;", b"<![CDATA[", b"<!--", b"\x00", b"\xff\xfe",
              b"<PelkBlueprint name='b'>", b"</PelkBlueprint>", b"<Space>", b"<Axis0>"]


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        kind = rng.random()
        at = rng.randrange(len(data) + 1)
        if kind < 0.3 and data:
            del data[at:at + rng.randint(1, 64)]
        elif kind < 0.6:
            data[at:at] = rng.choice(DICTIONARY)
        elif kind < 0.8 and data:
            data[min(at, len(data) - 1)] = rng.randrange(256)
        elif data:
            start = rng.randrange(len(data))
            data[at:at] = data[start:start + rng.randint(1, 256)]
    return bytes(data)


def corpus_files():
    """The blueprint files the fuzzers start from and CI replays."""
    files = sorted(ROOT.glob("tests/fuzz/corpus/*.xml")) + sorted(
        ROOT.glob("tests/fuzz/regressions/*.xml")) + sorted(
        ROOT.glob("data/physics/**/*.xml")) + sorted(ROOT.glob("tests/*/data/*.xml"))
    return [f for f in files if f.is_file()]


def run(kind, seconds, start_seed):
    tool = os.environ.get("PELK_TOOL", str(ROOT / "build/bin/pelk"))
    findings_dir = pathlib.Path(os.environ.get("FUZZ_FINDINGS", tempfile.mkdtemp()))
    findings_dir.mkdir(parents=True, exist_ok=True)
    end = time.monotonic() + seconds
    rng = random.Random(start_seed)
    seeds = corpus_files()
    cases = found = 0
    seed = start_seed
    while time.monotonic() < end:
        if kind == "calls":
            problem = calls_case(seed)
            seed += 1
        else:
            data = mutate(rng.choice(seeds).read_bytes(), rng)
            path = findings_dir / "current.xml"
            path.write_bytes(data)
            problem = tool_case(tool, path)
            if problem:
                kept = findings_dir / f"finding_{found + 1}.xml"
                kept.write_bytes(data)
                problem = problem.replace(str(path), str(kept))
        cases += 1
        if problem:
            found += 1
            print(problem, flush=True)
    print(f"fuzz {kind}: {cases} cases in {seconds} s, {found} findings"
          + (f" (inputs in {findings_dir})" if found and kind == "tool" else ""))
    return 1 if found else 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "calls":
        run_calls(int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) > 3 else 60)
    elif len(sys.argv) >= 4 and sys.argv[1] == "run" and sys.argv[2] in ("calls", "tool"):
        sys.exit(run(sys.argv[2], float(sys.argv[3]),
                     int(sys.argv[4]) if len(sys.argv) > 4 else int(time.time())))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
