"""pelk.World against the real engines: resting and falling solids, exact
replay, the arrays' shapes, changes from outside, contacts, errors, and
stepping in threads with the GIL released."""

import json
import logging
import math
import subprocess
import threading
import warnings

import numpy as np
import pytest

import pelk
from conftest import data

DROP = data("drop.xml")
FALL = data("fall.xml")
ERRORS = data("errors.xml")
NOT_XML = data("not_xml.xml")
DOMINOES = data("../../../data/physics/examples/dominoes.xml")


def snapshot(world):
    return [world.positions(), world.orientations(), world.velocities(),
            world.angular_velocities(), world.asleep()]


# ---------------------------------------------------------------------------
# Physics through the module


def test_a_dropped_crate_comes_to_rest_at_half_its_height(engine):
    world = pelk.World.load(DROP, engine=engine)
    assert world.engine == engine
    world.step(300)
    box = world.index("box")
    ball = world.index("ball")
    positions = world.positions()
    assert positions[box] == pytest.approx([0.0, 0.5, 0.0], abs=0.01)
    assert positions[ball][1] == pytest.approx(0.5, abs=0.01)
    assert np.abs(world.velocities()[box]).max() < 0.01
    # Fallen flat, it still stands upright.
    assert abs(world.orientations()[box][0]) == pytest.approx(1.0, abs=1e-3)
    assert world.asleep()[box]
    assert world.time == pytest.approx(3.0, abs=1e-5)
    assert world.steps == 300


@pytest.mark.parametrize("g", [9.81, 19.62])
def test_a_free_fall_follows_theory(engine, g):
    world = pelk.World.load(FALL, engine=engine, gravity=(0, -g, 0), step=0.01)
    dt = world.step_size
    for seconds in (0.5, 1.0, 2.0):
        world.step(round((seconds - world.time) / dt))
        t = world.time
        x, y, z = world.positions()[0]
        vx, vy, vz = world.velocities()[0]
        # Velocity: v = -g t. Position: the continuous fall plus what a
        # semi-implicit Euler step adds, g dt t / 2, which both engines make.
        assert vy == pytest.approx(-g * t, rel=1e-4)
        assert y == pytest.approx(100 - g * t * t / 2 - g * dt * t / 2, abs=2e-3)
        assert abs(y - (100 - g * t * t / 2)) <= g * dt * t / 2 + 2e-3
        assert (x, z, vx, vz) == (0, 0, 0, 0)
        assert not world.asleep()[0]


def test_steps_after_a_restore_repeat_exactly(engine):
    world = pelk.World.load(DROP, engine=engine)
    world.set_velocity("ball", (2, 0, 1))
    world.step(40)
    state = world.capture()
    assert (state.steps, state.time) == (40, world.time)

    def run():
        frames = []
        for _ in range(120):
            world.step()
            frames.append(snapshot(world))
        return frames

    first = run()
    contacts = world.contacts_made
    report = world.restore(state)
    assert report == {"solids_gone": 0, "joints_gone": 0, "motors_gone": 0,
                      "solids_newer": 0, "joints_newer": 0, "motors_newer": 0}
    assert (world.steps, world.time) == (40, state.time)
    again = run()
    assert world.contacts_made == contacts
    for a, b in zip(first, again):
        for x, y in zip(a, b):
            assert np.array_equal(x, y)


def test_on_ode_a_chaotic_world_repeats_bit_for_bit_after_a_restore():
    world = pelk.World.load(DOMINOES, engine="ode")
    world.step(30)
    state = world.capture()
    world.step(150)
    first = snapshot(world)
    world.restore(state)
    world.step(150)
    for x, y in zip(first, snapshot(world)):
        assert np.array_equal(x, y)
    # The dominoes did fall: the replay had something to repeat.
    world.restore(state)
    assert np.abs(first[0] - world.positions()).max() > 0.5


def test_a_state_goes_back_only_into_its_own_world():
    one = pelk.World.load(DROP)
    other = pelk.World.load(DROP)
    with pytest.raises(ValueError, match="^this state was captured from another world; a state "
                                         "goes back only into the world that captured it$"):
        other.restore(one.capture())


# ---------------------------------------------------------------------------
# Arrays


def test_arrays_have_one_row_per_solid_in_the_order_of_names(engine):
    world = pelk.World.load(DROP, engine=engine)
    assert world.names == ["ball", "box", "ground"]
    assert len(world) == 3
    assert [world.index(n) for n in world.names] == [0, 1, 2]
    for array, columns in ((world.positions(), 3), (world.orientations(), 4),
                           (world.velocities(), 3), (world.angular_velocities(), 3)):
        assert array.shape == (3, columns)
        assert array.dtype == np.float64
        assert array.flags.c_contiguous and array.flags.writeable
    for array, dtype in ((world.asleep(), np.bool_), (world.masses(), np.float64)):
        assert array.shape == (3,)
        assert array.dtype == dtype
    # The file's poses: the ball turned 30 degrees about y, as (w, x, y, z).
    assert world.positions().tolist() == [[3, 2, 0], [0, 4, 0], [0, 0, 0]]
    half = math.radians(30) / 2
    assert world.orientations()[0] == pytest.approx([math.cos(half), 0, math.sin(half), 0],
                                                    abs=1e-6)
    assert world.orientations()[1].tolist() == [1, 0, 0, 0]
    # Each call gives a fresh array: writing into one changes nothing.
    world.positions()[1] = 99
    assert world.positions()[1].tolist() == [0, 4, 0]


def test_an_empty_world_gives_empty_arrays(tmp_path):
    # A blueprint with a joint between two absent solids has no solid at all.
    path = tmp_path / "empty.xml"
    path.write_text("<Scene><PelkBlueprint name='empty'><Joint name='j' type='fixed'>"
                    "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>")
    with pytest.warns(pelk.BlueprintWarning):
        world = pelk.World.load(path, strict=False)
    assert world.names == []
    assert world.positions().shape == (0, 3)
    assert world.orientations().shape == (0, 4)
    assert world.asleep().shape == (0,)


def test_contacts_of_the_last_step(engine):
    world = pelk.World.load(DROP, engine=engine, record_contacts=True)
    world.step(200)
    contacts = world.contacts()
    count = len(contacts)
    assert count >= 2
    assert contacts.points.shape == (count, 3) and contacts.points.dtype == np.float64
    assert contacts.normals.shape == (count, 3)
    assert contacts.depths.shape == (count,)
    assert len(contacts.solids) == len(contacts.others) == count
    # Both solids rest on the ground: each contact is theirs with the ground,
    # at the ground, the normal pushing them up.
    assert sorted(set(contacts.solids)) == ["ball", "box"]
    assert set(contacts.others) == {"ground"}
    assert np.abs(contacts.points[:, 1]).max() < 0.02
    assert contacts.normals[:, 1] == pytest.approx(np.ones(count), abs=1e-4)
    assert (contacts.depths >= 0).all() and (contacts.depths < 0.02).all()


def test_contacts_need_recording_on():
    world = pelk.World.load(DROP)
    world.step()
    with pytest.raises(ValueError, match=r"^contact recording is off: set world.record_contacts "
                                         r"= True \(or load with record_contacts=True\), then step$"):
        world.contacts()
    world.record_contacts = True
    world.step()
    assert len(world.contacts()) == 0  # nothing touches yet


# ---------------------------------------------------------------------------
# Changes from outside


def test_set_position_and_set_velocity(engine):
    world = pelk.World.load(FALL, engine=engine, gravity=(0, 0, 0))
    world.set_position("ball", (1, 2, 3))
    assert world.positions()[0].tolist() == [1, 2, 3]
    world.set_velocity("ball", (0.5, 0, -1))
    world.step(100)
    assert world.velocities()[0] == pytest.approx([0.5, 0, -1], abs=1e-6)
    assert world.positions()[0] == pytest.approx([1.5, 2, 2], abs=1e-4)


def test_apply_force_for_a_time_and_for_one_step(engine):
    world = pelk.World.load(FALL, engine=engine, gravity=(0, 0, 0))
    mass = world.masses()[0]
    # F = 3 m for half a second: the speed grows to 1.5 and stays there.
    world.apply_force("ball", (3 * mass, 0, 0), 0.5)
    world.step(50)
    assert world.velocities()[0][0] == pytest.approx(1.5, rel=1e-4)
    world.step(50)
    assert world.velocities()[0][0] == pytest.approx(1.5, rel=1e-4)
    # None: the next step only, an impulse of F dt.
    world.apply_force("ball", (0, 0, 100 * mass), None)
    world.step(5)
    assert world.velocities()[0][2] == pytest.approx(100 * world.step_size, rel=1e-4)


def test_a_layer_message_goes_to_the_logger_pelk(caplog):
    world = pelk.World.load(DROP, engine="ode")
    with caplog.at_level(logging.WARNING, logger="pelk"):
        world.set_position("box", (1e7, 0, 0))
    assert [(r.name, r.levelname, r.getMessage()) for r in caplog.records] == [
        ("pelk", "WARNING",
         "Warning in pelk::ODESolid::setPosition: Position farther than 1e6 from the origin "
         "ignored")]
    assert world.positions()[world.index("box")].tolist() == [0, 4, 0]


# ---------------------------------------------------------------------------
# Errors


def test_errors_in_a_file_raise_with_its_diagnostics():
    with pytest.raises(pelk.BlueprintError) as raised:
        pelk.World.load(ERRORS)
    assert str(raised.value) == (
        f"{ERRORS}: 1 error in the blueprint file:\n"
        f"  {ERRORS}:15:29: error: Joint 'lidHinge' refers to solid 'lid', which does not exist; "
        "it is left out")
    assert raised.value.diagnostics == pelk.check(ERRORS)
    assert not raised.value.unusable


def test_with_strict_off_errors_become_warnings_and_the_rest_is_built():
    with pytest.warns(pelk.BlueprintWarning) as warned:
        world = pelk.World.load(ERRORS, strict=False)
    assert [str(w.message) for w in warned] == [
        f"{ERRORS}:9:78: warning: Unknown attribute 'colour' on Material is ignored; it takes "
        "solidness, friction, bounciness and density",
        f"{ERRORS}:15:29: error: Joint 'lidHinge' refers to solid 'lid', which does not exist; "
        "it is left out"]
    assert world.names == ["crate"]
    assert world.joints == 0
    assert world.diagnostics == pelk.check(ERRORS)


@pytest.mark.parametrize("path, kind, text", [
    ("missing.xml", FileNotFoundError, "No such blueprint file"),
    (".", IsADirectoryError, "A folder, not a blueprint file"),
])
def test_a_path_that_is_no_file_raises_oserror(path, kind, text):
    with pytest.raises(kind) as raised:
        pelk.World.load(data(path))
    assert raised.value.strerror == text
    assert raised.value.filename == data(path)


@pytest.mark.parametrize("path, options, message", [
    (NOT_XML, {}, f"{NOT_XML}:5:3: error: Not well-formed XML (Error reading end tag.)"),
    (DROP, {"blueprint": "nope"}, f"{DROP}: no blueprint named 'nope'; it holds drop"),
])
def test_a_file_that_gives_no_world_raises(path, options, message):
    with pytest.raises(pelk.BlueprintError) as raised:
        pelk.World.load(path, **options)
    assert str(raised.value) == message
    assert raised.value.unusable
    assert raised.value.diagnostics == pelk.check(path)


@pytest.mark.parametrize("options, message", [
    ({"engine": "physx"}, "engine must be 'ode', 'bullet' or None, not 'physx'"),
    ({"step": 0}, "step must be between 1e-05 and 1.0 seconds, not 0.0"),
    ({"gravity": (0, 1)}, "gravity must be three finite numbers (x, y, z), not [0.0, 1.0]"),
    ({"gravity": (0, float("nan"), 0)}, "gravity must be three finite numbers (x, y, z), "
                                        "not [0.0, nan, 0.0]"),
])
def test_bad_options_raise_valueerror(options, message):
    with pytest.raises(ValueError) as raised:
        pelk.World.load(DROP, **options)
    assert str(raised.value) == message


@pytest.mark.parametrize("call, kind, message", [
    (lambda w: w.set_position("crate", (0, 0, 0)), KeyError,
     "\"no solid named 'crate' in blueprint 'drop'\""),
    (lambda w: w.index("crate"), KeyError, "\"no solid named 'crate' in blueprint 'drop'\""),
    (lambda w: w.set_velocity("box", (0, float("inf"), 0)), ValueError,
     "a velocity must be three finite numbers (x, y, z)"),
    (lambda w: w.set_position("box", (0, 1e39, 0)), ValueError,
     "a position must be three finite numbers (x, y, z)"),
    (lambda w: w.apply_force("box", (0, 1, 0), 0), ValueError,
     "seconds must be a finite number above 0, or None"),
    (lambda w: w.step(-1), ValueError, "n must be 0 or more, not -1"),
    (lambda w: w.set_position("box", (0, 1)), TypeError, None),
])
def test_misuse_of_a_world_raises(call, kind, message):
    world = pelk.World.load(DROP)
    with pytest.raises(kind) as raised:
        call(world)
    if message is not None:
        assert str(raised.value) == message
    assert world.positions()[world.index("box")].tolist() == [0, 4, 0]


def test_a_closed_world_raises():
    with pelk.World.load(DROP) as world:
        world.step()
    assert world.closed
    for call in (world.step, world.positions, world.capture, lambda: world.time):
        with pytest.raises(ValueError, match="^the world is closed$"):
            call()
    world.close()
    assert repr(world) == "<pelk.World 'drop' (closed)>"


def test_check_gives_what_pelk_check_json_prints(pelk_tool):
    files = [ERRORS, NOT_XML, DROP, data("missing.xml"), data(".")]
    printed = subprocess.run([pelk_tool, "check", "--json", *files], capture_output=True,
                             text=True).stdout
    assert [d for f in files for d in pelk.check(f)] == json.loads(printed)
    assert pelk.check(DROP) == []


def test_from_text_builds_what_load_builds():
    with open(DROP, "rb") as f:
        text = f.read()
    a = pelk.World.load(DROP)
    b = pelk.World.from_text(text, filename="drop in memory")
    c = pelk.World.from_text(text.decode())
    assert b.file == "drop in memory" and c.file == "<text>"
    for world in (a, b, c):
        world.step(100)
    assert np.array_equal(a.positions(), b.positions())
    assert np.array_equal(a.positions(), c.positions())
    with pytest.raises(pelk.BlueprintError) as raised:
        pelk.World.from_text(b"<Scene><PelkBlueprint name='x'>", filename="cut.xml")
    assert str(raised.value) == "cut.xml: error: Not well-formed XML (Error reading Element value.)"


def test_the_engine_defaults_to_pelk_engine(monkeypatch, caplog):
    monkeypatch.setenv("PELK_ENGINE", "bullet")
    assert pelk.World.load(DROP).engine == "bullet"
    monkeypatch.setenv("PELK_ENGINE", "physx")
    with caplog.at_level(logging.WARNING, logger="pelk"):
        assert pelk.World.load(DROP).engine == "ode"
    assert len(caplog.records) == 1 and "physx" in caplog.records[0].getMessage()
    monkeypatch.delenv("PELK_ENGINE")
    assert pelk.World.load(DROP).engine == "ode"


# ---------------------------------------------------------------------------
# Threads


def test_two_threads_step_two_worlds_with_the_gil_released(engine, pile_file):
    steps = 150
    reference = []
    for _ in range(2):
        world = pelk.World.load(pile_file, engine=engine)
        world.step(steps)
        reference.append(snapshot(world))

    one = pelk.World.load(pile_file, engine=engine)
    two = pelk.World.load(pile_file, engine=engine)
    inside = threading.Event()
    counts = {"python": 0, "steps of two": 0}

    def step_one():
        inside.set()
        one.step(steps)  # a single call
        inside.clear()

    def step_two():
        for _ in range(steps):
            before = inside.is_set()
            two.step()
            if before and inside.is_set():
                counts["steps of two"] += 1

    def count():
        inside.wait()
        while inside.is_set():
            counts["python"] += 1

    threads = [threading.Thread(target=f) for f in (count, step_one, step_two)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    # While one thread was inside its step call, Python ran in another: with
    # the GIL held through the call, this count would stay near zero.
    assert counts["python"] > 10000
    if engine == "bullet":
        # Bullet worlds step side by side (ODE worlds take turns).
        assert counts["steps of two"] >= 5
    # Neither world noticed the other: both end exactly as when stepped alone.
    for world, expected in zip((one, two), reference):
        for x, y in zip(snapshot(world), expected):
            assert np.array_equal(x, y)
