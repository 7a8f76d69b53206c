// Saving a world back into the blueprint file it was built from, on the real
// engine: what the saved file builds, what it keeps of the file as written,
// and what a save that cannot be made leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintSaver.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "saving/SavingSupport.h"
#include "support/WorldRun.h"

namespace {

using pelk::Blueprint;
using pelk::BlueprintSaver;
using pelk::Joint;
using pelk::Point3;
using pelk::SaveReport;
using pelk::Solid;
using savingtest::Scratch;

namespace fs = std::filesystem;

// A world built from one blueprint of a file, as the programs build it, with
// the saver that writes it back.
class World {
public:
    // Reads the blueprint straight from the file, not from the manager's store, so a World built
    // after a save sees the saved text. Members are set up in declaration order, so sim_ and bp_
    // exist before the body builds instance_, and the saver is made only once instance_ holds that
    // build.
    World(const std::string& file, const std::string& name)
        : sim_(worldtest::programSimulator()), bp_(savingtest::readBlueprint(file, name)) {
        // Whatever building the blueprint prints is kept in messages_, so a test can require a
        // quiet build by comparing it with the empty string.
        messages_ = worldtest::captured([&] { instance_ = sim_->instantiateBlueprint(bp_); });
        saver_ = std::make_unique<BlueprintSaver>(bp_, instance_);
    }

    pelk::Simulator& sim() { return *sim_; }
    const pelk::BlueprintInstance& instance() const { return instance_; }
    BlueprintSaver& saver() { return *saver_; }
    const std::string& messages() const { return messages_; }
    // Looks the solid up under its blueprint name in the instance built by the constructor, not in
    // the simulator.
    Solid* solid(const std::string& name) const { return instance_.getSolidEntry(name).solid; }
    // Gives nullptr for a name the instance has no joint under, so a test can check that a joint
    // is absent from a rebuilt world.
    Joint* joint(const std::string& name) const {
        const auto found = instance_.joints.find(name);
        return found == instance_.joints.end() ? nullptr : found->second;
    }
    // Each save replaces lastOutput_, so it holds only what the latest save printed. A failing
    // save prints "Error in pelk::BlueprintSaver::save: " and its message there.
    SaveReport save() {
        SaveReport report;
        lastOutput_ = worldtest::captured([&] { report = saver_->save(*sim_); });
        return report;
    }
    const std::string& lastOutput() const { return lastOutput_; }

private:
    // Members are declared in the order the constructor fills them: the simulator, the blueprint
    // read from the file, the instance built from both, then the saver that needs the blueprint
    // and the instance.
    std::unique_ptr<pelk::Simulator> sim_;
    Blueprint bp_;
    pelk::BlueprintInstance instance_;
    std::unique_ptr<BlueprintSaver> saver_;
    std::string messages_;
    std::string lastOutput_;
};

// The largest absolute difference over all 16 elements, 0 for equal matrices. If only one
// translation element differs, by 0.25, the result is 0.25.
float gap(const pelk::Matrix44& a, const pelk::Matrix44& b) {
    float worst = 0.0f;
    for (int i = 0; i < 16; ++i) {
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    return worst;
}

// The largest per-coordinate difference: (1, 2, 3) against (1, 2.5, 2.9) gives 0.5.
float gap(const Point3& a, const Point3& b) {
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// Same measure as for points, for directions such as joint axes.
float gap(const pelk::Vec3& a, const pelk::Vec3& b) {
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// ------------------------------------------------------------ round trips

struct RoundTrip {
    // A path relative to VOSTREL_SOURCE_DIR. The test copies it into a scratch folder before
    // saving, so the file under the source tree is never written.
    const char* file;  // under the source tree
    const char* blueprint;
    // The number of simulation steps run before saving, so solids have moved and some joints may
    // have broken.
    int steps;
    // Whether the file follows the schema (one file's root predates it).
    bool followsSchema = true;
};

// Lets googletest name a failing case as, for example, "car after 200 steps", instead of dumping
// the struct's bytes.
void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.blueprint << " after " << c.steps << " steps";
}

// Each RoundTrip value gives one instance of BuildsAgainAsItStood.
class SavedWorld : public testing::TestWithParam<RoundTrip> {};

// The world saved after a run builds again as it stood: every solid where it
// was, every joint held at the same anchor along the same axes with the same
// coefficients, breaking rule and range of motion left; and the file still
// checks clean and valid.
TEST_P(SavedWorld, BuildsAgainAsItStood) {
    const RoundTrip& c = GetParam();
    const Scratch scratch;
    // Saving writes into this copy; the copy lives in the test's own folder, which Scratch removes
    // afterwards.
    const std::string file = scratch.copy(std::string(VOSTREL_SOURCE_DIR) + "/" + c.file);
    World before(file, c.blueprint);
    // These preconditions check the file as given: it builds quietly, the checker is silent, and
    // xmllint gives the expected result. The same checks after the save then measure only what the
    // save did.
    ASSERT_EQ(before.messages(), "");
    ASSERT_EQ(savingtest::checkerFindings(file), "");
    std::string xmllint;
    ASSERT_EQ(savingtest::validAgainstSchema(file, xmllint), c.followsSchema) << xmllint;
    worldtest::runSteps(before.sim(), c.steps);
    // Joints still in the simulator after the run. A joint of the instance that is not in this set
    // has broken, and the rebuilt world must not have it.
    std::set<const Joint*> intact(before.sim().getJoints().begin(), before.sim().getJoints().end());

    const SaveReport report = before.save();
    ASSERT_TRUE(report.saved) << report.message;
    EXPECT_EQ(before.lastOutput(), "");
    EXPECT_EQ(report.message, "Saved blueprint " + std::string(c.blueprint) + " to " + file);
    // A run of at least 100 steps moves something, so a save that changes no value counts as a
    // failure here.
    EXPECT_GT(report.changed, 0u);

    // The second World reads the saved file afresh and builds a new simulator from it.
    World after(file, c.blueprint);
    EXPECT_EQ(after.messages(), "");
    // The simulator's joint count already leaves out broken joints, so it must equal the rebuilt
    // world's count.
    ASSERT_EQ(after.sim().getNumSolids(), before.sim().getNumSolids());
    ASSERT_EQ(after.sim().getNumJoints(), before.sim().getNumJoints());
    for (const auto& [name, entry] : before.instance().solids) {
        Solid* again = after.solid(name);
        ASSERT_NE(again, nullptr) << name;
        // Poses may drift by 1e-5 per matrix element, because they go through decimal text.
        // Damping is compared exactly, because it must come back as it was read.
        EXPECT_LE(gap(again->getTransform(), entry.solid->getTransform()), 1e-5f) << name;
        EXPECT_EQ(again->isStatic(), entry.solid->isStatic()) << name;
        EXPECT_EQ(again->getLinearDamping(), entry.solid->getLinearDamping()) << name;
        EXPECT_EQ(again->getAngularDamping(), entry.solid->getAngularDamping()) << name;
    }
    for (const auto& [name, joint] : before.instance().joints) {
        Joint* again = after.joint(name);
        // A broken joint is skipped after checking that the rebuilt world has no joint of that
        // name.
        if (intact.count(joint) == 0) {
            EXPECT_EQ(again, nullptr) << name << " broke; it is not saved";
            continue;
        }
        ASSERT_NE(again, nullptr) << name;
        ASSERT_EQ(again->getType(), joint->getType()) << name;
        if (joint->getType() != pelk::SLIDER_JOINT && joint->getType() != pelk::FIXED_JOINT) {
            EXPECT_LE(gap(again->getAnchor(), joint->getAnchor()), 1e-4f) << name;
        }
        for (int axis = 0; axis < joint->getNumAxes(); ++axis) {
            // A ball joint is built again with a right-angled frame about
            // its first axis.
            if (joint->getType() != pelk::BALL_JOINT || axis == 0) {
                EXPECT_LE(gap(again->getWorldAxis(axis), joint->getWorldAxis(axis)), 1e-4f)
                    << name << " axis " << axis;
            }
            // An axis counts as limited when either limit is nonzero. With both limits at 0 the
            // limit and room checks are skipped for that axis.
            const bool limited =
                joint->getLowLimit(axis) != 0.0f || joint->getHighLimit(axis) != 0.0f;
            if (!limited) {
                continue;
            }
            // The limits count from the pose the joint was built in, so the
            // room left to either limit is what matters.
            const bool sliding = joint->getType() == pelk::SLIDER_JOINT;
            // Example: limits -0.5 and 0.5, and the joint turned to 0.3 after the run, leave room
            // of -0.8 and 0.2. If the rebuilt joint reads an angle of 0, its saved limits must be
            // within 0.05 of -0.8 and 0.2.
            const float was = sliding ? joint->getSlideDistance(axis) : joint->getAngle(axis);
            const float now = sliding ? again->getSlideDistance(axis) : again->getAngle(axis);
            EXPECT_NEAR(again->getLowLimit(axis) - now, joint->getLowLimit(axis) - was, 0.05f)
                << name << " axis " << axis;
            EXPECT_NEAR(again->getHighLimit(axis) - now, joint->getHighLimit(axis) - was, 0.05f)
                << name << " axis " << axis;
        }
        // Coefficients and the breaking rule are compared exactly: saving must write them as they
        // stood, not rounded.
        EXPECT_EQ(again->getKd(), joint->getKd()) << name;
        EXPECT_EQ(again->getKs(), joint->getKs()) << name;
        EXPECT_EQ(again->getBreakMode(), joint->getBreakMode()) << name;
        EXPECT_EQ(again->getBreakThresh(), joint->getBreakThresh()) << name;
        EXPECT_EQ(again->getAccumThresh(), joint->getAccumThresh()) << name;
    }

    // The saved file must still pass the checker, and xmllint must give the same result it gave
    // before the save.
    EXPECT_EQ(savingtest::checkerFindings(file), "");
    EXPECT_EQ(savingtest::validAgainstSchema(file, xmllint), c.followsSchema) << xmllint;
}

// The last argument names each case after its blueprint, so blueprint names must differ from one
// another and use only letters, digits and underscores. Only hello is expected to fail the schema.
INSTANTIATE_TEST_SUITE_P(
    Worlds, SavedWorld,
    testing::Values(RoundTrip{"data/physics/vostrel.xml", "vostrel", 300},
                    RoundTrip{"data/physics/examples/bridge.xml", "bridge", 200},
                    RoundTrip{"data/physics/examples/car.xml", "car", 200},
                    RoundTrip{"data/physics/examples/chain.xml", "chain", 200},
                    RoundTrip{"data/physics/examples/cradle.xml", "cradle", 200},
                    RoundTrip{"data/physics/examples/demolition.xml", "demolition", 200},
                    RoundTrip{"data/physics/examples/dominoes.xml", "dominoes", 200},
                    RoundTrip{"examples/hello_pelk/hello.xml", "hello", 100, false},
                    RoundTrip{"examples/python/bounce.xml", "bounce", 100},
                    RoundTrip{"tests/saving/data/joints.xml", "joints", 150}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.blueprint; });

// ------------------------------------------------------------ the file's text

// Tabs, both quotes, odd spacing, comments everywhere and a second blueprint
// with a solid of the same name: everything but the one value that changed
// must come back as written.
const char* const kTwoBlueprints =
    "<?xml version=\"1.0\"?>\n"
    "<!-- Two yards; only the first one is built. -->\n"
    "<Scene>\n"
    "\t<PelkBlueprint name=\"yard\">\n"
    "\t\t<!-- the ground -->\n"
    "\t\t<Solid   name=\"ground\" ><Params><Param static=\"true\"/></Params>\n"
    "\t\t\t<Shape type='plane'><Dimensions a=\"0\" b=\"1\" c=\"0\" d=\"0\"/></Shape></Solid>\n"
    "\t\t<Solid name=\"crate\">\n"
    "\t\t\t<Offset>\n"
    "\t\t\t\t<Transform type=\"translate\" x=\"0\" y=\"5\" z=\"0\"/> <!-- up high -->\n"
    "\t\t\t</Offset>\n"
    "\t\t\t<Shape type=\"box\"><Dimensions x=\"1\" y=\"1\" z=\"1\"/></Shape>\n"
    "\t\t</Solid>\n"
    "\t</PelkBlueprint>\n"
    "\t<PelkBlueprint name=\"other\">\n"
    "\t\t<Solid name=\"crate\"><Offset><Transform type=\"translate\" x=\"0\" y=\"5\" "
    "z=\"0\"/></Offset>\n"
    "\t\t\t<Shape type=\"box\"><Dimensions x=\"1\" y=\"1\" z=\"1\"/></Shape></Solid>\n"
    "\t</PelkBlueprint>\n"
    "</Scene>\n";

// Replaces only the first occurrence. In kTwoBlueprints that is the "yard" crate's text, because
// it comes before the "other" blueprint. If `from` is missing, the test fails without stopping and
// gets the text back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A pose translated to (x, y, z) from a default-constructed matrix. The tests set solids to it and
// expect those three numbers in the saved Transform.
pelk::Matrix44 at(float x, float y, float z) {
    pelk::Matrix44 m;
    m.translate(x, y, z);
    return m;
}

// Exactly one value changes, because only the yard crate's translation moved. Floats are written
// in their short form: -2.0f becomes "-2" and 1.5f becomes "1.5".
TEST(SavedText, ChangesOnlyTheValuesThatMovedInItsOwnBlueprint) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.solid("crate")->setTransform(at(1.5f, 0.5f, -2.0f));

    const SaveReport report = world.save();
    ASSERT_TRUE(report.saved) << report.message;
    EXPECT_EQ(report.changed, 1u);
    // The crate of the same name in the other blueprint keeps its place.
    EXPECT_EQ(savingtest::readText(file),
              replaced(kTwoBlueprints, "x=\"0\" y=\"5\" z=\"0\"/> <!-- up high -->",
                       "x=\"1.5\" y=\"0.5\" z=\"-2\"/> <!-- up high -->"));
}

// std::nextafter(5, 6) is the next float above 5. It differs from 5 but still prints as "5", so y
// keeps its text, and only z, moved from 0 to 3, is rewritten.
TEST(SavedText, KeepsAValueThatMovedLessThanItsTextCanShow) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.solid("crate")->setTransform(at(0.0f, std::nextafter(5.0f, 6.0f), 3.0f));

    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readText(file),
              replaced(kTwoBlueprints, "x=\"0\" y=\"5\" z=\"0\"/> <!-- up high -->",
                       "x=\"0\" y=\"5\" z=\"3\"/> <!-- up high -->"));
}

// The turn is applied after the translation, about the Y axis by 30 degrees. The expected text
// keeps the translate element and adds a rotate element after it, on a new line with the same four
// tabs, written as x=0, y=30, z=0. The user's trailing comment moves to after the new element.
TEST(SavedText, AddsARotationBesideTheTranslationItTurnsAbout) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    pelk::Matrix44 turned = at(0.0f, 5.0f, 0.0f);
    turned.rotate(30.0f, 0.0f, 1.0f, 0.0f);
    world.solid("crate")->setTransform(turned);

    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readText(file),
              replaced(kTwoBlueprints, "z=\"0\"/> <!-- up high -->",
                       "z=\"0\"/>\n\t\t\t\t<Transform type=\"rotate\" x=\"0\" y=\"30\" "
                       "z=\"0\"/> <!-- up high -->"));
}

// With nothing moved, the save succeeds, reports "up to date", leaves the file byte for byte as it
// was, and writes no .bak file.
TEST(SavedText, AWorldThatDidNotChangeLeavesTheFileAndMakesNoBackup) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");

    const SaveReport report = world.save();
    EXPECT_TRUE(report.saved);
    EXPECT_EQ(report.message, "Blueprint yard in " + file + " is up to date");
    EXPECT_EQ(savingtest::readText(file), kTwoBlueprints);
    EXPECT_FALSE(fs::exists(file + ".bak"));
}

// The first save of a saver copies the file to file.bak. Later saves by the same saver leave that
// copy alone, so it still holds the original text after the second save.
TEST(SavedText, KeepsTheFileAsItWasBeforeTheFirstSaveOnly) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.solid("crate")->setTransform(at(1.0f, 0.5f, 0.0f));
    const SaveReport first = world.save();
    ASSERT_TRUE(first.saved);
    EXPECT_TRUE(first.backedUp);
    const std::string afterFirst = savingtest::readText(file);

    world.solid("crate")->setTransform(at(2.0f, 0.5f, 0.0f));
    const SaveReport second = world.save();
    ASSERT_TRUE(second.saved);
    EXPECT_FALSE(second.backedUp);
    EXPECT_EQ(savingtest::readText(file + ".bak"), kTwoBlueprints);
    EXPECT_NE(savingtest::readText(file), afterFirst);

    // A new saver is a new session: its first save keeps the file anew.
    World again(file, "yard");
    // The new saver's first save backs up the file as the second save left it. There the crate
    // stood at (2, 0.5, 0), which is why the expected .bak has x="2" y="0.5" where the original
    // had x="0" y="5".
    again.solid("crate")->setTransform(at(3.0f, 0.5f, 0.0f));
    ASSERT_TRUE(again.save().backedUp);
    EXPECT_EQ(savingtest::readText(file + ".bak"),
              replaced(kTwoBlueprints, "x=\"0\" y=\"5\"", "x=\"2\" y=\"0.5\""));
}

// The file is edited on disk after the World has read it. The save works on the file's present
// text, so the edited comment survives next to the new crate position.
TEST(SavedText, KeepsEditsMadeToTheFileSinceItWasRead) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    const std::string edited =
        replaced(kTwoBlueprints, "<!-- the ground -->", "<!-- the ground, edited -->");
    savingtest::writeText(file, edited);
    world.solid("crate")->setTransform(at(1.5f, 0.5f, -2.0f));

    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readText(file),
              replaced(edited, "x=\"0\" y=\"5\" z=\"0\"/> <!-- up high -->",
                       "x=\"1.5\" y=\"0.5\" z=\"-2\"/> <!-- up high -->"));
}

// ------------------------------------------------------------ placed and gone

pelk::SolidData crateData() {
    // Describes the same 1x1x1 box that placeCrate gives the solid, plus a mesh parameter. The
    // expected text shows that parameter written as a Param inside Params.
    pelk::SolidData data;
    data.params = {{"mesh", "crate.mesh"}};
    pelk::ShapeData box;
    box.dimensions = pelk::Vec3(1, 1, 1);
    data.shapes.push_back(box);
    return data;
}

// Makes a solid that no blueprint element describes. Only a later addSolid or follow call gets it
// into the file.
Solid* placeCrate(pelk::Simulator& sim, const pelk::Matrix44& pose) {
    Solid* s = sim.createSolid(false, pose);
    s->addBox(pelk::Vec3(1, 1, 1), pelk::Matrix44(), pelk::defaultMaterial);
    return s;
}

// Numbering starts at 1 even where no solid is named just "crate". The new elements go after the
// last solid of "yard", before its end tag, and copy the file's tab indentation. The "other"
// blueprint is left as it was.
TEST(PlacedSolids, AreWrittenUnderNamesOfTheirOwnThatStayAcrossSaves) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    Solid* one = placeCrate(world.sim(), at(2.0f, 0.5f, 0.0f));
    Solid* two = placeCrate(world.sim(), at(4.0f, 0.5f, 0.0f));
    EXPECT_EQ(world.saver().addSolid("crate", crateData(), one), "crate1");
    EXPECT_EQ(world.saver().addSolid("crate", crateData(), two), "crate2");
    EXPECT_EQ(world.saver().nameOf(two), "crate2");

    SaveReport report = world.save();
    ASSERT_TRUE(report.saved) << report.message;
    EXPECT_EQ(report.added, 2u);
    EXPECT_EQ(savingtest::readText(file),
              replaced(kTwoBlueprints, "\t\t</Solid>\n\t</PelkBlueprint>\n\t<PelkBlueprint",
                       "\t\t</Solid>\n"
                       "\t\t<Solid name=\"crate1\">\n"
                       "\t\t\t<Params>\n"
                       "\t\t\t\t<Param mesh=\"crate.mesh\"/>\n"
                       "\t\t\t</Params>\n"
                       "\t\t\t<Offset>\n"
                       "\t\t\t\t<Transform type=\"translate\" x=\"2\" y=\"0.5\" z=\"0\"/>\n"
                       "\t\t\t</Offset>\n"
                       "\t\t\t<Shape type=\"box\"><Dimensions x=\"1\" y=\"1\" z=\"1\"/></Shape>\n"
                       "\t\t</Solid>\n"
                       "\t\t<Solid name=\"crate2\">\n"
                       "\t\t\t<Params>\n"
                       "\t\t\t\t<Param mesh=\"crate.mesh\"/>\n"
                       "\t\t\t</Params>\n"
                       "\t\t\t<Offset>\n"
                       "\t\t\t\t<Transform type=\"translate\" x=\"4\" y=\"0.5\" z=\"0\"/>\n"
                       "\t\t\t</Offset>\n"
                       "\t\t\t<Shape type=\"box\"><Dimensions x=\"1\" y=\"1\" z=\"1\"/></Shape>\n"
                       "\t\t</Solid>\n"
                       "\t</PelkBlueprint>\n\t<PelkBlueprint"));

    // Saved again after a move: the same elements change, none is added.
    two->setTransform(at(5.0f, 0.5f, 0.0f));
    // The saver remembers that crate2 has been written. After the move, the second save changes
    // that element's value and adds nothing.
    report = world.save();
    ASSERT_TRUE(report.saved);
    EXPECT_EQ(report.added, 0u);
    EXPECT_EQ(report.changed, 1u);
    const Blueprint bp = savingtest::readBlueprint(file, "yard");
    // Four solids: ground, crate, crate1 and crate2. Element 12 of the transform holds the x
    // translation, as at(5, 0.5, 0) puts 5 there.
    EXPECT_EQ(bp.getNumSolids(), 4);
    EXPECT_FLOAT_EQ(bp.getSolids().at("crate2").transform[12], 5.0f);
    EXPECT_EQ(savingtest::checkerFindings(file), "");
}

// Works on a Blueprint directly, with no file. "crate1" is taken, so the next free numbers are 2
// and then 3; "ball" starts at 1.
TEST(PlacedSolids, TakeTheFirstFreeNumber) {
    Blueprint bp;
    pelk::SolidData taken;
    taken.name = "crate1";
    bp.addSolid(taken);
    EXPECT_EQ(bp.addPlacedSolid("crate", crateData()), "crate2");
    EXPECT_EQ(bp.addPlacedSolid("crate", crateData()), "crate3");
    EXPECT_EQ(bp.addPlacedSolid("ball", crateData()), "ball1");
    EXPECT_EQ(bp.getSolids().at("crate3").name, "crate3");
}

// The solid is destroyed in the simulator; the saver works out what is gone by comparing with the
// instance it was given.
TEST(GoneObjects, TakeTheirElementsOutAndASpaceLeftEmptyWithThem) {
    const Scratch scratch;
    const std::string file =
        scratch.copy(std::string(VOSTREL_SOURCE_DIR) + "/tests/saving/data/joints.xml");
    World world(file, "joints");
    // The door takes its hinge and the weld to the plate with it.
    world.sim().destroySolid(world.solid("door"));
    ASSERT_TRUE(world.save().saved);

    const Blueprint bp = savingtest::readBlueprint(file, "joints");
    EXPECT_EQ(bp.getSolids().count("door"), 0u);
    EXPECT_EQ(bp.getJoints().count("doorHinge"), 0u);
    EXPECT_EQ(bp.getJoints().count("plateWeld"), 0u);
    // Two of the file's joints leave with the door, and the other four stay.
    EXPECT_EQ(bp.getNumJoints(), 4);
    const std::string text = savingtest::readText(file);
    // The file quotes values with single quotes, so no attribute may name the door any more.
    EXPECT_EQ(text.find("door'"), std::string::npos);
    // The comment above the door stays: it is the user's.
    EXPECT_NE(text.find("<!-- A door on a hinge"), std::string::npos);
    EXPECT_EQ(savingtest::checkerFindings(file), "");
}

// The first save takes the crate's element out. The later follow call ties a new solid to the old
// name, so the next save adds it back as "crate".
TEST(GoneObjects, ASolidMadeAgainUnderItsNameIsSavedAgain) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.sim().destroySolid(world.solid("crate"));
    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readBlueprint(file, "yard").getSolids().count("crate"), 0u);

    // Made again in its place (an undone deletion), under the name it had.
    Solid* again = placeCrate(world.sim(), at(3.0f, 0.5f, 0.0f));
    world.saver().follow("crate", again);
    // A name the blueprint never had is not written. The solid count stays at 2 (ground and
    // crate), and the report counts only one addition.
    world.saver().follow("no such solid", placeCrate(world.sim(), at(6.0f, 0.5f, 0.0f)));
    const SaveReport report = world.save();
    ASSERT_TRUE(report.saved) << report.message;
    EXPECT_EQ(report.added, 1u);
    const Blueprint bp = savingtest::readBlueprint(file, "yard");
    EXPECT_EQ(bp.getNumSolids(), 2);
    ASSERT_EQ(bp.getSolids().count("crate"), 1u);
    EXPECT_FLOAT_EQ(bp.getSolids().at("crate").transform[12], 3.0f);
    EXPECT_EQ(world.saver().nameOf(again), "crate");
    EXPECT_EQ(savingtest::checkerFindings(file), "");
}

// restart points the saver at the rebuilt world and the blueprint read again. It stays the same
// session, so the .bak copy made by its first save is kept and not overwritten.
TEST(SavedText, ASaverFollowingTheWorldBuiltAgainKeepsTheFirstBackup) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.solid("crate")->setTransform(at(1.0f, 0.5f, 0.0f));
    ASSERT_TRUE(world.save().backedUp);

    // The world built again from the file as saved (a reset in the programs).
    World rebuilt(file, "yard");
    world.saver().restart(savingtest::readBlueprint(file, "yard"), rebuilt.instance());
    rebuilt.solid("crate")->setTransform(at(2.0f, 0.5f, 0.0f));
    SaveReport report;
    // Calls the saver directly because World::save would hand it the first world's simulator, not
    // the rebuilt one.
    worldtest::captured([&] { report = world.saver().save(rebuilt.sim()); });
    ASSERT_TRUE(report.saved) << report.message;
    EXPECT_FALSE(report.backedUp);
    EXPECT_EQ(savingtest::readText(file + ".bak"), kTwoBlueprints);
    EXPECT_FLOAT_EQ(savingtest::readBlueprint(file, "yard").getSolids().at("crate").transform[12],
                    2.0f);
}

// Once its only solid is gone, the Space element itself is removed, with its lines; solid b keeps
// its text.
TEST(GoneObjects, ASpaceLosingItsLastSolidGoesToo) {
    const Scratch scratch;
    const std::string file = scratch.write(
        "<Scene>\n"
        "  <PelkBlueprint name='s'>\n"
        "    <Space>\n"
        "      <Solid name='a'><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
        "    </Space>\n"
        "    <Solid name='b'><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
        "  </PelkBlueprint>\n"
        "</Scene>\n");
    World world(file, "s");
    world.sim().destroySolid(world.solid("a"));
    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readText(file),
              "<Scene>\n"
              "  <PelkBlueprint name='s'>\n"
              "    <Solid name='b'><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
              "  </PelkBlueprint>\n"
              "</Scene>\n");
}

// The reader ignores a repeated name; once the first element of that name
// is gone, the repeat would count: the solid would come back.
TEST(GoneObjects, TakeTheElementsTheirNameRepeatsWithThem) {
    const Scratch scratch;
    const std::string file = scratch.write(
        "<Scene>\n"
        "  <PelkBlueprint name='s'>\n"
        "    <Solid name='a'><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
        "    <Solid name='b'><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
        "    <Solid name='a'><Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid>\n"
        "    <Space><Solid name='b'/><Solid name='c'/></Space>\n"
        "    <Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><Axis0><Direction x='0' "
        "y='1' z='0'/></Axis0><Solids name1='a' name2='c'/></Joint>\n"
        "    <Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><Axis0><Direction x='1' "
        "y='0' z='0'/></Axis0><Solids name1='b' name2='c'/></Joint>\n"
        "  </PelkBlueprint>\n"
        "</Scene>\n");
    World world(file, "s");
    world.sim().destroySolid(world.solid("a"));
    world.sim().destroySolid(world.solid("b"));
    const SaveReport report = world.save();
    ASSERT_TRUE(report.saved) << report.message;
    EXPECT_EQ(savingtest::readText(file),
              "<Scene>\n"
              "  <PelkBlueprint name='s'>\n"
              "    <Space><Solid name='c'/></Space>\n"
              "  </PelkBlueprint>\n"
              "</Scene>\n");
}

// An "Offset" may hold no "Transform" at all (a misspelt one, say, which the
// reader passes over with a warning): a turned solid still gets its whole
// pose, placed in that "Offset".
TEST(SavedText, GivesAnOffsetWithoutTransformsTheWholePose) {
    const Scratch scratch;
    const std::string file = scratch.write(
        "<Scene>\n"
        "  <PelkBlueprint name='s'>\n"
        "    <Solid name='a'><Offset><Traosform type='translate' x='1' y='2' z='3'/></Offset>"
        "<Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
        "  </PelkBlueprint>\n"
        "</Scene>\n");
    World world(file, "s");
    pelk::Matrix44 turned = at(4.0f, 5.0f, 6.0f);
    turned.rotate(30.0f, 0.0f, 1.0f, 0.0f);
    world.solid("a")->setTransform(turned);
    ASSERT_TRUE(world.save().saved);
    const Blueprint bp = savingtest::readBlueprint(file, "s");
    EXPECT_LE(gap(bp.getSolids().at("a").transform, turned), 1e-5f);
    EXPECT_NE(savingtest::readText(file).find("<Offset><Transform type='translate' x='4' y='5' "
                                              "z='6'/><Transform type='rotate'"),
              std::string::npos)
        << savingtest::readText(file);
}

// The reader takes a value written without quotes up to the next space,
// '/' or '>'; such a file saves too, and what is added takes the quotes of
// the file's quoted values.
TEST(SavedText, RewritesValuesWrittenWithoutQuotes) {
    const Scratch scratch;
    const std::string file = scratch.write(
        "<Scene>\n"
        "  <PelkBlueprint name='s'>\n"
        "    <Solid name=a><Offset><Transform type=translate x=1 y=2 z=3/></Offset>"
        "<Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
        "  </PelkBlueprint>\n"
        "</Scene>\n");
    World world(file, "s");
    ASSERT_NE(world.solid("a"), nullptr) << world.messages();
    world.solid("a")->setTransform(at(4.0f, 2.0f, 3.0f));
    // Makes the solid static, so the save has to add a Params element that the file did not have.
    world.solid("a")->setStatic(true);
    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readText(file),
              "<Scene>\n"
              "  <PelkBlueprint name='s'>\n"
              "    <Solid name=a><Params><Param static='true'/></Params><Offset><Transform "
              "type=translate x=4 y=2 z=3/></Offset><Shape type='sphere'><Dimensions "
              "radius='1'/></Shape></Solid>\n"
              "  </PelkBlueprint>\n"
              "</Scene>\n");
}

// Ground's existing Param is changed in place, from "true" to "false", keeping the extra spaces
// around its name. The crate gains a static parameter.
TEST(FrozenSolids, AreSavedStaticAndThawedOnesDynamic) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.solid("crate")->setStatic(true);
    world.solid("ground")->setStatic(false);
    ASSERT_TRUE(world.save().saved);
    const Blueprint bp = savingtest::readBlueprint(file, "yard");
    EXPECT_TRUE(bp.getSolids().at("crate").isStatic);
    EXPECT_FALSE(bp.getSolids().at("ground").isStatic);
    EXPECT_NE(savingtest::readText(file).find(
                  "<Solid   name=\"ground\" ><Params><Param static=\"false\"/></Params>"),
              std::string::npos);
}

// A solid without parameters or pose, on lines of its own and in one
// self-closing tag, given both: "Params" comes before "Offset", as the
// schema wants them.
TEST(FrozenSolids, GetParamsAndOffsetInTheSchemasOrder) {
    const Scratch scratch;
    const std::string file = scratch.write(
        "<Scene>\n"
        "  <PelkBlueprint name='f'>\n"
        "    <Solid name='bare'>\n"
        "      <Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape>\n"
        "    </Solid>\n"
        "    <Solid name='empty'/>\n"
        "  </PelkBlueprint>\n"
        "</Scene>\n");
    World world(file, "f");
    for (const char* name : {"bare", "empty"}) {
        world.solid(name)->setStatic(true);
    }
    world.solid("bare")->setTransform(at(1.0f, 2.0f, 3.0f));
    world.solid("empty")->setTransform(at(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(world.save().saved);
    EXPECT_EQ(savingtest::readText(file),
              "<Scene>\n"
              "  <PelkBlueprint name='f'>\n"
              "    <Solid name='bare'>\n"
              "      <Params><Param static='true'/></Params>\n"
              "      <Offset><Transform type='translate' x='1' y='2' z='3'/></Offset>\n"
              "      <Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape>\n"
              "    </Solid>\n"
              "    <Solid name='empty'><Params><Param static='true'/></Params><Offset><Transform "
              "type='translate' x='0' y='1' z='0'/></Offset></Solid>\n"
              "  </PelkBlueprint>\n"
              "</Scene>\n");
    std::string xmllint;
    // The order must satisfy the schema, so xmllint has to pass here too.
    EXPECT_TRUE(savingtest::validAgainstSchema(file, xmllint)) << xmllint;
}

// ------------------------------------------------------------ failures

struct FailedSave {
    // Used both as the printed case name and, with spaces and hyphens made underscores, as the
    // test name.
    const char* what;
    // Spoils the save's chances; returns the message expected after the file name.
    std::string (*spoil)(const std::string& file);
    // Every "FILE" stands for the file's full path; the test replaces each before comparing.
    const char* message;  // with FILE for the file's name
};

void PrintTo(const FailedSave& c, std::ostream* out) {
    *out << c.what;
}

class SaveThatCannotBeMade : public testing::TestWithParam<FailedSave> {};

// The crate is moved before the file is spoilt, so the save would change something. The World is
// built first, so only the save meets the spoilt file.
TEST_P(SaveThatCannotBeMade, SaysWhyAndLeavesTheFileAsItWas) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.solid("crate")->setTransform(at(1.0f, 0.5f, 0.0f));
    // What the file must hold after the failed save, or "(none)" when it must not exist.
    const std::string before = GetParam().spoil(file);

    const SaveReport report = world.save();
    std::string expected = GetParam().message;
    // The search resumes after the inserted path, so a path that itself contains "FILE" is not
    // replaced again. The message for a taken place to write needs two replacements.
    for (std::size_t at = expected.find("FILE"); at != std::string::npos;
         at = expected.find("FILE", at + file.size())) {
        expected.replace(at, 4, file);
    }
    EXPECT_FALSE(report.saved);
    EXPECT_EQ(report.message, expected);
    // A failed save prints its message once, after the saver's error prefix, and ends it with a
    // newline.
    EXPECT_EQ(world.lastOutput(), "Error in pelk::BlueprintSaver::save: " + expected + "\n");
    EXPECT_EQ(fs::exists(file) ? savingtest::readText(file) : std::string("(none)"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaveThatCannotBeMade,
    testing::Values(
        FailedSave{"file gone",
                   [](const std::string& file) {
                       // With the file gone, nothing can be read, so nothing must be written.
                       fs::remove(file);
                       return std::string("(none)");
                   },
                   "Failed to read FILE; nothing saved"},
        FailedSave{"read-only",
                   [](const std::string& file) {
                       // Takes away every write bit. Scratch's destructor gives the owner's bits
                       // back to blueprint.xml, so the folder can still be removed.
                       fs::permissions(file,
                                       fs::perms::owner_write | fs::perms::group_write |
                                           fs::perms::others_write,
                                       fs::perm_options::remove);
                       return savingtest::readText(file);
                   },
                   "FILE is read-only; nothing saved"},
        FailedSave{"no longer XML",
                   [](const std::string& file) {
                       // An unclosed document: the blueprint can no longer be read from it.
                       savingtest::writeText(file, "<Scene><PelkBlueprint name='yard'>");
                       return savingtest::readText(file);
                   },
                   "FILE no longer reads as XML; nothing saved"},
        FailedSave{"blueprint gone",
                   [](const std::string& file) {
                       // The first "\"yard\"" in the text is the blueprint's name attribute, so
                       // the file no longer holds a blueprint named yard.
                       savingtest::writeText(file, replaced(kTwoBlueprints, "\"yard\"", "\"y\""));
                       return savingtest::readText(file);
                   },
                   "Blueprint yard is no longer in FILE; nothing saved"},
        FailedSave{"place to write taken",
                   [](const std::string& file) {
                       // A folder takes the name FILE.saving, so the save cannot create a file of
                       // that name. The message says the original file is unchanged.
                       fs::create_directory(file + ".saving");
                       return savingtest::readText(file);
                   },
                   "Failed to write FILE (cannot create FILE.saving); it is unchanged"}),
    [](const testing::TestParamInfo<FailedSave>& info) {
        // googletest names may hold only letters, digits and underscores, so "read-only" becomes
        // "read_only" and "file gone" becomes "file_gone".
        std::string name = info.param.what;
        for (char& c : name) {
            if (c == ' ' || c == '-') {
                c = '_';
            }
        }
        return name;
    });

// With every solid of the blueprint destroyed, the save refuses to write rather than empty the
// blueprint, and the file keeps its text.
TEST(SaveThatCannotBeMade, AWorldWithoutAnyOfTheBlueprintsSolidsIsNotWritten) {
    const Scratch scratch;
    const std::string file = scratch.write(kTwoBlueprints);
    World world(file, "yard");
    world.sim().destroySolid(world.solid("crate"));
    world.sim().destroySolid(world.solid("ground"));
    const SaveReport report = world.save();
    EXPECT_FALSE(report.saved);
    EXPECT_EQ(world.lastOutput(),
              "Error in pelk::BlueprintSaver::save: The world holds no solid "
              "of blueprint yard any more; " +
                  file + " is unchanged\n");
    EXPECT_EQ(savingtest::readText(file), kTwoBlueprints);
}

// A blueprint built in code, with an empty instance. It has no file behind it, so the save fails
// at once, before the simulator matters.
TEST(SaveThatCannotBeMade, ABlueprintMadeInCodeHasNoFile) {
    auto sim = worldtest::programSimulator();
    Blueprint bp;
    bp.setName("made");
    BlueprintSaver saver(bp, pelk::BlueprintInstance());
    SaveReport report;
    const std::string output = worldtest::captured([&] { report = saver.save(*sim); });
    EXPECT_FALSE(report.saved);
    EXPECT_EQ(output,
              "Error in pelk::BlueprintSaver::save: Blueprint made was not read from a file; "
              "nothing saved\n");
}

}  // namespace
