// Turning a blueprint into live objects on the real engine: creation order,
// shapes, params, joints with their settings, spaces, and every skipped item
// with its message.

#include "pelk/blueprint/Blueprint.h"
#include "pelk/joints/Joint.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Checks how Simulator::instantiateBlueprint turns a Blueprint into engine solids, joints and
// spaces, and what it reports for items it skips. Each test builds a Blueprint from the minimal
// records of solidData and hingeData, changes only the fields under test, instantiates it on a
// quiet simulator, and compares the returned BlueprintInstance with what the engine reports. The
// instance is read by name: getSolidEntry for solids and the joints map for joints. Output is
// captured and compared whole, prefixed with kWhere, so each skipped item must give exactly one
// line and nothing else may print.
const char* const kWhere = "pelk::Simulator::instantiateBlueprint";

// Builds a solid record with one unit box at (x, 0, 0), so a solid's x position tells which record
// it came from; it is dynamic unless isStatic is passed.
SolidData solidData(const std::string& name, float x, bool isStatic = false) {
    SolidData d;
    d.name = name;
    d.isStatic = isStatic;
    d.transform = pelktest::at(x, 0, 0);
    ShapeData box;
    box.type = BOX_SHAPE;
    box.dimensions = Vec3(1, 1, 1);
    d.shapes.push_back(box);
    return d;
}

// Builds a hinge record with three orthonormal axes, hinge axis along z; the ball-joint tests
// reuse it and change only the type, since all three axes are already set.
JointData hingeData(const std::string& name, const std::string& s1, const std::string& s2) {
    JointData j;
    j.name = name;
    j.type = HINGE_JOINT;
    j.solid1Name = s1;
    j.solid2Name = s2;
    j.axes[0] = Vec3(0, 0, 1);
    j.axes[1] = Vec3(1, 0, 0);
    j.axes[2] = Vec3(0, 1, 0);
    return j;
}

// Records go in as a, B, _ but the engine must receive them as B, _, a: a byte comparison puts
// uppercase 'B' (0x42) before '_' (0x5F) before lowercase 'a' (0x61), so creation follows the
// sorted names and not insertion order.
TEST(InstantiateTest, SolidsAreCreatedInByteWiseNameOrder) {
    auto sim = makeQuietSimulator();
    Blueprint bp;
    bp.addSolid(solidData("a", 0));
    bp.addSolid(solidData("B", 5));
    bp.addSolid(solidData("_", 10));
    const BlueprintInstance inst = sim->instantiateBlueprint(bp);
    ASSERT_EQ(sim->getNumSolids(), 3u);
    EXPECT_EQ(sim->getSolids()[0], inst.getSolidEntry("B").solid);
    EXPECT_EQ(sim->getSolids()[1], inst.getSolidEntry("_").solid);
    EXPECT_EQ(sim->getSolids()[2], inst.getSolidEntry("a").solid);
    // Ties the entry named B to the record placed at x = 5, so the lookup is shown to return the
    // matching solid and not just some solid.
    EXPECT_FLOAT_EQ(inst.getSolidEntry("B").solid->getPosition().x, 5.0f);
}

TEST(InstantiateTest, SolidTakesStaticFlagDampingShapesAndParams) {
    auto sim = makeQuietSimulator();
    Blueprint bp;
    SolidData d = solidData("crate", 2, true);
    d.linearDamping = 0.3f;
    d.angularDamping = 0.4f;
    // The key mesh appears twice: the later value b must win and the map keeps two keys, as the
    // checks below expect.
    d.params = {{"mesh", "a"}, {"material", "wood"}, {"mesh", "b"}};
    ShapeData sphere;
    sphere.type = SPHERE_SHAPE;
    sphere.radius = 0.5f;
    sphere.offset.translate(0, 1, 0);
    d.shapes.push_back(sphere);
    bp.addSolid(d);
    const BlueprintInstance inst = sim->instantiateBlueprint(bp);
    const SolidEntry entry = inst.getSolidEntry("crate");
    ASSERT_NE(entry.solid, nullptr);
    EXPECT_TRUE(entry.solid->isStatic());
    EXPECT_FLOAT_EQ(entry.solid->getLinearDamping(), 0.3f);
    EXPECT_FLOAT_EQ(entry.solid->getAngularDamping(), 0.4f);
    EXPECT_EQ(entry.getParam("mesh"), "b");
    EXPECT_EQ(entry.getParam("material"), "wood");
    // A missing key reads as an empty string, and a missing solid name gives an entry with a null
    // solid and no params, not an exception.
    EXPECT_EQ(entry.getParam("flammable"), "");
    EXPECT_EQ(entry.params.size(), 2u);
    // The box from solidData plus the sphere added here make the two engine shapes.
    EXPECT_EQ(pelktest::engineShapes(entry.solid).size(), 2u);
    EXPECT_EQ(inst.getSolidEntry("nothing").solid, nullptr);
    EXPECT_TRUE(inst.getSolidEntry("nothing").params.empty());
}

TEST(InstantiateTest, EveryShapeTypeIsAddedAndUnknownOnesAreSkipped) {
    auto sim = makeQuietSimulator();
    Blueprint bp;
    SolidData d;
    d.name = "all";
    d.isStatic = true;
    ShapeData s;
    s.type = BOX_SHAPE;
    s.dimensions = Vec3(1, 2, 3);
    d.shapes.push_back(s);
    s = ShapeData();
    s.type = SPHERE_SHAPE;
    s.radius = 1;
    d.shapes.push_back(s);
    s = ShapeData();
    s.type = CAPSULE_SHAPE;
    s.radius = 1;
    s.length = 2;
    d.shapes.push_back(s);
    s = ShapeData();
    s.type = RAY_SHAPE;
    s.direction = Vec3(0, -1, 0);
    s.length = 3;
    d.shapes.push_back(s);
    s = ShapeData();
    // 9 is outside the named shape types; the expected warning quotes the raw number back.
    s.type = static_cast<ShapeType>(9);
    d.shapes.push_back(s);
    s = ShapeData();
    s.type = PLANE_SHAPE;
    s.b = 2;
    s.d = 1;
    d.shapes.push_back(s);
    bp.addSolid(d);
    BlueprintInstance inst;
    // inst is declared first and assigned inside the lambda, because captured only runs code and
    // returns what it printed.
    const std::string out = pelktest::captured([&] { inst = sim->instantiateBlueprint(bp); });
    EXPECT_EQ(out, std::string("Warning in ") + kWhere +
                       ": Solid all has a shape of unknown type 9; ignoring Shape\n");
    const std::vector<ShapeData> shapes = pelktest::engineShapes(inst.getSolidEntry("all").solid);
    // Six records go in and five shapes come out: the unknown one is dropped and the rest keep
    // their relative order.
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].type, BOX_SHAPE);
    EXPECT_EQ(shapes[1].type, SPHERE_SHAPE);
    EXPECT_EQ(shapes[2].type, CAPSULE_SHAPE);
    EXPECT_EQ(shapes[3].type, RAY_SHAPE);
    EXPECT_EQ(shapes[4].type, PLANE_SHAPE);
    // The engine stores the plane normalised, so b = 2 reads back as 1; the blueprint still holds
    // six records, which is why its plane is at index 5 while the engine's is at index 4.
    EXPECT_FLOAT_EQ(shapes[4].b, 1.0f);
    // The blueprint's own record is not changed by the plane's normalisation.
    EXPECT_FLOAT_EQ(bp.getSolids().at("all").shapes[5].b, 2.0f);
}

// Every JointData setting must reach the engine joint: both solids, spring values, break mode with
// both thresholds, and per-axis limits.
TEST(InstantiateTest, JointsGetTheirSettingsAndAreStoredByName) {
    auto sim = makeQuietSimulator();
    Blueprint bp;
    bp.addSolid(solidData("left", 0));
    bp.addSolid(solidData("right", 2));
    JointData j = hingeData("axle", "left", "right");
    j.anchor = Point3(1, 0, 0);
    j.kd = 0.8f;
    j.ks = 0.1f;
    j.breakMode = ACCUMULATED_MODE;
    j.breakThresh = 50.0f;
    j.accumThresh = 5.0f;
    j.limitsEnabled[0] = true;
    // Each limit is a {low, high} pair; only axis 0 is enabled, and it is read back through
    // getLowLimit(0) and getHighLimit(0).
    j.limits[0] = {-20.0f, 40.0f};
    bp.addJoint(j);
    const BlueprintInstance inst = sim->instantiateBlueprint(bp);
    ASSERT_EQ(inst.joints.size(), 1u);
    // at throws if the name is missing, which is why the size is asserted first.
    Joint* joint = inst.joints.at("axle");
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getSolid1(), inst.getSolidEntry("left").solid);
    EXPECT_EQ(joint->getSolid2(), inst.getSolidEntry("right").solid);
    EXPECT_FLOAT_EQ(joint->getKd(), 0.8f);
    EXPECT_FLOAT_EQ(joint->getKs(), 0.1f);
    EXPECT_EQ(joint->getBreakMode(), ACCUMULATED_MODE);
    EXPECT_FLOAT_EQ(joint->getBreakThresh(), 50.0f);
    EXPECT_FLOAT_EQ(joint->getAccumThresh(), 5.0f);
    EXPECT_FLOAT_EQ(joint->getLowLimit(0), -20.0f);
    EXPECT_FLOAT_EQ(joint->getHighLimit(0), 40.0f);
}

// One row: which axes ask for limits, and which axes the engine joint must end up limited on.
struct LimitsCase {
    const char* name;
    bool enabled[3];
    bool expectLimited[3];
};

class NestedLimitsTest : public testing::TestWithParam<LimitsCase> {};

// An axis keeps its limit only if it and every lower axis are enabled. In MiddleMissing, enabled
// {T, F, T} gives {T, F, F}: axis 2 loses its limit because axis 1 has none.
TEST_P(NestedLimitsTest, AxisLimitsNeedEveryLowerAxisLimited) {
    const LimitsCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Blueprint bp;
    bp.addSolid(solidData("a", 0));
    bp.addSolid(solidData("b", 2));
    JointData j = hingeData("ball", "a", "b");
    j.type = BALL_JOINT;
    j.anchor = Point3(1, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        j.limitsEnabled[axis] = c.enabled[axis];
        // Low limits of -10, -20 and -30 differ per axis, so a read value shows which axis's limit
        // landed; an axis left unlimited reads 0.
        j.limits[axis] = {-10.0f * static_cast<float>(axis + 1), 10.0f};
    }
    bp.addJoint(j);
    const BlueprintInstance inst = sim->instantiateBlueprint(bp);
    Joint* joint = inst.joints.at("ball");
    for (int axis = 0; axis < 3; ++axis) {
        const float expectedLow =
            c.expectLimited[axis] ? -10.0f * static_cast<float>(axis + 1) : 0.0f;
        EXPECT_FLOAT_EQ(joint->getLowLimit(axis), expectedLow) << "axis " << axis;
    }
}

// The lambda turns each row's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Limits, NestedLimitsTest,
    testing::Values(LimitsCase{"All", {true, true, true}, {true, true, true}},
                    LimitsCase{"FirstMissing", {false, true, true}, {false, false, false}},
                    LimitsCase{"MiddleMissing", {true, false, true}, {true, false, false}},
                    LimitsCase{"FirstTwo", {true, true, false}, {true, true, false}}),
    [](const testing::TestParamInfo<LimitsCase>& info) { return info.param.name; });

// One row: the two solid names the bad joint refers to, and the text that must follow "Joint bad "
// in the error line.
struct BadJointCase {
    const char* name;
    const char* solid1;
    const char* solid2;
    const char* message;
};

class BadJointTest : public testing::TestWithParam<BadJointCase> {};

// The bad joint is dropped with one error line while the good one in the same blueprint is still
// built; the final step checks that the simulator still advances afterwards.
TEST_P(BadJointTest, IsSkippedWithOneLineAndTheRestIsBuilt) {
    const BadJointCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Blueprint bp;
    bp.addSolid(solidData("a", 0));
    bp.addSolid(solidData("b", 2));
    bp.addJoint(hingeData("bad", c.solid1, c.solid2));
    bp.addJoint(hingeData("good", "a", "b"));
    BlueprintInstance inst;
    const std::string out = pelktest::captured([&] { inst = sim->instantiateBlueprint(bp); });
    EXPECT_EQ(out, std::string("Error in ") + kWhere + ": Joint bad " + c.message + "\n");
    EXPECT_EQ(inst.joints.count("bad"), 0u);
    EXPECT_EQ(inst.joints.count("good"), 1u);
    EXPECT_EQ(sim->getNumJoints(), 1u);
    sim->advance(0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Joints, BadJointTest,
    testing::Values(BadJointCase{"MissingFirst", "ghost", "b", "refers to a nonexistant Solid"},
                    BadJointCase{"MissingSecond", "a", "", "refers to a nonexistant Solid"},
                    BadJointCase{"SameSolidTwice", "a", "a", "refers to the same Solid twice"}),
    [](const testing::TestParamInfo<BadJointCase>& info) { return info.param.name; });

// Joint solid names are resolved only among the solids of the blueprint being instantiated, so old
// from an earlier instance in the same simulator counts as nonexistent.
TEST(InstantiateTest, JointOnlyFindsSolidsOfThisBlueprint) {
    auto sim = makeQuietSimulator();
    Blueprint first;
    first.addSolid(solidData("old", 0));
    sim->instantiateBlueprint(first);
    Blueprint second;
    second.addSolid(solidData("new", 2));
    second.addJoint(hingeData("link", "old", "new"));
    const std::string out = pelktest::captured([&] { sim->instantiateBlueprint(second); });
    EXPECT_EQ(out,
              std::string("Error in ") + kWhere + ": Joint link refers to a nonexistant Solid\n");
    EXPECT_EQ(sim->getNumJoints(), 0u);
}

// Both solids are static, so the engine's createHingeJoint refuses the joint; its error comes from
// that function and not from kWhere. Only the prefix is matched because the rest of the text is
// not fixed here.
TEST(InstantiateTest, JointTheEngineRefusesIsLeftOutOfTheInstance) {
    auto sim = makeQuietSimulator();
    Blueprint bp;
    bp.addSolid(solidData("ground", 0, true));
    bp.addSolid(solidData("wall", 2, true));
    bp.addJoint(hingeData("weld", "ground", "wall"));
    BlueprintInstance inst;
    const std::string out = pelktest::captured([&] { inst = sim->instantiateBlueprint(bp); });
    EXPECT_NE(out.find("Error in " + pelktest::origin("Simulator::createHingeJoint") + ": "),
              std::string::npos);
    EXPECT_TRUE(inst.joints.empty());
    EXPECT_EQ(sim->getNumJoints(), 0u);
}

// Unknown names in a space get one warning each and are skipped; the named solids still go into
// one new engine space per addSpace call, away from the root space.
TEST(InstantiateTest, SpacesTakeTheirSolidsAndSkipUnknownNames) {
    auto sim = makeQuietSimulator();
    Blueprint bp;
    bp.addSolid(solidData("a", 0));
    bp.addSolid(solidData("b", 2));
    bp.addSolid(solidData("c", 4));
    bp.addSpace({"a", "ghost", "b"});
    bp.addSpace({"c"});
    BlueprintInstance inst;
    const std::string out = pelktest::captured([&] { inst = sim->instantiateBlueprint(bp); });
    EXPECT_EQ(out, std::string("Warning in ") + kWhere +
                       ": Space refers to a nonexistant Solid ghost; ignoring it\n");
    // Two addSpace calls give two spaces; ghost adds none.
    ASSERT_EQ(sim->getNumSpaces(), 2u);
    auto spaceOf = [&](const char* name) {
        return pelktest::engineSpaceOf(inst.getSolidEntry(name).solid);
    };
    EXPECT_EQ(spaceOf("a"), spaceOf("b"));
    EXPECT_NE(spaceOf("a"), spaceOf("c"));
    EXPECT_NE(spaceOf("a"), pelktest::engineRootSpace(*sim));
}

// An empty blueprint creates nothing and fills neither map.
TEST(InstantiateTest, EmptyBlueprintGivesAnEmptyInstance) {
    auto sim = makeQuietSimulator();
    const BlueprintInstance inst = sim->instantiateBlueprint(Blueprint());
    EXPECT_TRUE(inst.solids.empty());
    EXPECT_TRUE(inst.joints.empty());
    EXPECT_EQ(sim->getNumSolids(), 0u);
}

}  // namespace
