"""Variants: attribute values put in place of a blueprint file's own, by the
element paths pelk check prints."""

import math

import numpy as np
import pytest

import pelk
from conftest import data

DROP = data("drop.xml")
BOX_Y = "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y"
BALL = "PelkBlueprint[drop]/Solid[ball]"


def load(variant, path=DROP, **options):
    return pelk.World.load(path, engine="ode", variant=variant, **options)


def quaternion_about_y(degrees):
    half = math.radians(degrees) / 2
    return [math.cos(half), 0, math.sin(half), 0]


@pytest.mark.parametrize("variant, solid, read, expected", [
    ({BOX_Y: 7.5}, "box", "positions", [0, 7.5, 0]),
    ({BOX_Y: np.float64(7.5)}, "box", "positions", [0, 7.5, 0]),
    ({BOX_Y: "7.5"}, "box", "positions", [0, 7.5, 0]),
    ({BOX_Y: 7}, "box", "positions", [0, 7, 0]),
    # The ball's first transform, spelt three ways.
    ({f"{BALL}/Offset/Transform@x": -2}, "ball", "positions", [-2, 2, 0]),
    ({f"{BALL}/Offset/Transform[1]@x": -2}, "ball", "positions", [-2, 2, 0]),
    # Its second transform, a rotation about y.
    ({f"{BALL}/Offset/Transform[2]@y": 90}, "ball", "orientations", quaternion_about_y(90)),
    ({f"{BALL}/Offset/Transform[2]@y": 90, f"{BALL}/Offset/Transform[1]@z": 5}, "ball",
     "positions", [3, 2, 5]),
    # A box twice as wide is twice as heavy (the layer adds 1 to every body).
    ({"PelkBlueprint[drop]/Solid[box]/Shape/Dimensions@x": 2}, "box", "masses", 3),
    ({}, "box", "positions", [0, 4, 0]),
])
def test_a_variant_changes_what_the_world_is_built_from(variant, solid, read, expected):
    world = load(variant)
    assert getattr(world, read)()[world.index(solid)] == pytest.approx(expected, abs=1e-6)


@pytest.mark.parametrize("name", ["crate", "a'b\"c<d&e>f", "tab\there", "two\nlines"])
def test_a_text_value_reaches_the_world_exactly(name):
    world = load({"PelkBlueprint[drop]/Solid[box]@name": name})
    assert world.names == sorted(["ball", name, "ground"])


def test_a_bool_is_written_as_the_format_spells_it(tmp_path):
    path = tmp_path / "static.xml"
    path.write_text(
        "<Scene><PelkBlueprint name='s'><Solid name='box'><Params><Param static='false'/></Params>"
        "<Offset><Transform type='translate' x='0' y='4' z='0'/></Offset>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid></PelkBlueprint></Scene>")
    for value in (True, False, np.bool_(True), np.bool_(False)):
        world = load({"PelkBlueprint[s]/Solid[box]/Params/Param@static": value}, path=path)
        # A static solid has no mass, and does not fall.
        assert (world.masses()[0] == 0) == bool(value)
        world.step(10)
        assert (world.positions()[0][1] == 4) == bool(value)


MISSING = [
    ("PelkBlueprint[drop]/Solid[crate]/Offset/Transform@y",
     "no element PelkBlueprint[drop]/Solid[crate]; PelkBlueprint[drop] holds Solid[ground], "
     "Solid[box], Solid[ball]"),
    ("PelkBlueprint[yard]/Solid[box]@y",
     "no element PelkBlueprint[yard]; the file's top level holds PelkBlueprint[drop]"),
    (f"{BALL}/Offset/Transform[3]@y",
     f"no element {BALL}/Offset/Transform[3]; {BALL}/Offset holds Transform[1], Transform[2]"),
    (f"{BALL}/Offset/Transform[0]@y",
     f"no element {BALL}/Offset/Transform[0]; {BALL}/Offset holds Transform[1], Transform[2]"),
    ("PelkBlueprint[drop]/Solid@name",
     "no element PelkBlueprint[drop]/Solid; PelkBlueprint[drop] holds Solid[ground], Solid[box], "
     "Solid[ball]"),
    ("PelkBlueprint[drop]/Solid[box]/Offset/Transform/Scale@y",
     "no element PelkBlueprint[drop]/Solid[box]/Offset/Transform/Scale; "
     "PelkBlueprint[drop]/Solid[box]/Offset/Transform holds no elements"),
    ("PelkBlueprint[drop]/Solid[box]/Offset/Transform@w",
     "PelkBlueprint[drop]/Solid[box]/Offset/Transform has no attribute 'w'; it has type, x, y, z"),
    ("PelkBlueprint[drop]/Solid[box]/Offset@x",
     "PelkBlueprint[drop]/Solid[box]/Offset has no attribute 'x'; it has none"),
]


@pytest.mark.parametrize("key, why", MISSING)
def test_a_key_naming_a_missing_element_or_attribute_raises_saying_which(key, why):
    with pytest.raises(pelk.VariantError) as raised:
        load({key: 1})
    assert str(raised.value) == f"{key}: {why} (in {DROP})"


FORM = ("a variant's key is ELEMENT_PATH@attribute, such as "
        "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y")


@pytest.mark.parametrize("variant, message", [
    ({"PelkBlueprint[drop]/Solid[box]/Offset/Transform": 1},
     f"PelkBlueprint[drop]/Solid[box]/Offset/Transform: {FORM}"),
    ({"PelkBlueprint[drop]/Solid[box]@": 1}, f"PelkBlueprint[drop]/Solid[box]@: {FORM}"),
    ({"@y": 1}, f"@y: {FORM}"),
    ({"PelkBlueprint[drop/Solid@y": 1},
     f"PelkBlueprint[drop/Solid@y: '[' without ']' in the element path; {FORM}"),
    ({"PelkBlueprint[drop]x/Solid@y": 1},
     f"PelkBlueprint[drop]x/Solid@y: text after ']' in the element path; {FORM}"),
    ({"PelkBlueprint[drop]//Solid@y": 1},
     f"PelkBlueprint[drop]//Solid@y: an empty step in the element path; {FORM}"),
    ({f"{BALL}/Offset/Transform@x": 1, f"{BALL}/Offset/Transform[1]@x": 2},
     f"{BALL}/Offset/Transform@x and {BALL}/Offset/Transform[1]@x name the same attribute"),
    ({BOX_Y: None}, f"{BOX_Y}: a value must be a number, a bool or a string, not NoneType"),
    ({BOX_Y: [1, 2]}, f"{BOX_Y}: a value must be a number, a bool or a string, not list"),
    ({BOX_Y: float("nan")}, f"{BOX_Y}: nan is not a finite number"),
    ({BOX_Y: "a\0b"}, f"{BOX_Y}: a value cannot hold a NUL character"),
    ({5: 1}, "a variant's key is a string ELEMENT_PATH@attribute, not 5"),
    ([(BOX_Y, 1)], "a variant is a dict from ELEMENT_PATH@attribute to a value, not list"),
])
def test_a_malformed_variant_raises(variant, message):
    with pytest.raises(pelk.VariantError) as raised:
        load(variant)
    assert str(raised.value) == message


def test_findings_about_a_variant_point_at_the_lines_of_the_file():
    # A box of negative width is refused; the finding names the file's line.
    with pytest.raises(pelk.BlueprintError) as raised:
        load({"PelkBlueprint[drop]/Solid[box]/Shape/Dimensions@x": -1})
    [error] = [d for d in raised.value.diagnostics if d["severity"] == "error"]
    assert (error["file"], error["line"], error["column"]) == (DROP, 13, 21)
    assert error["element"] == "PelkBlueprint[drop]/Solid[box]/Shape/Dimensions"
    # Text that is not a number reads as 0, with a warning at its place.
    with pytest.warns(pelk.BlueprintWarning) as warned:
        world = load({BOX_Y: "high"})
    assert [str(w.message) for w in warned] == [
        f"{DROP}:11:49: warning: Attribute y='high' is not a number; it reads as 0"]
    assert world.positions()[world.index("box")].tolist() == [0, 0, 0]


def test_a_variant_finds_its_attribute_past_a_byte_order_mark_crlf_and_wide_characters(
        tmp_path):
    path = tmp_path / "größe.xml"
    path.write_bytes(
        "\ufeff<?xml version='1.0' encoding='UTF-8'?>\r\n"
        "<Scene>\r\n"
        "  <!-- Kästen: ä, ö, ü und ß -->\r\n"
        "  <PelkBlueprint name='größe'>\r\n"
        "    <Solid name='kiste'>\r\n"
        "      <Offset><Transform\ttype='translate' x='0' z='0' y = \"4\"/></Offset>\r\n"
        "      <Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape>\r\n"
        "    </Solid>\r\n"
        "  </PelkBlueprint>\r\n"
        "</Scene>\r\n".encode("utf-8"))
    world = load({"PelkBlueprint[größe]/Solid[kiste]/Offset/Transform@y": 6,
                  "PelkBlueprint[größe]/Solid[kiste]/Offset/Transform@x": "1.5"}, path=path)
    assert world.names == ["kiste"]
    assert world.positions()[0].tolist() == [1.5, 6, 0]
