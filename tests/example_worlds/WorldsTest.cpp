// The example worlds of data/physics/examples on the real engine: each loads
// and builds without a message, runs a minute of simulated time with every
// pose finite, gives the player's start, shows every solid with a shipped mesh
// of its shape's size, and does what it is there to show.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/Solid.h"
#include "support/PelkTestSupport.h"
#include "support/WorldRun.h"

namespace {

using pelk::Blueprint;
using pelk::Point3;
using pelk::Solid;

// Names one example world and is the parameter of the suite that every world passes.
struct WorldFile {
    const char* blueprint;  // also the file's name, with .xml
};

// Prints the blueprint name in gtest output and test names.
void PrintTo(const WorldFile& world, std::ostream* out) {
    *out << world.blueprint;
}

// Example worlds live in the source tree under data/physics/examples, one file per blueprint,
// named <blueprint>.xml.
std::string worldPath(const std::string& blueprint) {
    return std::string(VOSTREL_SOURCE_DIR) + "/data/physics/examples/" + blueprint + ".xml";
}

// Loads each world file once per process (the blueprint manager keeps what it
// has loaded) and remembers what loading printed.
const std::string& loadOutput(const std::string& blueprint) {
    // The cache is keyed by blueprint name. A later call returns the stored output without loading
    // again. References into a std::map stay valid after later emplaces, so callers may keep the
    // returned reference.
    static std::map<std::string, std::string> printed;
    const auto found = printed.find(blueprint);
    if (found != printed.end()) {
        return found->second;
    }
    const std::string output = worldtest::captured(
        [&] { pelk::BlueprintManager::getInstance().loadFile(worldPath(blueprint)); });
    return printed.emplace(blueprint, output).first->second;
}

// Makes sure the file is loaded, then fetches a copy of the blueprint. Any output from
// getBlueprint fails the current test.
Blueprint blueprintOf(const std::string& name) {
    loadOutput(name);
    Blueprint bp;
    const std::string printed =
        worldtest::captured([&] { bp = pelk::BlueprintManager::getInstance().getBlueprint(name); });
    EXPECT_EQ(printed, "");
    return bp;
}

// A world built as the programs build theirs.
class LiveWorld {
public:
    // The simulator comes from the same factory the programs use. Whatever instantiation prints is
    // kept for the tests to check.
    explicit LiveWorld(const Blueprint& bp) : sim_(worldtest::programSimulator()) {
        messages_ = worldtest::captured([&] { instance_ = sim_->instantiateBlueprint(bp); });
    }
    explicit LiveWorld(const std::string& name) : LiveWorld(blueprintOf(name)) {}

    const std::string& messages() const { return messages_; }
    pelk::Simulator& sim() { return *sim_; }
    // When the instance has no solid of this name, it records a test failure that names the solid,
    // then returns what it found.
    Solid* solid(const std::string& name) const {
        Solid* s = instance_.getSolidEntry(name).solid;
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    Point3 at(const std::string& name) const { return solid(name)->getPosition(); }
    // The run length is turned into a whole number of fixed steps by stepsFor.
    void run(float seconds) { worldtest::runSteps(*sim_, worldtest::stepsFor(seconds)); }
    void step() { worldtest::runSteps(*sim_, 1); }

private:
    std::unique_ptr<pelk::Simulator> sim_;
    pelk::BlueprintInstance instance_;
    std::string messages_;
};

// Distance in the x-z plane, ignoring height. For example, (3, 9, 4) and (0, 0, 0) are 5 apart.
float horizontalDistance(const Point3& a, const Point3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// ------------------------------------------------------------ every world

class ExampleWorld : public testing::TestWithParam<WorldFile> {};

TEST_P(ExampleWorld, LoadsAndBuildsWithoutAMessage) {
    EXPECT_EQ(loadOutput(GetParam().blueprint), "");
    LiveWorld world(GetParam().blueprint);
    EXPECT_EQ(world.messages(), "");
    // A built world must hold more than five solids.
    EXPECT_GT(world.sim().getNumSolids(), 5u);
}

TEST_P(ExampleWorld, RunsAMinuteWithEveryPoseFiniteAndNothingBelowTheGround) {
    LiveWorld world(GetParam().blueprint);
    // Checks after each simulated second, so a failure says when a pose first went non-finite.
    // ASSERT stops there instead of stepping on with bad poses.
    for (int second = 1; second <= 60; ++second) {
        world.run(1.0f);
        ASSERT_EQ(worldtest::nonFinitePoses(world.sim()), 0) << "after " << second << " s";
    }
    // After the minute, no solid may rest more than half a metre below y = 0.
    for (const Solid* solid : world.sim().getSolids()) {
        EXPECT_GT(solid->getPosition().y, -0.5f);
    }
}

TEST_P(ExampleWorld, GivesThePlayersStartAsAStaticSolidWithoutShapes) {
    const Blueprint bp = blueprintOf(GetParam().blueprint);
    const auto start = bp.getSolids().find("playerStart");
    ASSERT_NE(start, bp.getSolids().end());
    EXPECT_TRUE(start->second.isStatic);
    EXPECT_TRUE(start->second.shapes.empty());
    // Entries 12 to 14 hold the translation, so entry 13 is the start's height, which must not be
    // below zero.
    EXPECT_GE(start->second.transform[13], 0.0f);
    // Turned about y only, so that its -z axis is a direction on the ground.
    const pelk::Matrix44& turn = start->second.transform;
    // Entries 4 to 6 are the image of the y axis, which must stay (0, 1, 0) for a turn about y
    // alone.
    EXPECT_NEAR(turn[4], 0.0f, 1e-5f);
    EXPECT_NEAR(turn[5], 1.0f, 1e-5f);
    EXPECT_NEAR(turn[6], 0.0f, 1e-5f);
    // No joint may attach to the start marker.
    for (const auto& [name, joint] : bp.getJoints()) {
        EXPECT_NE(joint.solid1Name, "playerStart") << name;
        EXPECT_NE(joint.solid2Name, "playerStart") << name;
    }
}

// The shape each shipped mesh is modelled on (tools/media/meshes.py).
struct MeshShape {
    pelk::ShapeType type;
    // One table row per mesh. For a sphere only a is used. For a capsule a is the radius and b the
    // length. For the plane, (0, 1, 0) is stored, but sizeMismatch does not read it.
    float a, b, c;  // box sides; sphere radius; capsule radius and length
};

// Built once on first use and shared by every world's test.
const std::map<std::string, MeshShape>& meshShapes() {
    static const std::map<std::string, MeshShape> shapes = {
        {"crate.mesh", {pelk::BOX_SHAPE, 1, 1, 1}},
        {"bigcrate.mesh", {pelk::BOX_SHAPE, 2, 2, 2}},
        {"plank.mesh", {pelk::BOX_SHAPE, 4, 0.2f, 0.8f}},
        {"post.mesh", {pelk::BOX_SHAPE, 0.3f, 3, 0.3f}},
        {"slab.mesh", {pelk::BOX_SHAPE, 3, 0.3f, 2}},
        {"wall.mesh", {pelk::BOX_SHAPE, 8, 3, 0.5f}},
        {"door.mesh", {pelk::BOX_SHAPE, 1.2f, 2.4f, 0.1f}},
        {"ball.mesh", {pelk::SPHERE_SHAPE, 0.5f, 0, 0}},
        {"wheel.mesh", {pelk::SPHERE_SHAPE, 0.4f, 0, 0}},
        {"log.mesh", {pelk::CAPSULE_SHAPE, 0.3f, 2.4f, 0}},
        {"link.mesh", {pelk::CAPSULE_SHAPE, 0.1f, 0.6f, 0}},
        {"ground.mesh", {pelk::PLANE_SHAPE, 0, 1, 0}},
    };
    return shapes;
}

// Collects the second word of every line whose first word is "material". If the file cannot be
// opened, the set is empty, which the calling test asserts against.
std::set<std::string> shippedMaterials() {
    std::set<std::string> names;
    std::ifstream in(std::string(VOSTREL_SOURCE_DIR) + "/data/media/materials/Vostrel.material");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        std::string name;
        if (words >> word >> name && word == "material") {
            names.insert(name);
        }
    }
    return names;
}

// True only when all 16 entries equal those of a default-constructed Matrix44, compared exactly.
bool isIdentity(const pelk::Matrix44& m) {
    const pelk::Matrix44 identity;
    for (int i = 0; i < 16; ++i) {
        if (m[i] != identity[i]) {
            return false;
        }
    }
    return true;
}

// Returns an empty string on a match, or else a short reason. A type mismatch is reported first,
// with the type's number. Sizes match within 1e-4.
std::string sizeMismatch(const pelk::ShapeData& shape, const MeshShape& want) {
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
    if (shape.type != want.type) {
        return "shape type " + std::to_string(shape.type);
    }
    bool same = true;
    switch (shape.type) {
        case pelk::BOX_SHAPE:
            same = near(shape.dimensions.x, want.a) && near(shape.dimensions.y, want.b) &&
                   near(shape.dimensions.z, want.c);
            break;
        case pelk::SPHERE_SHAPE:
            same = near(shape.radius, want.a);
            break;
        case pelk::CAPSULE_SHAPE:
            same = near(shape.radius, want.a) && near(shape.length, want.b);
            break;
        // A plane must have coefficients 0, 1, 0, 0, whatever the table row says.
        case pelk::PLANE_SHAPE:
            same = near(shape.a, 0) && near(shape.b, 1) && near(shape.c, 0) && near(shape.d, 0);
            break;
        // Any other shape type counts as a mismatch.
        default:
            same = false;
    }
    return same ? "" : "sizes";
}

TEST_P(ExampleWorld, ShowsEverySolidWithAShippedMeshOfItsShapesSize) {
    const Blueprint bp = blueprintOf(GetParam().blueprint);
    const std::set<std::string> materials = shippedMaterials();
    ASSERT_FALSE(materials.empty());
    for (const auto& [name, solid] : bp.getSolids()) {
        // The player start has no shapes and is checked by its own test.
        if (name == "playerStart") {
            continue;
        }
        // Copied into a map so that a missing parameter reads as an empty string. No table key is
        // empty, so a solid with no mesh fails the lookup below.
        std::map<std::string, std::string> params(solid.params.begin(), solid.params.end());
        const std::string mesh = params["mesh"];
        const auto shape = meshShapes().find(mesh);
        ASSERT_NE(shape, meshShapes().end()) << name << " shows '" << mesh << "'";
        std::ifstream meshFile(std::string(VOSTREL_SOURCE_DIR) + "/data/media/meshes/" + mesh);
        EXPECT_TRUE(meshFile.good()) << mesh;
        EXPECT_EQ(materials.count(params["material"]), 1u) << name << ": " << params["material"];
        // Each shown solid must have exactly one shape, placed at the solid's origin, so that the
        // mesh drawn there matches it.
        ASSERT_EQ(solid.shapes.size(), 1u) << name;
        EXPECT_TRUE(isIdentity(solid.shapes[0].offset)) << name;
        EXPECT_EQ(sizeMismatch(solid.shapes[0], shape->second), "") << name << " shows " << mesh;
    }
}

// Six worlds. The name generator turns each blueprint name into the test's name, such as
// Examples/ExampleWorld.LoadsAndBuildsWithoutAMessage/bridge.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleWorld,
                         testing::Values(WorldFile{"dominoes"}, WorldFile{"cradle"},
                                         WorldFile{"bridge"}, WorldFile{"car"}, WorldFile{"chain"},
                                         WorldFile{"demolition"}),
                         [](const testing::TestParamInfo<WorldFile>& info) {
                             return info.param.blueprint;
                         });

// ------------------------------------------------------- what each one shows

TEST(Dominoes, FallOneAfterAnotherAlongTheRun) {
    LiveWorld world("dominoes");
    // Domino names come from the blueprint's solids map, whose keys iterate in sorted order.
    std::vector<std::string> dominoes;
    const Blueprint bp = blueprintOf("dominoes");
    for (const auto& [name, solid] : bp.getSolids()) {
        if (name.rfind("domino", 0) == 0) {
            dominoes.push_back(name);  // in name order, which is the order along the run
        }
    }
    ASSERT_GE(dominoes.size(), 15u);
    std::map<std::string, float> fellAt;
    // Steps one at a time for 20 s. Each domino's fall time is taken at the first step where its
    // up axis has a y below 0.5, as step × kStep seconds.
    for (int step = 1; step <= worldtest::stepsFor(20.0f); ++step) {
        world.step();
        for (const std::string& name : dominoes) {
            if (fellAt.count(name) == 0 && worldtest::upAxis(world.solid(name)).y < 0.5f) {
                fellAt[name] = static_cast<float>(step) * worldtest::kStep;
            }
        }
    }
    // Every domino must have fallen, each strictly later than the one before it.
    for (size_t i = 0; i < dominoes.size(); ++i) {
        ASSERT_EQ(fellAt.count(dominoes[i]), 1u) << dominoes[i] << " still stands";
        if (i > 0) {
            EXPECT_GT(fellAt[dominoes[i]], fellAt[dominoes[i - 1]]) << dominoes[i];
        }
    }
}

TEST(Cradle, KnockRunsThroughTheRowToTheLastBall) {
    // Skipped on Bullet for the reason given.
    if (pelktest::onBullet()) {
        GTEST_SKIP() << "Bullet's sequential impulses share the knock out along the row of "
                        "touching balls instead of passing it through to the last one; the "
                        "cradle runs its minute there with every pose finite (above)";
    }
    LiveWorld world("cradle");
    std::map<std::string, Point3> rest;
    std::map<std::string, float> moved;
    // Records ball1 to ball5 where they rest. moved keeps each ball's greatest distance from that
    // rest point seen during the run.
    for (int i = 1; i <= 5; ++i) {
        const std::string ball = "ball" + std::to_string(i);
        rest[ball] = world.at(ball);
        moved[ball] = 0.0f;
    }
    // The raised ball hits the row after about half a second; the last ball
    // is out at the top of its swing about half a second later.
    for (int step = 0; step < worldtest::stepsFor(1.2f); ++step) {
        world.step();
        for (auto& [ball, most] : moved) {
            most = std::fmax(most, worldtest::distance(world.at(ball), rest[ball]));
        }
    }
    // The last ball must swing out more than 0.5 while each middle ball stays within 0.15 of its
    // rest point.
    EXPECT_GT(moved["ball5"], 0.5f);
    for (const char* middle : {"ball2", "ball3", "ball4"}) {
        EXPECT_LT(moved[middle], 0.15f) << middle;
    }
}

TEST(Bridge, HoldsItsOwnWeightForAMinute) {
    // Rebuilds the bridge under its own name but without the solid named crate, keeping every
    // joint. The 11 joints must hold for 60 s, and plank05 may sag no more than 0.3.
    const Blueprint full = blueprintOf("bridge");
    Blueprint withoutCrate;
    withoutCrate.setName("bridge");
    for (const auto& [name, solid] : full.getSolids()) {
        if (name != "crate") {
            withoutCrate.addSolid(solid);
        }
    }
    for (const auto& [name, joint] : full.getJoints()) {
        withoutCrate.addJoint(joint);
    }
    LiveWorld world(withoutCrate);
    ASSERT_EQ(world.messages(), "");
    const size_t joints = world.sim().getNumJoints();
    ASSERT_EQ(joints, 11u);
    const Point3 middle = world.at("plank05");
    world.run(60.0f);
    EXPECT_EQ(world.sim().getNumJoints(), joints);
    EXPECT_NEAR(world.at("plank05").y, middle.y, 0.3f);
}

// Within 4 s the falling crate must break more than two joints and end below 1.5.
TEST(Bridge, BreaksUnderTheFallingCrate) {
    LiveWorld world("bridge");
    const size_t joints = world.sim().getNumJoints();
    world.run(4.0f);
    EXPECT_LT(world.sim().getNumJoints(), joints - 2);
    // Through the deck, 2 m up, to the ground or the planks lying on it.
    EXPECT_LT(world.at("crate").y, 1.5f);
}

TEST(Car, RollsDownTheRampOnItsWheels) {
    LiveWorld world("car");
    const Point3 start = world.at("carBody");
    world.run(6.0f);
    const Point3 body = world.at("carBody");
    // After 6 s the body must be more than 1.5 lower and more than 7 further along −x, with all 4
    // joints still in place.
    EXPECT_LT(body.y, start.y - 1.5f);
    EXPECT_LT(body.x, start.x - 7.0f);
    EXPECT_EQ(world.sim().getNumJoints(), 4u);
    // On Bullet, only the checks above apply.
    if (pelktest::onBullet()) {
        GTEST_SKIP() << "on Bullet the car rolls down the ramp as here but is into the pile "
                        "of crates by 6 s, one axle up on a crate (tilted 25 degrees)";
    }
    // The body must stay upright. Each wheel must stay within 1.8 of the body, with its centre
    // about 0.4 up, the radius of wheel.mesh.
    EXPECT_GT(worldtest::upAxis(world.solid("carBody")).y, 0.95f);
    for (int i = 1; i <= 4; ++i) {
        const std::string wheel = "wheel" + std::to_string(i);
        EXPECT_LT(worldtest::distance(world.at(wheel), body), 1.8f) << wheel;
        EXPECT_NEAR(world.at(wheel).y, 0.4f, 0.1f) << wheel << " on the ground";
    }
}

TEST(Car, RunsIntoThePileOfCrates) {
    LiveWorld world("car");
    std::map<std::string, Point3> start;
    // Records crate1 to crate6. The test passes if any one of them moves more than 0.5 within 20
    // s.
    for (int i = 1; i <= 6; ++i) {
        start["crate" + std::to_string(i)] = world.at("crate" + std::to_string(i));
    }
    world.run(20.0f);
    float moved = 0.0f;
    for (const auto& [crate, at] : start) {
        moved = std::fmax(moved, worldtest::distance(world.at(crate), at));
    }
    EXPECT_GT(moved, 0.5f);
}

TEST(Chain, SwingsAndComesToHangStraightDown) {
    LiveWorld world("chain");
    // The chain's top is the hook. Five links of 0.8 plus 0.5 make a length of 4.5, so at rest the
    // ball hangs at about 5.85 − 4.5 = 1.35.
    const Point3 hook(0, 5.85f, 0);
    const float length = 5 * 0.8f + 0.5f;
    float furthest = 0.0f;
    // Tracks the ball's greatest horizontal distance from the hook, which must exceed 3 to show
    // that the chain swung before it settled.
    for (int step = 0; step < worldtest::stepsFor(40.0f); ++step) {
        world.step();
        furthest = std::fmax(furthest, horizontalDistance(world.at("ball"), hook));
    }
    const Point3 ball = world.at("ball");
    EXPECT_LT(horizontalDistance(ball, hook), 0.3f);
    EXPECT_NEAR(ball.y, hook.y - length, 0.15f);
    EXPECT_GT(furthest, 3.0f);
    // All 6 joints must hold, and neighbouring links must stay 0.8 apart, within 0.05.
    EXPECT_EQ(world.sim().getNumJoints(), 6u);
    const char* const parts[] = {"link1", "link2", "link3", "link4", "link5"};
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR(worldtest::distance(world.at(parts[i - 1]), world.at(parts[i])), 0.8f, 0.05f)
            << parts[i];
    }
}

TEST(Demolition, WreckingBallScattersTheTower) {
    LiveWorld world("demolition");
    std::map<std::string, Point3> start;
    const Blueprint bp = blueprintOf("demolition");
    for (const auto& [name, solid] : bp.getSolids()) {
        // Bricks are found by the name prefix "brick". Exactly 24 are expected.
        if (name.rfind("brick", 0) == 0) {
            start[name] = world.at(name);
        }
    }
    ASSERT_EQ(start.size(), 24u);
    world.run(10.0f);
    int scattered = 0;
    float highest = 0.0f;
    // A brick counts as scattered if it ends more than 1 m from its start. At least 16 of the 24
    // must scatter, none may end above 3.5, and 8 joints must remain.
    for (const auto& [brick, at] : start) {
        const Point3 now = world.at(brick);
        scattered += worldtest::distance(now, at) > 1.0f ? 1 : 0;
        highest = std::fmax(highest, now.y);
    }
    EXPECT_GE(scattered, 16);
    EXPECT_LT(highest, 3.5f);
    EXPECT_EQ(world.sim().getNumJoints(), 8u);
}

}  // namespace
