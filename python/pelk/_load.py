"""Loading worlds: World.load, World.from_text and pelk.check."""

import errno
import math
import os
import warnings

from . import _pelk
from ._errors import BlueprintError, BlueprintWarning, VariantError, format_diagnostic
from ._variant import variant_pairs

#: The demo's gravity, which ``pelk run`` uses too: twice the Earth's, for a
#: livelier world.
DEMO_GRAVITY = (0.0, -19.62, 0.0)
#: The demo's step, and ``pelk run``'s, in seconds.
DEMO_STEP = 0.01

_MIN_STEP = 1e-5
_MAX_STEP = 1.0


def _checked_options(engine, gravity, step):
    if engine is not None and engine not in ("ode", "bullet"):
        raise ValueError(f"engine must be 'ode', 'bullet' or None, not {engine!r}")
    try:
        gravity = [float(g) for g in gravity]
    except (TypeError, ValueError):
        raise ValueError(f"gravity must be three numbers (x, y, z), not {gravity!r}") from None
    if len(gravity) != 3 or not all(math.isfinite(g) and abs(g) <= 1e6 for g in gravity):
        raise ValueError(f"gravity must be three finite numbers (x, y, z), not {gravity!r}")
    step = float(step)
    if not (_MIN_STEP <= step <= _MAX_STEP):
        raise ValueError(f"step must be between {_MIN_STEP} and {_MAX_STEP} seconds, not {step!r}")
    return gravity, step


def _errors_message(filename, errors):
    count = f"{len(errors)} error" + ("s" if len(errors) != 1 else "")
    lines = [f"{filename}: {count} in the blueprint file:"]
    lines += ["  " + format_diagnostic(d) for d in errors]
    return "\n".join(lines)


def open_world(path, data, filename, blueprint, engine, variant, gravity, step, strict,
               record_contacts, warn=True, stacklevel=3):
    """The one way in: checks, applies the variant, builds, raises or warns."""
    gravity, step = _checked_options(engine, gravity, step)
    pairs = variant_pairs(variant)
    world, findings, problem, reason = _pelk._open(
        path, data if data is not None else b"", filename, blueprint or "", engine, gravity, step,
        pairs)
    if problem == "variant":
        raise VariantError(reason)
    if problem:
        raise BlueprintError(reason, findings)
    errors = [d for d in findings if d["severity"] == "error"]
    if errors and strict:
        world.close()
        raise BlueprintError(_errors_message(filename, errors), findings, unusable=False)
    if warn:
        for d in findings:
            warnings.warn(format_diagnostic(d), BlueprintWarning, stacklevel=stacklevel)
    world.record_contacts = bool(record_contacts)
    return world


def _file_path(path):
    path = os.fspath(path)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    if not os.path.exists(path):
        raise FileNotFoundError(errno.ENOENT, "No such blueprint file", path)
    if os.path.isdir(path):
        raise IsADirectoryError(errno.EISDIR, "A folder, not a blueprint file", path)
    return path


def load(path, blueprint=None, engine=None, *, variant=None, gravity=DEMO_GRAVITY,
         step=DEMO_STEP, strict=True, record_contacts=False):
    """Reads a blueprint file and builds its world.

    path
        The blueprint file (str or path-like).
    blueprint
        The name of the blueprint in the file; by default the first one with
        a solid or a joint in it.
    engine
        ``"ode"`` or ``"bullet"``; by default the one the environment variable
        ``PELK_ENGINE`` names (ODE when it is unset), as pelk's programs do.
    variant
        Attribute values to use in place of the file's, as a dict from
        ``ELEMENT_PATH@attribute`` to a number, bool or string, such as
        ``{"PelkBlueprint[drop]/Solid[box]/Offset/Transform@y": 5}``. The paths
        are those ``pelk check`` prints; siblings of the same element name
        without a name attribute take a 1-based index (``Transform[2]``).
        A key naming a missing element or attribute raises VariantError.
    gravity, step
        Gravity (x, y, z) and the fixed step in seconds; by default the
        demo's, as ``pelk run`` has them.
    strict
        With errors in the file (what instantiation skips or refuses, such
        as a joint naming an absent solid) raise BlueprintError; False
        builds what can be built and warns of them instead.
    record_contacts
        Keep each step's contact points for World.contacts().

    Raises FileNotFoundError for a missing file and BlueprintError, whose
    ``diagnostics`` hold every finding, for a file that gives no world (not
    XML, no blueprint of that name, ...). Warnings in the file are issued
    as BlueprintWarning and kept in ``world.diagnostics``.
    """
    path = _file_path(path)
    return open_world(path, None, path, blueprint, engine, variant, gravity, step, strict,
                      record_contacts)


def from_text(text, filename="<text>", blueprint=None, engine=None, *, variant=None,
              gravity=DEMO_GRAVITY, step=DEMO_STEP, strict=True, record_contacts=False):
    """Builds the world of a blueprint file's contents (str or bytes);
    `filename` names it in messages. Otherwise as World.load."""
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    return open_world(None, data, filename, blueprint, engine, variant, gravity, step, strict,
                      record_contacts)


def check(path):
    """Checks a blueprint file fully, as instantiation would meet it, and
    returns every finding as ``pelk check --json`` prints it: a list of dicts
    with ``file``, ``line``, ``column`` (1-based; 0 when the finding concerns
    the whole file), ``severity`` (``"error"`` or ``"warning"``), ``fatal``
    (the file cannot be used at all), ``message`` and ``element`` (the
    element's path, such as ``PelkBlueprint[yard]/Solid[crate]/Shape``).
    An empty list means a clean file. A missing file is a fatal finding,
    as with ``pelk check``."""
    return _pelk._check(os.fsdecode(os.fspath(path)))
