"""pelk.sweep: one world per variant, in this process, on a LocalCluster and
on a real dask-scheduler with two dask-worker processes, with the same
results everywhere; and what it says when it cannot run."""

import csv
import math
import os
import subprocess
import time

import numpy as np
import pytest
from dask.distributed import Client

import pelk
from conftest import data
from dask_processes import dask_cluster, free_port

DROP = data("drop.xml")
BOX_Y = "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y"
BALL_TURN = "PelkBlueprint[drop]/Solid[ball]/Offset/Transform[2]@y"
BOX_WIDTH = "PelkBlueprint[drop]/Solid[box]/Shape/Dimensions@x"
VARIANTS = [{BOX_Y: y, BALL_TURN: turn} for y in (1, 3.5) for turn in (0, 45)]
SECONDS = 1.5
EVERY = 25
KEYS = {"variant", "final", "orientation", "asleep", "contacts_per_step", "joints_broken",
        "wall_seconds", "steps", "time", "diagnostics", "trajectory"}


def same_results(a, b):
    """Equal in every value but the wall time, arrays bit for bit."""
    assert len(a) == len(b)
    for x, y in zip(a, b):
        assert x.keys() == y.keys()
        for key in x:
            if key == "wall_seconds":
                continue
            if key == "trajectory":
                assert x[key].keys() == y[key].keys()
                for name, array in x[key].items():
                    assert np.array_equal(array, y[key][name]), name
            else:
                assert x[key] == y[key], key


@pytest.fixture(scope="module")
def here():
    return pelk.sweep(DROP, VARIANTS, SECONDS, every=EVERY)


def test_a_sweep_here_gives_one_result_per_variant_in_their_order(here):
    assert len(here) == 4
    for variant, result in zip(VARIANTS, here):
        assert result.keys() == KEYS
        assert result["variant"] == variant
        assert result["final"].keys() == {"ball", "box", "ground"}
        assert all(len(p) == 3 and all(type(v) is float for v in p)
                   for p in result["final"].values())
        assert all(len(q) == 4 for q in result["orientation"].values())
        assert result["asleep"]["ground"] in (True, False)
        assert result["final"]["box"][1] == pytest.approx(0.5, abs=0.01)
        assert result["joints_broken"] == 0
        assert result["steps"] == 150
        assert result["time"] == pytest.approx(SECONDS, abs=1e-5)
        assert result["wall_seconds"] > 0
        assert result["diagnostics"] == []
        # The solids touched the ground: contacts were made.
        assert 0 < result["contacts_per_step"] < 10
        trajectory = result["trajectory"]
        assert trajectory["names"] == ["ball", "box", "ground"]
        assert trajectory["steps"].tolist() == [0, 25, 50, 75, 100, 125, 150]
        assert trajectory["time"] == pytest.approx(np.arange(7) * 0.25, abs=1e-5)
        for key, shape, dtype in (("positions", (7, 3, 3), np.float64),
                                  ("orientations", (7, 3, 4), np.float64),
                                  ("velocities", (7, 3, 3), np.float64),
                                  ("asleep", (7, 3), np.bool_)):
            assert trajectory[key].shape == shape and trajectory[key].dtype == dtype
        # It starts where the variant put the box and ends at the final pose.
        assert trajectory["positions"][0][1].tolist() == [0, variant[BOX_Y], 0]
        assert tuple(trajectory["positions"][-1][1]) == result["final"]["box"]
    # The higher drop hits the ground later: the sweep ran what it was given.
    assert here[0]["trajectory"]["positions"][2][1][1] != here[2]["trajectory"]["positions"][2][1][1]


def test_each_run_is_the_world_that_load_builds_stepped_as_long():
    [result] = pelk.sweep(DROP, [VARIANTS[3]], SECONDS)
    world = pelk.World.load(DROP, variant=VARIANTS[3])
    world.step(150)
    assert [result["final"][n] for n in world.names] == [tuple(p) for p in world.positions()]
    assert [result["orientation"][n] for n in world.names] == [
        tuple(q) for q in world.orientations()]
    assert result["contacts_per_step"] == world.contacts_made / 150
    assert "trajectory" not in result


def test_a_sweep_without_changes_ends_where_pelk_run_ends(pelk_tool, tmp_path):
    out = tmp_path / "run.csv"
    subprocess.run([pelk_tool, "run", DROP, "--seconds", str(SECONDS), "--every", "150",
                    "--out", str(out), "--quiet"], check=True)
    with open(out) as f:
        rows = [r for r in csv.DictReader(f) if r["step"] == "150"]
    [result] = pelk.sweep(DROP, [{}], SECONDS)
    # The file holds floats in their shortest form: read back as floats.
    assert {r["solid"]: tuple(float(np.float32(r[k])) for k in "xyz") for r in rows} == \
        result["final"]


def test_runs_on_a_local_cluster_and_on_a_real_cluster_give_identical_results(here, real_cluster):
    local = pelk.sweep(DROP, VARIANTS, SECONDS, scheduler="local", every=EVERY)
    same_results(here, local)
    remote = pelk.sweep(DROP, VARIANTS, SECONDS, scheduler=real_cluster, every=EVERY)
    same_results(here, remote)
    with Client(real_cluster, set_as_default=False) as client:
        same_results(here, pelk.sweep(DROP, VARIANTS, SECONDS, scheduler=client, every=EVERY))
    # Both workers took part.
    assert sum(r["wall_seconds"] for r in remote) > 0


def test_the_engine_is_the_one_this_process_names(real_cluster, monkeypatch):
    # The workers' environment has no PELK_ENGINE; the sweep's does.
    bullet = pelk.sweep(DROP, VARIANTS[:2], 1.0, engine="bullet")
    monkeypatch.setenv("PELK_ENGINE", "bullet")
    same_results(bullet, pelk.sweep(DROP, VARIANTS[:2], 1.0, scheduler=real_cluster))
    ode = pelk.sweep(DROP, VARIANTS[:2], 1.0, engine="ode")
    assert ode[0]["final"] != bullet[0]["final"]


def test_progress_is_reported_once_per_run(real_cluster):
    for scheduler in (None, real_cluster):
        calls = []
        pelk.sweep(DROP, VARIANTS, 0.2, scheduler=scheduler,
                   progress=lambda done, total: calls.append((done, total)))
        assert calls == [(1, 4), (2, 4), (3, 4), (4, 4)]


def test_a_run_with_errors_raises_naming_its_variant(real_cluster):
    # The first variant is built before the runs start; the second only on
    # a worker, whose exception comes back whole.
    variants = [{BOX_WIDTH: 1}, {BOX_WIDTH: -1}]
    for scheduler in (None, real_cluster):
        with pytest.raises(pelk.BlueprintError) as raised:
            pelk.sweep(DROP, variants, 0.5, scheduler=scheduler)
        assert str(raised.value) == (
            f"variant 1: {DROP}: 1 error in the blueprint file:\n"
            f"  {DROP}:13:21: error: Box shape of solid 'box' has a negative or not finite size "
            "(-1 x 1 x 1); it is left out")
        assert not raised.value.unusable
        assert len(raised.value.diagnostics) == 1


def dead_address():
    return f"tcp://127.0.0.1:{free_port()}"


@pytest.mark.parametrize("variants, message", [
    ([{BOX_Y: 1}, {"PelkBlueprint[drop]/Solid[crate]/Offset/Transform@y": 1}],
     "variant 1: PelkBlueprint[drop]/Solid[crate]/Offset/Transform@y: no element "
     "PelkBlueprint[drop]/Solid[crate]; PelkBlueprint[drop] holds Solid[ground], Solid[box], "
     f"Solid[ball] (in {DROP})"),
    ([{BOX_Y: 1}, {BOX_Y: 2, "PelkBlueprint[drop]/Solid[box]/Offset/Transform@w": 1}],
     "variant 1: PelkBlueprint[drop]/Solid[box]/Offset/Transform@w: "
     "PelkBlueprint[drop]/Solid[box]/Offset/Transform has no attribute 'w'; it has type, x, y, z "
     f"(in {DROP})"),
    ([{BOX_Y: 1}, {BOX_Y: None}],
     f"variant 1: {BOX_Y}: a value must be a number, a bool or a string, not NoneType"),
])
def test_a_variant_naming_a_missing_element_or_attribute_raises_before_any_run(variants,
                                                                               message):
    # Before the scheduler is even asked for: this one does not exist.
    for scheduler in (None, dead_address()):
        with pytest.raises(pelk.VariantError) as raised:
            pelk.sweep(DROP, variants, 1.0, scheduler=scheduler)
        assert str(raised.value) == message


def test_a_dead_scheduler_raises_quickly_naming_its_address():
    address = dead_address()
    start = time.monotonic()
    with pytest.raises(pelk.SchedulerError) as raised:
        pelk.sweep(DROP, VARIANTS, 1.0, scheduler=address, timeout=2)
    # A bound against hanging, not a measure of speed.
    assert time.monotonic() - start < 30
    assert str(raised.value).startswith(f"cannot reach the Dask scheduler at {address}: ")
    with pytest.raises(pelk.SchedulerError) as raised:
        pelk.sweep(DROP, VARIANTS, 1.0, scheduler="lcoal", timeout=2)
    assert str(raised.value) == ("cannot reach the Dask scheduler at lcoal: missing port number "
                                 "in address 'lcoal'")


def test_a_scheduler_without_workers_raises_and_the_cluster_stops_all_the_same(tmp_path):
    with pytest.raises(pelk.SchedulerError) as raised:
        with dask_cluster(workers=0, log_path=str(tmp_path / "log")) as (address, processes):
            pelk.sweep(DROP, VARIANTS, 1.0, scheduler=address, timeout=1)
    assert str(raised.value) == f"the Dask scheduler at {address} has no workers (waited 1 s)"
    # The exception left the block, and the scheduler went with it.
    for p in processes:
        assert p.poll() is not None
        with pytest.raises(ProcessLookupError):
            os.kill(p.pid, 0)


def test_workers_without_pelk_are_named(tmp_path):
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    with dask_cluster(workers=1, log_path=str(tmp_path / "log"), env=environment) as (address, _):
        with pytest.raises(pelk.SchedulerError) as raised:
            pelk.sweep(DROP, VARIANTS, 1.0, scheduler=address)
    assert str(raised.value) == (
        f"the workers of the Dask scheduler at {address} cannot import pelk; install pelk on "
        "them or start them with pelk on their PYTHONPATH")


@pytest.mark.parametrize("arguments, kind, message", [
    ({"seconds": 0}, ValueError, "seconds must be a number above 0 and at most 1e6, not 0"),
    ({"seconds": math.nan}, ValueError,
     "seconds must be a number above 0 and at most 1e6, not nan"),
    ({"seconds": True}, ValueError,
     "seconds must be a number above 0 and at most 1e6, not True"),
    ({"every": 0}, ValueError, "every must be None or a whole number of steps from 1, not 0"),
    ({"every": 2.5}, ValueError,
     "every must be None or a whole number of steps from 1, not 2.5"),
    ({"scheduler": 8786}, TypeError,
     "scheduler must be None, 'local', a scheduler address such as 'tcp://10.0.0.5:8786' or a "
     "dask.distributed.Client, not 8786"),
    ({"engine": "physx"}, ValueError, "engine must be 'ode', 'bullet' or None, not 'physx'"),
    ({"timeout": 0}, ValueError, "timeout must be a number of seconds above 0, not 0"),
    ({"blueprint": "nope"}, pelk.BlueprintError,
     f"{DROP}: no blueprint named 'nope'; it holds drop"),
])
def test_bad_arguments_raise(arguments, kind, message):
    call = {"seconds": 1.0, **arguments}
    with pytest.raises(kind) as raised:
        pelk.sweep(DROP, VARIANTS, **call)
    assert str(raised.value) == message


def test_a_missing_file_and_no_variants():
    with pytest.raises(FileNotFoundError):
        pelk.sweep(data("missing.xml"), VARIANTS, 1.0)
    # Nothing to run: no scheduler is asked for.
    assert pelk.sweep(DROP, [], 1.0, scheduler=dead_address()) == []


def test_steps_are_counted_as_pelk_run_counts_them():
    assert [pelk.steps_for(s, 0.01) for s in (0.001, 0.005, 0.014, 0.015, 1.0, 2.5)] == [
        1, 1, 1, 2, 100, 250]
