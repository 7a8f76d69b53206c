"""Writes the example worlds in data/physics/examples/.

Each world is a blueprint file that shows one thing the physics does well.
The poses, anchors and axes are computed here, so that joints sit exactly
where their solids meet and every mesh shows a shape of its exact size.
docs/blueprints.md describes the format; tests/example_worlds checks that every world
loads without a message and does what its comment says.

Run: python3 tools/examples/generate.py [output folder]   (default data/physics/examples)
"""

import math
import os
import sys

SCHEMA = "../../schema/blueprint.xsd"


def fmt(value):
    """A number as short as it can be written to 4 decimals."""
    if abs(value) < 5e-5:
        return "0"
    text = ("%.4f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(v, k):
    return tuple(x * k for x in v)


def turn_x(v, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return (v[0], c * v[1] - s * v[2], s * v[1] + c * v[2])


def turn_y(v, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return (c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2])


def turn_z(v, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return (c * v[0] - s * v[1], s * v[0] + c * v[1], v[2])


def heading(degrees):
    """The horizontal direction `degrees` from +x towards -z."""
    return (math.cos(math.radians(degrees)), 0.0, -math.sin(math.radians(degrees)))


# ------------------------------------------------------------------ XML output


class World:
    """One blueprint file, written element by element."""

    def __init__(self, name, comment):
        self.name = name
        self.lines = ["<?xml version='1.0'?>", "<!--"]
        self.lines += ["  " + line if line else "" for line in comment.strip("\n").split("\n")]
        self.lines += [
            "-->",
            "<Scene xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'",
            "       xsi:noNamespaceSchemaLocation='%s'>" % SCHEMA,
            "  <PelkBlueprint name='%s'>" % name,
        ]
        self.depth = 2

    def line(self, text):
        self.lines.append("  " * self.depth + text)

    def comment(self, text):
        self.line("<!-- %s -->" % text)

    def open_space(self):
        self.line("<Space>")
        self.depth += 1

    def close_space(self):
        self.depth -= 1
        self.line("</Space>")

    def solid(self, name, shapes=(), at=None, turn=None, static=False, look=None, params=()):
        self.line("<Solid name='%s'>" % name)
        params = (["static='true'"] if static else []) + list(look or ()) + list(params)
        if params:
            self.line("  <Params>")
            for param in params:
                self.line("    <Param %s/>" % param)
            self.line("  </Params>")
        if at is not None:
            self.line("  <Offset>")
            self.line("    <Transform type='translate' x='%s' y='%s' z='%s'/>" % tuple(map(fmt, at)))
            if turn is not None:
                self.line("    <Transform type='rotate' x='%s' y='%s' z='%s'/>" % tuple(map(fmt, turn)))
            self.line("  </Offset>")
        for shape in shapes:
            self.line("  " + shape)
        self.line("</Solid>")

    def joint(self, name, kind, solid1, solid2, anchor, axes=(), limits=(), breaking=None):
        self.line("<Joint name='%s' type='%s'>" % (name, kind))
        if breaking is not None:
            kd, ks, mode, thresh, accum = breaking
            self.line("  <Params kd='%s' ks='%s' breakMode='%s' breakThresh='%s' accumThresh='%s'/>"
                      % (fmt(kd), fmt(ks), mode, fmt(thresh), fmt(accum)))
        self.line("  <Anchor x='%s' y='%s' z='%s'/>" % tuple(map(fmt, anchor)))
        for i, axis in enumerate(axes):
            limit = ""
            if i < len(limits) and limits[i] is not None:
                limit = "<Limits low='%s' high='%s'/>" % (fmt(limits[i][0]), fmt(limits[i][1]))
            self.line("  <Axis%d><Direction x='%s' y='%s' z='%s'/>%s</Axis%d>"
                      % ((i,) + tuple(map(fmt, axis)) + (limit, i)))
        self.line("  <Solids name1='%s' name2='%s'/>" % (solid1, solid2))
        self.line("</Joint>")

    def text(self):
        return "\n".join(self.lines + ["  </PelkBlueprint>", "</Scene>"]) + "\n"


def material(solidness, friction, bounciness, density):
    return "<Material solidness='%s' friction='%s' bounciness='%s' density='%s'/>" % tuple(
        map(fmt, (solidness, friction, bounciness, density)))


def box(x, y, z, mat=""):
    return "<Shape type='box'><Dimensions x='%s' y='%s' z='%s'/>%s</Shape>" % (fmt(x), fmt(y), fmt(z), mat)


def sphere(radius, mat=""):
    return "<Shape type='sphere'><Dimensions radius='%s'/>%s</Shape>" % (fmt(radius), mat)


def capsule(radius, length, mat=""):
    return "<Shape type='capsule'><Dimensions radius='%s' length='%s'/>%s</Shape>" % (
        fmt(radius), fmt(length), mat)


def look(mesh, mat):
    return ("mesh='%s'" % mesh, "material='%s'" % mat)


# The shipped meshes with the shapes they show.
CRATE = (look("crate.mesh", "Vostrel/Crate"), box(1, 1, 1))
BIGCRATE = look("bigcrate.mesh", "Vostrel/Crate")
PLANK = look("plank.mesh", "Vostrel/Plank")
POST = (look("post.mesh", "Vostrel/Plank"), box(0.3, 3, 0.3))
LINK = (look("link.mesh", "Vostrel/Metal"), capsule(0.1, 0.6))
LINK_LENGTH = 0.8  # end to end: 0.6 between the caps and 0.1 for each cap

NO_DAMPING = ("lineardamping='0'", "angulardamping='0' value='0'")


def ground(world):
    world.comment("The ground: the plane y = 0.")
    world.solid("ground", [
        "<Shape type='plane'><Dimensions a='0' b='1' c='0' d='0'/></Shape>"],
        static=True, look=look("ground.mesh", "Vostrel/Ground"))


def player_start(world, at, look_at):
    """The player's feet at `at`, facing the point `look_at` (only its direction on the
    ground counts: the player faces along the solid's -z axis, kept level)."""
    dx, dz = look_at[0] - at[0], look_at[2] - at[2]
    facing = math.degrees(math.atan2(-dx, -dz))
    world.comment("Where the player's feet are at the start, and which way the player faces.")
    world.solid("playerStart", at=at, turn=(0, facing, 0), static=True)


# ------------------------------------------------------------------ the worlds


def dominoes():
    w = World("dominoes", """
Dominoes: a run of doors standing on edge, straight and then round a bend.
The first one leans over and falls at once; each knocks over the next.
""")
    player_start(w, (-11, 0, 9), (-1, 0, -2))
    ground(w)
    straight, radius, after = 8.0, 4.0, 5.0
    spacing = 1.1
    lean = 20.0

    def along(s):
        """Point and heading of the run at distance s from its start."""
        if s <= straight:
            return (s - straight, 0.0, 0.0), 0.0
        s -= straight
        if s <= math.pi / 2 * radius:
            a = s / radius
            return (radius * math.sin(a), 0.0, radius * (math.cos(a) - 1)), math.degrees(a)
        s -= math.pi / 2 * radius
        return (radius, 0.0, -radius - s), 90.0

    count = int((straight + math.pi / 2 * radius + after) / spacing) + 1
    w.open_space()
    for i in range(count):
        p, h = along(i * spacing)
        name = "domino%02d" % (i + 1)
        # A door is 0.1 thick along its z axis; turned by 90 + heading about y
        # that axis points along the run.
        shape = [box(1.2, 2.4, 0.1)]
        if i == 0:
            # Leaning forward on its front bottom edge.
            edge = (p[0] + 0.05, 0.0, p[2])
            w.solid(name, shape, at=add(edge, turn_z((-0.05, 1.2, 0), -lean)), turn=(0, 90, -lean),
                    look=look("door.mesh", "Vostrel/Door"))
        else:
            w.solid(name, shape, at=(p[0], 1.2, p[2]), turn=(0, 90 + h, 0),
                    look=look("door.mesh", "Vostrel/Door"))
    w.close_space()
    return w


def cradle():
    w = World("cradle", """
A pendulum cradle: five bouncy balls, each on a string hinged to the beam
above it, hang in a row with a hand's breadth between them. The first is
raised and let go; its knock runs through the row and throws out the last
ball, which swings back and knocks again. The balls and strings keep
swinging because they have no damping.
""")
    player_start(w, (-4, 0, 8), (0, 0, 0))
    ground(w)
    for side, name in ((-1, "Left"), (1, "Right")):
        w.solid("post" + name, [POST[1]], at=(side * 3.85, 1.5, 0), static=True, look=POST[0])
        w.solid("beam" + name, [box(4, 0.2, 0.8)], at=(side * 2, 3.1, 0), static=True, look=PLANK)
    count, gap, raised = 5, 0.02, -50.0
    top = 2.95  # a little under the beam, so that the strings do not rub on it
    bouncy = material(1.0, 0.0, 1.0, 1.0)
    pivots = []
    for i in range(count):
        x = (i - (count - 1) / 2) * (1.0 + gap)
        a = raised if i == 0 else 0.0
        pivot = (x, top, 0.0)
        pivots.append((pivot, a, "beamLeft" if x < 0 else "beamRight"))
        w.solid("string%d" % (i + 1), [LINK[1]], at=add(pivot, turn_z((0, -0.4, 0), a)), turn=(90, 0, a),
                look=LINK[0], params=NO_DAMPING)
        w.solid("ball%d" % (i + 1), [sphere(0.5, bouncy)], at=add(pivot, turn_z((0, -1.3, 0), a)),
                look=look("ball.mesh", "Vostrel/Ball"), params=NO_DAMPING)
    for i, (pivot, a, beam) in enumerate(pivots):
        w.joint("pivot%d" % (i + 1), "hinge", "string%d" % (i + 1), beam, pivot, axes=[(0, 0, 1)])
        w.joint("knot%d" % (i + 1), "fixed", "ball%d" % (i + 1), "string%d" % (i + 1),
                add(pivot, turn_z((0, -LINK_LENGTH, 0), a)))
    return w


def bridge():
    w = World("bridge", """
A breakable bridge: ten planks hang between two banks on hinges, sagging a
little. The hinges hold the bridge's own weight, but give way when the heavy
crate above falls on it; the crate crashes through to the ground.
""")
    # On top of the left bank, looking along the bridge.
    player_start(w, (-2, 0, 11), (0, 0, 0))
    ground(w)
    planks, width, span, deck = 10, 0.8, 7.95, 2.0
    # The planks' ends lie on a circle through the two banks' edges.
    lo, hi = width / 2 + 1e-9, 1e6
    for _ in range(200):
        r = (lo + hi) / 2
        chord = 2 * r * math.sin(planks * math.asin(width / (2 * r)))
        lo, hi = (r, hi) if chord < span else (lo, r)
    r = (lo + hi) / 2
    step = 2 * math.asin(width / (2 * r))
    hinge_y = deck - 0.1
    centre_y = hinge_y + math.sqrt(r * r - (span / 2) ** 2)
    first = -math.pi / 2 - planks * step / 2
    ends = [(r * math.cos(first + k * step), centre_y + r * math.sin(first + k * step), 0.0)
            for k in range(planks + 1)]
    for side, name in ((-1, "Left"), (1, "Right")):
        # A hand's breadth from the planks' ends: a static solid collides with
        # the dynamic solid jointed to it.
        x = side * (span / 2 + 0.05 + 1)
        for z, part in ((-2, "Front"), (0, ""), (2, "Back")):
            w.solid("bank%s%s" % (name, part), [box(2, 2, 2)], at=(x, 1, z), static=True, look=BIGCRATE)
    wood = material(0.8, 1.0, 0.1, 2.0)
    for k in range(planks):
        a, b = ends[k], ends[k + 1]
        slope = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
        w.solid("plank%02d" % (k + 1), [box(4, 0.2, 0.8, wood)], at=scale(add(a, b), 0.5),
                turn=(0, 90, slope), look=PLANK)
    w.comment("The heavy crate that falls on the bridge.")
    w.solid("crate", [box(2, 2, 2, material(0.8, 1.0, 0.1, 8.0))], at=(0.3, deck + 4, 0), turn=(0, 20, 0),
            look=BIGCRATE)
    names = ["bankLeft"] + ["plank%02d" % (k + 1) for k in range(planks)] + ["bankRight"]
    for k, end in enumerate(ends):
        # The hinges between planks give at a smaller load than those at the banks.
        threshold = 15000 if k in (0, planks) else 8000
        first_solid, second_solid = (names[1], names[0]) if k == 0 else (names[k], names[k + 1])
        w.joint("nail%02d" % (k + 1), "hinge", first_solid, second_solid, end, axes=[(0, 0, 1)],
                breaking=(0.5, 0.5, "threshold", threshold, 0))
    return w


def car():
    w = World("car", """
A car on a ramp: a metal slab on four wheels, each on a hinge-2 joint with its
steering locked, stands at the top of a ramp and rolls down it, across the
ground and into a pile of crates. The hinge-2 joints' suspension lets the
wheels take the bump at the foot of the ramp.
""")
    player_start(w, (-4, 0, 15), (0.5, 0, 0))
    ground(w)
    slope, foot = 20.0, 2.0
    # The ramp is a wall piece laid flat (8 long, 0.5 thick, 3 wide) and tilted
    # up towards +x, its top surface meeting the ground at x = foot.
    low_end = turn_z((-4, 0.25, 0), slope)
    w.comment("The ramp: a wall piece laid flat and tilted.")
    w.solid("ramp", [box(8, 3, 0.5)], at=(foot - low_end[0], -low_end[1], 0), turn=(90, 0, slope),
            static=True, look=look("wall.mesh", "Vostrel/Wall"))
    up_the_ramp = (math.cos(math.radians(slope)), math.sin(math.radians(slope)), 0)
    on_ramp = add((foot, 0, 0), scale(up_the_ramp, 6.5))
    body = add(on_ramp, turn_z((0, 0.77, 0), slope))
    rolling = ("lineardamping='0.02'", "angulardamping='0.02' value='0.02'")
    w.solid("carBody", [box(3, 0.3, 2)], at=body, turn=(0, 0, slope),
            look=look("slab.mesh", "Vostrel/Metal"), params=rolling)
    wheels = []
    for i, (x, z) in enumerate(((-1.1, -1.25), (-1.1, 1.25), (1.1, -1.25), (1.1, 1.25))):
        centre = add(body, turn_z((x, -0.35, z), slope))
        wheels.append(centre)
        w.solid("wheel%d" % (i + 1), [sphere(0.4, material(0.8, 1.0, 0.3, 0.2))], at=centre,
                turn=(0, 0, slope), look=look("wheel.mesh", "Vostrel/Wheel"), params=rolling)
    w.open_space()
    k = 0
    for row in range(3):
        for j in range(3 - row):
            k += 1
            w.solid("crate%d" % k, [CRATE[1]], at=(foot - 8, 0.5 + row, -1.05 + j * 1.05 + row * 0.525),
                    look=CRATE[0])
    w.close_space()
    steering = turn_z((0, 1, 0), slope)
    for i, centre in enumerate(wheels):
        w.joint("axle%d" % (i + 1), "hinge2", "carBody", "wheel%d" % (i + 1), centre,
                axes=[steering, (0, 0, 1)], limits=[(0, 0)], breaking=(0.6, 0.5, "unbreakable", 0, 0))
    return w


def chain():
    w = World("chain", """
A chain of ball joints: five links with a ball at the end hang from a beam on
two tall posts. They start out level, bent round in a curve, so the chain
falls, swings and whips about in all three dimensions before it comes to hang
straight down.
""")
    player_start(w, (-7, 0, 10), (1, 0, -1))
    ground(w)
    for side, name in ((-1, "Left"), (1, "Right")):
        for level in range(2):
            w.solid("post%s%d" % (name, level + 1), [POST[1]], at=(side * 1.85, 1.5 + 3 * level, 0),
                    static=True, look=POST[0])
    w.solid("beam", [box(4, 0.2, 0.8)], at=(0, 6.1, 0), static=True, look=PLANK)
    links, bend = 5, 15.0
    end = (0.0, 5.85, 0.0)  # a little under the beam
    ends = [end]
    w.open_space()
    for k in range(links):
        h = heading(k * bend)
        w.solid("link%d" % (k + 1), [LINK[1]], at=add(end, scale(h, LINK_LENGTH / 2)), turn=(0, 90 + k * bend, 0),
                look=LINK[0])
        end = add(end, scale(h, LINK_LENGTH))
        ends.append(end)
    w.solid("ball", [sphere(0.5, material(0.9, 0.8, 0.6, 1.0))], at=add(end, scale(heading(links * bend), 0.5)),
            look=look("ball.mesh", "Vostrel/Ball"))
    w.close_space()
    names = ["beam"] + ["link%d" % (k + 1) for k in range(links)] + ["ball"]
    for k, point in enumerate(ends):
        w.joint("ring%d" % (k + 1), "ball", names[k + 1], names[k], point,
                axes=[(1, 0, 0), (0, 1, 0), (0, 0, 1)])
    return w


def demolition():
    w = World("demolition", """
Demolition: a crane holds a heavy wrecking ball on a chain of hinged links,
raised high to the side. Let go, it swings down into a tower of crates and
scatters it.
""")
    player_start(w, (-12, 0, 14), (0, 0, 0))
    ground(w)
    crane_x = -3.0
    for level in range(3):
        w.solid("mast%d" % (level + 1), [POST[1]], at=(crane_x, 1.5 + 3 * level, -2), static=True, look=POST[0])
    w.solid("jib", [box(4, 0.2, 0.8)], at=(crane_x, 9.1, -0.4), turn=(0, 90, 0), static=True, look=PLANK)
    w.open_space()
    k = 0
    for level in range(6):
        for i in range(2):
            for j in range(2):
                k += 1
                w.solid("brick%02d" % k, [CRATE[1]], at=(-0.5 + i, 0.5 + level, -0.5 + j), look=CRATE[0])
    w.close_space()
    links, raised = 7, 70.0
    pivot = (crane_x, 8.85, 0.0)  # a little under the jib
    down = (-math.sin(math.radians(raised)), -math.cos(math.radians(raised)), 0.0)
    end = pivot
    ends = [end]
    for n in range(links):
        w.solid("link%d" % (n + 1), [LINK[1]], at=add(end, scale(down, LINK_LENGTH / 2)), turn=(90, 0, -raised),
                look=LINK[0])
        end = add(end, scale(down, LINK_LENGTH))
        ends.append(end)
    w.solid("wreckingBall", [sphere(0.5, material(0.9, 1.0, 0.1, 20.0))], at=add(end, scale(down, 0.5)),
            look=look("ball.mesh", "Vostrel/Metal"))
    names = ["jib"] + ["link%d" % (n + 1) for n in range(links)] + ["wreckingBall"]
    for n, point in enumerate(ends):
        w.joint("hook%d" % (n + 1), "hinge", names[n + 1], names[n], point, axes=[(0, 0, 1)])
    return w


WORLDS = (dominoes, cradle, bridge, car, chain, demolition)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "physics", "examples")
    os.makedirs(out, exist_ok=True)
    for make in WORLDS:
        world = make()
        with open(os.path.join(out, world.name + ".xml"), "w") as f:
            f.write(world.text())


if __name__ == "__main__":
    main()
