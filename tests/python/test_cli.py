"""python3 -m pelk sweep: the product of the --set options, the CSV file,
the progress bar, and the exit status and message for bad input."""

import csv
import os
import pty
import subprocess
import sys

import pytest

import pelk
from conftest import data
from dask_processes import free_port

DROP = data("drop.xml")
BOX_Y = "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y"
BALL_TURN = "PelkBlueprint[drop]/Solid[ball]/Offset/Transform[2]@y"
HEADER = ["run", BOX_Y, BALL_TURN, "solid", "x", "y", "z", "qw", "qx", "qy", "qz", "asleep",
          "contacts_per_step", "joints_broken", "wall_seconds"]


def pelk_cli(*arguments, **options):
    return subprocess.run([sys.executable, "-m", "pelk", *arguments], capture_output=True,
                          text=True, **options)


def sweep_arguments(out, *more):
    return ["sweep", DROP, "--set", f"{BOX_Y}=1,3.5", "--set", f"{BALL_TURN}=0,45",
            "--seconds", "1.5", "--out", str(out), *more]


def read_rows(path):
    with open(path, newline="") as f:
        reader = csv.reader(f)
        return next(reader), list(reader)


def test_the_set_options_form_their_product_and_every_run_lands_in_the_csv(tmp_path,
                                                                           real_cluster):
    out = tmp_path / "results.csv"
    done = pelk_cli(*sweep_arguments(out, "--scheduler", real_cluster))
    assert (done.returncode, done.stderr) == (0, "")
    lines = done.stdout.splitlines()
    assert lines[0] == "runs           4 of 1.500 s (150 steps of 0.01 s)"
    assert lines[1] == f"scheduler      {real_cluster}"
    assert lines[3] == f"results        12 rows (4 runs x solids) in {out}"
    header, rows = read_rows(out)
    assert header == HEADER
    # The last --set varies fastest; one row per run and solid.
    assert [(r[0], r[1], r[2], r[3]) for r in rows[::3]] == [
        ("0", "1", "0", "ball"), ("1", "1", "45", "ball"), ("2", "3.5", "0", "ball"),
        ("3", "3.5", "45", "ball")]
    expected = pelk.sweep(DROP, [{BOX_Y: y, BALL_TURN: t} for y in (1, 3.5) for t in (0, 45)],
                          1.5)
    for row in rows:
        result = expected[int(row[0])]
        solid = row[3]
        assert tuple(map(float, row[4:7])) == result["final"][solid]
        assert tuple(map(float, row[7:11])) == result["orientation"][solid]
        assert row[11] == str(int(result["asleep"][solid]))
        assert float(row[12]) == result["contacts_per_step"]
        assert row[13] == "0"

    # The same runs in this process give the same file, but for the wall time.
    here = tmp_path / "here.csv"
    assert pelk_cli(*sweep_arguments(here, "--quiet")).returncode == 0
    assert [r[:-1] for r in read_rows(here)[1]] == [r[:-1] for r in rows]


def test_a_progress_bar_shows_when_standard_error_is_a_terminal(tmp_path):
    controller, terminal = pty.openpty()
    try:
        done = subprocess.run([sys.executable, "-m", "pelk",
                               *sweep_arguments(tmp_path / "out.csv")],
                              stdout=subprocess.PIPE, stderr=terminal, text=True)
        os.close(terminal)
        terminal = None
        shown = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # the terminal's other end is closed
                break
            if not chunk:
                break
            shown += chunk
    finally:
        if terminal is not None:
            os.close(terminal)
        os.close(controller)
    assert done.returncode == 0
    text = shown.decode()
    assert f"\r[{'#' * 30}] 4/4 runs  " in text
    # Cleared at the end: the last thing on the line is blank.
    assert text.endswith("\r")
    # Without a terminal, standard error stays empty (see the test above).


def test_without_a_terminal_no_progress_bar_is_drawn(tmp_path):
    done = pelk_cli(*sweep_arguments(tmp_path / "out.csv"))
    assert (done.returncode, done.stderr) == (0, "")


NO_FILE = data("missing.xml")
PREFIX = "python3 -m pelk sweep: "


@pytest.mark.parametrize("arguments, status, message", [
    (["sweep", NO_FILE, "--seconds", "1", "--out", "{out}"], 2, f"{NO_FILE}: no such file"),
    (["sweep", DROP, "--set", "PelkBlueprint[drop]/Solid[box]=1", "--seconds", "1",
      "--out", "{out}"], 2,
     "--set PelkBlueprint[drop]/Solid[box]=1: expected ELEMENT_PATH@attribute=VALUE[,VALUE...], "
     "such as 'PelkBlueprint[drop]/Solid[box]/Offset/Transform@y=1,2,4'"),
    (["sweep", DROP, "--set", f"{BOX_Y}=1,,2", "--seconds", "1", "--out", "{out}"], 2,
     f"--set {BOX_Y}=1,,2: an empty value; separate values with single commas"),
    (["sweep", DROP, "--set", f"{BOX_Y}=1", "--set", f"{BOX_Y}=2", "--seconds", "1",
      "--out", "{out}"], 2, "the same attribute is given by two --set options"),
    (["sweep", DROP, "--set", "PelkBlueprint[drop]/Solid[box]/Offset/Transform@w=1,2",
      "--seconds", "1", "--out", "{out}"], 2,
     "variant 0: PelkBlueprint[drop]/Solid[box]/Offset/Transform@w: "
     "PelkBlueprint[drop]/Solid[box]/Offset/Transform has no attribute 'w'; it has type, x, y, "
     f"z (in {DROP})"),
    (["sweep", data("errors.xml"), "--seconds", "1", "--out", "{out}"], 1,
     f"{data('errors.xml')}: 1 error in the blueprint file:\n"
     f"  {data('errors.xml')}:15:29: error: Joint 'lidHinge' refers to solid 'lid', which does "
     "not exist; it is left out"),
    (["sweep", data("not_xml.xml"), "--seconds", "1", "--out", "{out}"], 2,
     f"{data('not_xml.xml')}:5:3: error: Not well-formed XML (Error reading end tag.)"),
    (["sweep", DROP, "--seconds", "0", "--out", "{out}"], 2,
     "seconds must be a number above 0 and at most 1e6, not 0.0"),
    (["sweep", DROP, "--seconds", "1", "--gravity", "0,-9.81", "--out", "{out}"], 2,
     "--gravity must be 3 numbers separated by commas, not '0,-9.81'"),
    (["sweep", DROP, "--seconds", "1", "--out", "{missing}/out.csv"], 2,
     "{missing}/out.csv: cannot be written: No such file or directory"),
    (["sweep", DROP, "--seconds", "1", "--scheduler", "{dead}", "--timeout", "1", "--out",
      "{out}"], 2, "cannot reach the Dask scheduler at {dead}: Timed out trying to connect to "
                   "{dead} after 1 s"),
])
def test_bad_input_gives_a_reason_and_an_exit_status(tmp_path, arguments, status, message):
    names = {"out": str(tmp_path / "out.csv"), "missing": str(tmp_path / "missing"),
             "dead": f"tcp://127.0.0.1:{free_port()}"}
    done = pelk_cli(*[a.format(**names) for a in arguments])
    assert (done.returncode, done.stdout) == (status, "")
    assert done.stderr == PREFIX + message.format(**names) + "\n"
    # Nothing is left behind where the results would have gone.
    assert not os.path.exists(names["out"])


def test_usage_errors_exit_with_status_2():
    done = pelk_cli("sweep", DROP, "--out", "x.csv")
    assert done.returncode == 2
    assert "the following arguments are required: --seconds" in done.stderr
    assert pelk_cli().returncode == 2
