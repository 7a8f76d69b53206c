"""pelk installed by cmake --install into a prefix, and imported from there
with PYTHONPATH pointing at the prefix's Python folder, far from the build
tree."""

import os
import subprocess
import sys
import sysconfig

import pytest

from conftest import data


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    build = os.environ.get("PELK_BUILD_DIR")
    if not build:
        pytest.skip("PELK_BUILD_DIR does not name the build folder")
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    return prefix


def python_folder(prefix):
    return sysconfig.get_path("platlib", "posix_prefix", {"base": str(prefix),
                                                         "platbase": str(prefix)})


def run_installed(prefix, *arguments, cwd):
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    environment["PYTHONPATH"] = python_folder(prefix)
    return subprocess.run([sys.executable, *arguments], capture_output=True, text=True,
                          env=environment, cwd=cwd)


def test_the_installed_package_imports_and_runs_from_the_prefix(prefix, tmp_path):
    package = os.path.join(python_folder(prefix), "pelk")
    installed = sorted(os.listdir(package))
    assert "__init__.py" in installed and "_sweep.py" in installed
    assert any(name.startswith("_pelk.") and name.endswith(".so") for name in installed)
    done = run_installed(prefix, "-c", f"""
import pelk
print(pelk.__file__)
world = pelk.World.load({data('drop.xml')!r})
world.step(300)
print([round(v, 2) + 0.0 for v in world.positions()[world.index('box')]])
""", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    where, position = done.stdout.splitlines()
    assert where == os.path.join(package, "__init__.py")
    assert position == "[0.0, 0.5, 0.0]"


def test_the_installed_command_line_sweeps(prefix, tmp_path):
    done = run_installed(prefix, "-m", "pelk", "sweep", data("drop.xml"), "--set",
                         "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y=2,3", "--seconds",
                         "0.5", "--out", "out.csv", "--quiet", cwd=tmp_path)
    assert (done.returncode, done.stderr) == (0, "")
    assert len((tmp_path / "out.csv").read_text().splitlines()) == 1 + 2 * 3
