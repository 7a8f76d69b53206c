"""Sweeps: one world per variant of a blueprint file, here or on a Dask cluster."""

import contextlib
import math
import numbers
import os
import sys
import time
import uuid

import numpy as np

from . import _pelk
from ._errors import BlueprintError, SchedulerError, VariantError
from ._load import DEMO_GRAVITY, DEMO_STEP, _checked_options, _file_path, open_world
from ._variant import variant_pairs

# The reader refuses larger files unread; reading one whole first would only
# waste memory.
_MAX_FILE_BYTES = 16 * 1024 * 1024


def steps_for(seconds, step):
    """How many fixed steps `seconds` of simulated time take, rounded to the
    nearest and at least one, as ``pelk run`` counts them."""
    return max(1, math.floor(seconds / step + 0.5))


def _record(world):
    return (world.steps, world.time, world.positions(), world.orientations(),
            world.velocities(), world.asleep())


def _trajectory(names, records):
    steps, times, positions, orientations, velocities, asleep = zip(*records)
    return {
        "names": list(names),
        "steps": np.array(steps, dtype=np.int64),
        "time": np.array(times, dtype=np.float64),
        "positions": np.stack(positions),
        "orientations": np.stack(orientations),
        "velocities": np.stack(velocities),
        "asleep": np.stack(asleep),
    }


def run_variant(data, filename, index, variant, pairs, steps, options):
    """One run of a sweep: builds the world of the file's bytes with the
    variant's values, makes `steps` steps and returns the run's result (see
    sweep()). A module-level function, so that Dask's workers find it by
    name in their own pelk."""
    try:
        world = open_world(None, data, filename, options["blueprint"], options["engine"],
                           dict(pairs), options["gravity"], options["step"], options["strict"],
                           False, warn=False)
    except (BlueprintError, VariantError) as problem:
        where = f"variant {index}: {problem}"
        if isinstance(problem, BlueprintError):
            raise BlueprintError(where, problem.diagnostics, problem.unusable) from None
        raise VariantError(where) from None
    with world:
        names = world.names
        every = options["every"]
        records = []
        start = time.perf_counter()
        if every:
            records.append(_record(world))
        done = 0
        while done < steps:
            n = min(every, steps - done) if every else steps
            world.step(n)
            done += n
            if every and done % every == 0:
                records.append(_record(world))
        wall = time.perf_counter() - start
        positions = world.positions()
        orientations = world.orientations()
        asleep = world.asleep()
        result = {
            "variant": dict(variant),
            "final": {name: tuple(float(v) for v in p) for name, p in zip(names, positions)},
            "orientation": {
                name: tuple(float(v) for v in q) for name, q in zip(names, orientations)
            },
            "asleep": {name: bool(a) for name, a in zip(names, asleep)},
            "contacts_per_step": world.contacts_made / steps,
            "joints_broken": world.joints_broken,
            "wall_seconds": wall,
            "steps": steps,
            "time": world.time,
            "diagnostics": world.diagnostics,
        }
        if every:
            result["trajectory"] = _trajectory(names, records)
        return result


def _read(path):
    path = _file_path(path)
    if os.path.getsize(path) > _MAX_FILE_BYTES:
        from ._load import check
        raise BlueprintError(f"{path}: larger than 16 MiB; the reader refuses it", check(path))
    with open(path, "rb") as f:
        return path, f.read()


@contextlib.contextmanager
def _main_module_kept_from_workers():
    """Starts worker processes without running the caller's script again.

    A process started by spawning imports the parent's main module again,
    so that objects defined there can be unpickled. A script that calls
    sweep(scheduler="local") at its top level, without the
    ``if __name__ == "__main__":`` guard, would then start a cluster in every
    worker, and the workers would fail and restart without end. Sweep
    workers never need the main module (a run is pelk._sweep.run_variant), so
    while the local cluster lives the main module does not say where it came
    from.
    """
    main = sys.modules.get("__main__")
    saved = {name: getattr(main, name) for name in ("__file__", "__spec__") if hasattr(main, name)}
    try:
        for name in saved:
            if name == "__file__":
                delattr(main, name)
            else:
                setattr(main, name, None)
        yield
    finally:
        for name, value in saved.items():
            setattr(main, name, value)


@contextlib.contextmanager
def _client_for(scheduler, timeout):
    from dask.distributed import Client, LocalCluster

    if isinstance(scheduler, Client):
        _wait_for_workers(scheduler, "the given client's scheduler", timeout)
        yield scheduler, "the given client's scheduler"
        return
    if scheduler == "local":
        # Processes, one thread each: a run holds its worker's core while it
        # steps, and ODE worlds of one process take turns. No dashboard; the
        # scheduler's HTTP server, which it starts all the same, takes any
        # free port rather than 8787, which another cluster may hold.
        with _main_module_kept_from_workers(), \
                LocalCluster(n_workers=os.cpu_count() or 1, threads_per_worker=1, processes=True,
                             dashboard_address=None,
                             scheduler_kwargs={"dashboard_address": ":0"}) as cluster, \
                Client(cluster, set_as_default=False) as client:
            yield client, "a local cluster"
        return
    if not isinstance(scheduler, str):
        raise TypeError("scheduler must be None, 'local', a scheduler address such as "
                        f"'tcp://10.0.0.5:8786' or a dask.distributed.Client, not {scheduler!r}")
    _probe(scheduler, timeout)
    client = Client(scheduler, timeout=timeout, set_as_default=False)
    with client:
        _wait_for_workers(client, f"the Dask scheduler at {scheduler}", timeout)
        yield client, f"the Dask scheduler at {scheduler}"


def _probe(address, timeout):
    """Raises SchedulerError naming the address unless a Dask scheduler
    answers there within `timeout` seconds.

    Tried apart from the Client: a Client that fails to connect stays
    referenced by its exception and later spends seconds closing itself. The
    probe runs in a thread of its own, so that it works as well where an
    event loop is already running (Jupyter).
    """
    import asyncio
    import concurrent.futures

    from distributed.comm import connect

    async def knock():
        comm = await connect(address, timeout=timeout)
        await comm.close()

    with concurrent.futures.ThreadPoolExecutor(1) as thread:
        try:
            thread.submit(asyncio.run, knock()).result()
        except (OSError, TimeoutError, ValueError) as problem:
            raise SchedulerError(
                f"cannot reach the Dask scheduler at {address}: {problem}") from None


def _wait_for_workers(client, where, timeout):
    try:
        client.wait_for_workers(1, timeout=timeout)
    except (OSError, TimeoutError) as problem:
        raise SchedulerError(f"{where} has no workers (waited {timeout:g} s)") from problem


def _run_on(client, where, data, path, jobs, steps, options, report):
    from dask.distributed import as_completed

    shared = client.scatter(data, broadcast=True, hash=False)
    token = uuid.uuid4().hex[:12]
    futures = [
        client.submit(run_variant, shared, path, index, variant, pairs, steps, options,
                      key=f"pelk-sweep-{token}-{index}", pure=False)
        for index, variant, pairs in jobs
    ]
    # Should a run fail, the futures are released as this function leaves,
    # and the scheduler drops the runs still waiting.
    try:
        done = 0
        for future in as_completed(futures, loop=client.loop):
            # The first failed run ends the sweep with its own exception.
            future.result()
            done += 1
            report(done)
        return client.gather(futures)
    except ModuleNotFoundError as problem:
        if problem.name and problem.name.split(".")[0] == "pelk":
            raise SchedulerError(
                f"the workers of {where} cannot import pelk; install pelk on them or start them "
                "with pelk on their PYTHONPATH") from problem
        raise


def sweep(path, variants, seconds, scheduler=None, blueprint=None, engine=None, every=None, *,
          gravity=DEMO_GRAVITY, step=DEMO_STEP, strict=True, progress=None, timeout=5.0):
    """Runs one world per variant of a blueprint file and returns their
    results, in the variants' order.

    path
        The blueprint file. Its contents are read here and sent to the
        workers, so a cluster's workers need pelk but not the file.
    variants
        A list of dicts from ``ELEMENT_PATH@attribute`` to a value (see
        World.load), such as ``{"PelkBlueprint[drop]/Solid[box]/Offset/Transform@y": 5}``.
        Every key is tried on the file before any run starts; one naming a
        missing element or attribute raises VariantError saying which. An
        empty dict runs the file as it is.
    seconds
        Simulated time of each run; the number of steps is rounded to the
        nearest, at least one.
    scheduler
        None runs every variant here, one after the other. ``"local"``
        starts a ``dask.distributed.LocalCluster`` with one single-threaded
        worker process per core for the sweep. Any other string is the
        address of a running Dask scheduler (``"tcp://10.0.0.5:8786"``),
        reached through ``dask.distributed.Client``; one that cannot be
        reached within `timeout` seconds, or that has no workers, raises
        SchedulerError naming it: a sweep never runs anywhere else. A
        ``dask.distributed.Client`` of your own is used as it is.
    blueprint, engine, gravity, step, strict
        As for World.load. The engine defaults to ``PELK_ENGINE`` as it is
        here, whatever the workers' environment says.
    every
        With an integer K, each result also holds the run's trajectory,
        recorded at the start and every K-th step (see below).
    progress
        Called as ``progress(done, total)`` each time a run finishes.

    Each result is a dict with ``variant`` (the dict given), ``final`` (a
    dict from solid name to its final position (x, y, z)), ``orientation``
    (name to (w, x, y, z)), ``asleep`` (name to bool), ``contacts_per_step``
    (contact points the engine made per step), ``joints_broken``,
    ``wall_seconds`` (the steps' wall time on the machine that ran them),
    ``steps``, ``time`` (simulated seconds) and ``diagnostics`` (what the
    check of the variant's file found). With `every`, ``trajectory`` is a dict
    of numpy arrays: ``steps`` (T,), ``time`` (T,), ``positions`` (T, N, 3),
    ``orientations`` (T, N, 4), ``velocities`` (T, N, 3), ``asleep`` (T, N),
    with the solids in the order of its ``names``.

    Every result but ``wall_seconds`` is the same whichever scheduler ran it.
    """
    path, data = _read(path)
    variants = list(variants)
    if isinstance(seconds, bool) or not isinstance(seconds, numbers.Real) or \
            not (math.isfinite(seconds) and 0 < seconds <= 1e6):
        raise ValueError(f"seconds must be a number above 0 and at most 1e6, not {seconds!r}")
    if every is not None and (isinstance(every, bool) or not isinstance(every, numbers.Integral)
                              or every < 1):
        raise ValueError(f"every must be None or a whole number of steps from 1, not {every!r}")
    every = int(every) if every is not None else None
    if isinstance(timeout, bool) or not isinstance(timeout, numbers.Real) or \
            not (math.isfinite(timeout) and timeout > 0):
        raise ValueError(f"timeout must be a number of seconds above 0, not {timeout!r}")
    if engine is None:
        engine = _pelk._engine_from_environment()
    gravity, step = _checked_options(engine, gravity, step)
    steps = steps_for(float(seconds), step)
    if not variants:
        return []

    all_pairs = []
    for index, variant in enumerate(variants):
        try:
            all_pairs.append(variant_pairs(variant))
        except VariantError as problem:
            raise VariantError(f"variant {index}: {problem}") from None
    tried = set()
    for index, pairs in enumerate(all_pairs):
        keys = tuple(sorted(key for key, _ in pairs))
        if keys in tried:
            continue
        tried.add(keys)
        changed, problem, kind, findings = _pelk._apply_variant(data, path, pairs)
        if kind == "blueprint":
            raise BlueprintError(problem, findings)
        if changed is None:
            raise VariantError(f"variant {index}: {problem}")
    # The file is built once here, so that its errors raise before any run
    # starts and its warnings show once rather than once per run.
    open_world(None, data, path, blueprint, engine, dict(all_pairs[0]), gravity, step, strict,
               False, stacklevel=3).close()

    options = {"blueprint": blueprint, "engine": engine, "gravity": gravity, "step": step,
               "every": every, "strict": strict}
    jobs = [(index, variants[index], all_pairs[index]) for index in range(len(variants))]

    def report(done):
        if progress is not None:
            progress(done, len(jobs))

    if scheduler is None:
        results = []
        for index, variant, pairs in jobs:
            results.append(run_variant(data, path, index, variant, pairs, steps, options))
            report(len(results))
        return results
    with _client_for(scheduler, float(timeout)) as (client, where):
        return _run_on(client, where, data, path, jobs, steps, options, report)
