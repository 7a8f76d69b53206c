// The parts of building the world that need no window: the bounded undo
// history, the palette's catalogue and descriptions, and the status line's
// words for the editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/demo/editing/EditHistory.h"
#include "app/demo/editing/SpawnPalette.h"
#include "app/demo/views/StatusPanel.h"

namespace {

// Builds an Edit that carries only a name, with every other field at its default, so the history
// tests can tell edits apart by name alone.
Edit edit(const std::string& name) {
    Edit e;
    e.name = name;
    return e;
}

}  // namespace

// The history acts as a list with a cursor. After a, b and c, two undos give c and then b. A redo
// gives b back, and undoing b again leaves only a applied. Pushing d then drops both b and c,
// which leaves a and d, a size of 2.
TEST(EditHistoryTest, UndoAndRedoWalkTheEditsAndANewEditForgetsTheUndoneOnes) {
    EditHistory history;
    EXPECT_EQ(history.undo(), nullptr);
    history.push(edit("a"));
    history.push(edit("b"));
    history.push(edit("c"));
    EXPECT_EQ(history.undo()->name, "c");
    EXPECT_EQ(history.undo()->name, "b");
    EXPECT_EQ(history.redo()->name, "b");
    EXPECT_EQ(history.undo()->name, "b");
    history.push(edit("d"));
    // A push made after any undo discards every undone edit, so there is nothing left to redo.
    EXPECT_EQ(history.redo(), nullptr) << "c and b can no longer be redone";
    EXPECT_EQ(history.getSize(), 2U);
    EXPECT_EQ(history.undo()->name, "d");
    EXPECT_EQ(history.undo()->name, "a");
    EXPECT_EQ(history.undo(), nullptr);
    // Undoing past the oldest edit returns null but keeps a redoable, so redo gives a back.
    EXPECT_EQ(history.redo()->name, "a");
}

// With a limit of 3, five pushes drop the oldest two, a and b. Undo therefore reaches only e, d
// and c before it returns null.
TEST(EditHistoryTest, KeepsTheNewestEditsUpToItsLimit) {
    EditHistory history(3);
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        history.push(edit(name));
    }
    EXPECT_EQ(history.getSize(), 3U);
    EXPECT_EQ(history.undo()->name, "e");
    EXPECT_EQ(history.undo()->name, "d");
    EXPECT_EQ(history.undo()->name, "c");
    EXPECT_EQ(history.undo(), nullptr);
    // A default-constructed history starts with no edits.
    EXPECT_EQ(EditHistory().getSize(), 0U);
}

// Pushing the same placement LIMIT times fills the history. Ten times as many further pushes must
// leave both the count and the reported memory exactly where they were, so each edit dropped off
// the old end must give back the bytes it counted.
TEST(EditHistoryTest, ItsMemoryStaysBoundedHoweverManyEditsAreMade) {
    SpawnPalette palette;
    EditHistory history;
    Edit placed = edit("crate1");
    placed.after.present = true;
    // Gives the edit a described crate as its after-state, so every push carries a real data
    // payload into the memory count.
    placed.after.data = palette.describe(pelk::Matrix44());
    for (size_t i = 0; i < EditHistory::LIMIT; ++i) {
        history.push(placed);
    }
    const size_t full = history.getMemoryBytes();
    for (size_t i = 0; i < 10 * EditHistory::LIMIT; ++i) {
        history.push(placed);
    }
    EXPECT_EQ(history.getSize(), EditHistory::LIMIT);
    EXPECT_EQ(history.getMemoryBytes(), full);
}

TEST(SpawnPaletteTest, StartsWithTheCrateAndListsTheShapesAndTheShippedMeshes) {
    SpawnPalette palette;
    // A new palette selects the crate item first.
    EXPECT_EQ(palette.getItem().mesh, "crate.mesh");
    EXPECT_EQ(palette.getItem().stem, "crate");
    const pelk::SolidData crate = palette.describe(pelk::Matrix44());
    ASSERT_EQ(crate.shapes.size(), 1U);
    EXPECT_EQ(crate.shapes[0].type, pelk::BOX_SHAPE);
    EXPECT_FLOAT_EQ(crate.shapes[0].dimensions.x, 1.0F);
    EXPECT_FLOAT_EQ(crate.shapes[0].dimensions.y, 1.0F);
    EXPECT_FLOAT_EQ(crate.shapes[0].dimensions.z, 1.0F);
    EXPECT_FALSE(crate.isStatic);
    // The crate is described with exactly two parameters, mesh then material, in that order.
    ASSERT_EQ(crate.params.size(), 2U);
    EXPECT_EQ(crate.params[0], std::make_pair(std::string("mesh"), std::string("crate.mesh")));
    EXPECT_EQ(crate.params[1],
              std::make_pair(std::string("material"), std::string("Vostrel/Crate")));

    std::vector<std::string> meshes;
    for (const SpawnItem& item : SpawnPalette::catalogue()) {
        meshes.push_back(item.mesh);
    }
    // The catalogue must contain an item with an empty mesh name as well as each shipped mesh.
    for (const char* mesh :
         {"", "crate.mesh", "bigcrate.mesh", "plank.mesh", "post.mesh", "slab.mesh", "wall.mesh",
          "door.mesh", "ball.mesh", "wheel.mesh", "log.mesh", "link.mesh", "barrel.mesh"}) {
        EXPECT_NE(std::find(meshes.begin(), meshes.end(), mesh), meshes.end()) << mesh;
    }
    // Choosing an index one past the end of the catalogue fails and leaves the crate selected.
    EXPECT_FALSE(palette.choose(SpawnPalette::catalogue().size()));
    EXPECT_EQ(palette.getItem().mesh, "crate.mesh");
}

// One palette choice, the size set on it, and the shape type, radius, length and reach that
// describe and reach are expected to give for it. The name only labels the case.
struct ShapeCase {
    const char* name;
    size_t choice;
    pelk::Vec3 size;
    pelk::ShapeType type;
    float radius;
    float length;
    float reach;
};

class SpawnShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SpawnShapeTest, ABareShapeTakesItsSizeAndAMeshKeepsItsOwn) {
    const ShapeCase& c = GetParam();
    SpawnPalette palette;
    ASSERT_TRUE(palette.choose(c.choice));
    // A bare shape takes its dimensions from this size. A mesh item is expected to keep its own
    // dimensions, whatever size is set.
    palette.setSize(c.size);
    palette.setStatic(true);
    palette.setMaterial(pelk::Material(0.1F, 0.2F, 0.3F, 4.0F));
    const pelk::SolidData data = palette.describe(pelk::Matrix44());
    ASSERT_EQ(data.shapes.size(), 1U);
    EXPECT_EQ(data.shapes[0].type, c.type);
    EXPECT_FLOAT_EQ(data.shapes[0].radius, c.radius);
    EXPECT_FLOAT_EQ(data.shapes[0].length, c.length);
    EXPECT_FLOAT_EQ(data.shapes[0].material.density, 4.0F);
    EXPECT_TRUE(data.isStatic);
    EXPECT_FLOAT_EQ(palette.reach(), c.reach);
}

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

// Sphere, choice 1, takes radius 2 from size.x and reaches 2. The capsule at choice 2 has x of 0,
// raised to MIN_SIZE, and length 1 from z, so it reaches MIN_SIZE + 0.5, its radius plus half its
// length. The ball mesh at 10 keeps radius 0.5 despite a size of 3. The log at 12 keeps 0.3 and
// 2.4, so it reaches 0.3 + 1.2 = 1.5.
INSTANTIATE_TEST_SUITE_P(
    Items, SpawnShapeTest,
    ::testing::Values(
        ShapeCase{"Sphere", 1, {2.0F, 0.0F, 0.0F}, pelk::SPHERE_SHAPE, 2.0F, 0.0F, 2.0F},
        ShapeCase{"TooSmallCapsule",
                  2,
                  {0.0F, 0.0F, 1.0F},
                  pelk::CAPSULE_SHAPE,
                  SpawnPalette::MIN_SIZE,
                  1.0F,
                  SpawnPalette::MIN_SIZE + 0.5F},
        ShapeCase{
            "BallMeshKeepsItsRadius", 10, {3.0F, 3.0F, 3.0F}, pelk::SPHERE_SHAPE, 0.5F, 0.0F, 0.5F},
        ShapeCase{"LogMesh", 12, {3.0F, 3.0F, 3.0F}, pelk::CAPSULE_SHAPE, 0.3F, 2.4F, 1.5F}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(EditStatusTest, TheLineShowsTheLastEditAndTheSolidsPlacedSinceTheStepShown) {
    StatusPanel::Line line;
    // A default line has no message and is not shown.
    EXPECT_FALSE(StatusPanel::isShown(line));
    line.message = "Placed crate1";
    EXPECT_TRUE(StatusPanel::isShown(line));
    // The parts of the line are joined by a fixed separator, and times are printed with two
    // decimals.
    EXPECT_EQ(StatusPanel::text(line), "step 0 \xC2\xB7 0.00 s \xC2\xB7 Placed crate1");
    line.paused = true;
    line.rewound = 0.5;
    line.solidsGone = 1;
    line.solidsPlaced = 2;
    // Paused and rewound add a leading PAUSED and a rewound part. The counts choose their noun by
    // number: 1 solid but 2 solids.
    EXPECT_EQ(StatusPanel::text(line),
              "PAUSED \xC2\xB7 step 0 \xC2\xB7 0.00 s \xC2\xB7 rewound 0.50 s \xC2\xB7 gone since "
              "then: 1 solid \xC2\xB7 placed since then and kept: 2 solids \xC2\xB7 Placed crate1");
}
