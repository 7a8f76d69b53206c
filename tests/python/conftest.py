"""Shared fixtures of the Python tests. The package under test is the one on
PYTHONPATH (CTest puts the build tree's there); PELK_TOOL names the pelk
program, PELK_BUILD_DIR the build folder."""

import os
import pathlib

import pytest

from dask_processes import dask_cluster

DATA = pathlib.Path(__file__).parent / "data"
ENGINES = ["ode", "bullet"]


def data(name):
    return str(DATA / name)


@pytest.fixture(params=ENGINES)
def engine(request):
    return request.param


def write_pile(path, count, name="pile"):
    """A blueprint of `count` unit boxes stacked in layers, each layer a
    little offset so the pile collapses, on a ground plane."""
    side = max(1, round(count ** (1 / 3)) + 1)
    solids = []
    for k in range(count):
        layer, rest = divmod(k, side * side)
        i, j = divmod(rest, side)
        solids.append(
            f"<Solid name='box{k:05d}'><Offset><Transform type='translate' x='{i * 1.1:.2f}' "
            f"y='{0.5 + layer * 1.05:.2f}' z='{j * 1.1 + 0.05 * layer:.2f}'/></Offset>"
            "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid>")
    path.write_text(
        f"<Scene><PelkBlueprint name='{name}'><Solid name='ground'><Params><Param static='true'/>"
        "</Params><Shape type='plane'><Dimensions a='0' b='1' c='0' d='0'/></Shape></Solid>\n"
        + "\n".join(solids) + "\n</PelkBlueprint></Scene>\n")
    return str(path)


@pytest.fixture(scope="session")
def pile_file(tmp_path_factory):
    return write_pile(tmp_path_factory.mktemp("pile") / "pile.xml", 300)


@pytest.fixture(scope="session")
def real_cluster(tmp_path_factory):
    """The address of a dask-scheduler with two dask-worker processes on
    127.0.0.1, started once for the session and stopped after it."""
    log = tmp_path_factory.mktemp("dask") / "cluster.log"
    try:
        with dask_cluster(workers=2, log_path=str(log)) as (address, processes):
            yield address
    except Exception:
        print(log.read_text(errors="replace"))
        raise


@pytest.fixture
def pelk_tool():
    tool = os.environ.get("PELK_TOOL")
    if not tool or not os.path.exists(tool):
        pytest.skip("PELK_TOOL does not name the pelk program")
    return tool
