"""pelk from Python: blueprint worlds on ODE or Bullet, with numpy arrays,
exact replay, and sweeps of many runs here or on a Dask cluster.

    import pelk
    world = pelk.World.load("data/physics/examples/dominoes.xml")
    world.step(100)                      # one second: 100 steps of 0.01 s
    world.positions()                    # (N, 3) float64, rows in world.names order

    results = pelk.sweep("drop.xml",
                         [{"PelkBlueprint[drop]/Solid[box]/Offset/Transform@y": y}
                          for y in (2, 4, 8)],
                         seconds=3, scheduler="local")

pelk.World, pelk.check and pelk.sweep are the way in; see their help.
Importing pelk routes the layer's messages to Python's logging (logger
"pelk") and makes the C library keep freed small blocks merged
(pelk::useCompactHeap), as pelk's own programs do.
"""

from . import _pelk
from ._errors import (BlueprintError, BlueprintWarning, SchedulerError, VariantError,
                      format_diagnostic)
from ._load import DEMO_GRAVITY, DEMO_STEP, check, from_text, load
from ._sweep import steps_for, sweep

World = _pelk.World
State = _pelk.State
Contacts = _pelk.Contacts

# Loading raises Python's exceptions and issues its warnings, which the
# package's Python part does best; the class gets its two constructors here.
World.load = staticmethod(load)
World.from_text = staticmethod(from_text)
for _public in (World, State, Contacts, BlueprintError, VariantError, SchedulerError,
                BlueprintWarning):
    _public.__module__ = "pelk"

__all__ = [
    "World", "State", "Contacts", "check", "sweep", "steps_for", "format_diagnostic",
    "BlueprintError", "VariantError", "SchedulerError", "BlueprintWarning",
    "DEMO_GRAVITY", "DEMO_STEP",
]
