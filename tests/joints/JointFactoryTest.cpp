// The simulator's joint factories on every engine: what they refuse (and say
// so), what they mend in the axes and anchor before the engine sees them, and
// the poses they bring up to date before they build.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "JointScene.h"
#include "support/PelkTestSupport.h"

namespace pelk {
namespace {

// Runs each joint factory of the simulator through a six-row table. Each row holds a kind name,
// the origin text its error lines start with, and a lambda that calls the factory with fixed axes.
// Parameterised tests hand every row pairs of solids, then check either the exact printed error or
// the new joint's place in the simulator's joint list. Other tests capture standard output to
// compare warnings word for word. They then read back, through test-support helpers, the axes,
// anchor and pose the engine holds. Several tests end with a few steps to show that whatever was
// built still simulates to finite positions.
const Vec3 kX{1, 0, 0};
const Vec3 kY{0, 1, 0};
const Vec3 kZ{0, 0, 1};
// Shared anchor, halfway along x between a box at the origin and a box at x = 1.5, which is where
// most scenes here put their second solid.
const Point3 kAnchor{0.75f, 0, 0};

// One row per joint kind. `where` comes from pelktest::origin and is the text expected after
// "Error in ". `make` hides each factory's own argument list, so every kind is called with just
// the simulator and two solids.
struct Factory {
    const char* kind;
    std::string where;
    std::function<Joint*(Simulator&, Solid*, Solid*)> make;
};

// A function-local static, so the rows and their origin strings are built on the first call and
// shared by every later test. The slider and fixed rows take no anchor.
const std::vector<Factory>& factories() {
    static const std::vector<Factory> all = {
        {"hinge", pelktest::origin("Simulator::createHingeJoint"),
         [](Simulator& s, Solid* a, Solid* b) { return s.createHingeJoint(a, b, kAnchor, kZ); }},
        {"universal", pelktest::origin("Simulator::createUniversalJoint"),
         [](Simulator& s, Solid* a, Solid* b) {
             return s.createUniversalJoint(a, b, kAnchor, kZ, kY);
         }},
        {"ball", pelktest::origin("Simulator::createBallJoint"),
         [](Simulator& s, Solid* a, Solid* b) {
             return s.createBallJoint(a, b, kAnchor, kX, kY, kZ);
         }},
        {"slider", pelktest::origin("Simulator::createSliderJoint"),
         [](Simulator& s, Solid* a, Solid* b) { return s.createSliderJoint(a, b, kX); }},
        {"hinge2", pelktest::origin("Simulator::createHinge2Joint"),
         [](Simulator& s, Solid* a, Solid* b) {
             return s.createHinge2Joint(a, b, kAnchor, kY, kX);
         }},
        {"fixed", pelktest::origin("Simulator::createFixedJoint"),
         [](Simulator& s, Solid* a, Solid* b) { return s.createFixedJoint(a, b); }},
    };
    return all;
}

// A pair of solids a factory is handed: null, static or dynamic, or one
// solid twice. The expected text is empty when every kind accepts the pair.
enum class Pick { NONE, STATIC_A, STATIC_B, DYNAMIC_A, DYNAMIC_B };

// For the hinge-2 a non-null hinge2Problem wins. A null one falls back to problem, which is how
// BothStatic, the same-solid cases and the missing cases also reach the hinge-2.
struct PairCase {
    const char* name;
    Pick first;
    Pick second;
    const char* problem;        // for every kind, or null
    const char* hinge2Problem;  // for the hinge-2, or null
};

class FactoryPairs : public JointScene, public ::testing::WithParamInterface<PairCase> {
protected:
    // Maps a Pick to one of the four boxes. NONE, and any value not listed, gives null, which is
    // how the missing-solid cases are made.
    Solid* pick(Pick p) {
        switch (p) {
            case Pick::STATIC_A:
                return staticA;
            case Pick::STATIC_B:
                return staticB;
            case Pick::DYNAMIC_A:
                return dynamicA;
            case Pick::DYNAMIC_B:
                return dynamicB;
            default:
                return nullptr;
        }
    }
    // gtest builds a fresh fixture for each test, so these boxes are new each time. The pair
    // created with true sits 3 apart in y, and each other box is 1.5 to the right of one of them,
    // matching kAnchor.
    Solid* staticA = box(0, 0, 0, true);
    Solid* staticB = box(0, 3, 0, true);
    Solid* dynamicA = box(1.5f, 0, 0);
    Solid* dynamicB = box(1.5f, 3, 0);
};

TEST_P(FactoryPairs, RefuseWhatCannotBeBuiltAndSayWhy) {
    const PairCase& c = GetParam();
    for (const Factory& factory : factories()) {
        SCOPED_TRACE(factory.kind);
        // Counted per row because the loop builds up to six joints in one simulator. A success
        // must add exactly one joint and a refusal none.
        const size_t before = sim->getNumJoints();
        // Example: for FirstStatic the hinge row gets problem, which is null, and must build. The
        // hinge2 row gets "A hinge-2 joint needs two dynamic solids" and must refuse.
        const char* problem =
            std::string(factory.kind) == "hinge2" && c.hinge2Problem ? c.hinge2Problem : c.problem;
        // Capture brackets only the factory call, so anything it prints is compared in full, and a
        // success demands an empty string.
        testing::internal::CaptureStdout();
        Joint* joint = factory.make(*sim, pick(c.first), pick(c.second));
        const std::string output = testing::internal::GetCapturedStdout();
        if (problem == nullptr) {
            EXPECT_EQ(output, "");
            ASSERT_NE(joint, nullptr);
            EXPECT_EQ(sim->getNumJoints(), before + 1);
            // A new joint goes to the end of the simulator's list and keeps its two solids in the
            // order they were passed.
            EXPECT_EQ(sim->getJoints().back(), joint);
            EXPECT_EQ(joint->getSolid1(), pick(c.first));
            EXPECT_EQ(joint->getSolid2(), pick(c.second));
        } else {
            // The whole refusal line is fixed: "Error in ", the origin, ": ", the problem, then ";
            // no joint created" and a newline.
            EXPECT_EQ(output,
                      "Error in " + factory.where + ": " + problem + "; no joint created\n");
            EXPECT_EQ(joint, nullptr);
            EXPECT_EQ(sim->getNumJoints(), before);
        }
    }
    steps(5);  // whatever was built steps without tripping the engine
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FactoryPairs,
    ::testing::Values(PairCase{"BothDynamic", Pick::DYNAMIC_A, Pick::DYNAMIC_B, nullptr, nullptr},
                      PairCase{"FirstStatic", Pick::STATIC_A, Pick::DYNAMIC_A, nullptr,
                               "A hinge-2 joint needs two dynamic solids"},
                      PairCase{"SecondStatic", Pick::DYNAMIC_A, Pick::STATIC_A, nullptr,
                               "A hinge-2 joint needs two dynamic solids"},
                      PairCase{"BothStatic", Pick::STATIC_A, Pick::STATIC_B,
                               "A joint between two static solids constrains nothing", nullptr},
                      PairCase{"SameDynamicTwice", Pick::DYNAMIC_A, Pick::DYNAMIC_A,
                               "A joint cannot join a solid to itself", nullptr},
                      PairCase{"SameStaticTwice", Pick::STATIC_A, Pick::STATIC_A,
                               "A joint cannot join a solid to itself", nullptr},
                      PairCase{"FirstMissing", Pick::NONE, Pick::DYNAMIC_A,
                               "A joint needs two solids", nullptr},
                      PairCase{"SecondMissing", Pick::DYNAMIC_A, Pick::NONE,
                               "A joint needs two solids", nullptr}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// The factories get null solids here, yet the expected error names the released resources, not the
// missing solids, so that check has to come first. The joint count stays zero.
TEST_F(JointScene, FactoriesRefuseOnceTheSimulatorIsReleased) {
    box(0, 0, 0);
    sim->releaseResources();  // the solids are gone with it
    for (const Factory& factory : factories()) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(factory.make(*sim, nullptr, nullptr), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error in " + factory.where +
                      ": The simulator's resources are released; no joint created\n");
    }
    EXPECT_EQ(sim->getNumJoints(), 0u);
}

// A hinge and a slider each given a zero axis print the same warning from the base Joint
// constructor. The engine then holds axis 0 as x, and stepping keeps the second box finite.
TEST_F(JointScene, ZeroAxisReachesTheEngineAsX) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    testing::internal::CaptureStdout();
    Joint* hinge = sim->createHingeJoint(s1, s2, kAnchor, Vec3{0, 0, 0});
    Joint* slider = sim->createSliderJoint(s1, s2, Vec3{0, 0, 0});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in pelk::Joint::Joint: Axis 0 has zero length; using (1, 0, 0)\n"
              "Warning in pelk::Joint::Joint: Axis 0 has zero length; using (1, 0, 0)\n");
    EXPECT_FLOAT_EQ(pelktest::engineAxis(hinge, 0).x, 1);
    EXPECT_FLOAT_EQ(pelktest::engineAxis(slider, 0).x, 1);
    steps(5);
    EXPECT_TRUE(std::isfinite(s2->getPosition().x));
}

// A factory call whose axes lie on one line, and the exact warning that call must print.
struct ParallelCase {
    const char* name;
    std::function<Joint*(Simulator&, Solid*, Solid*)> make;
    const char* output;
};

class FactoryParallelAxes : public JointScene,
                            public ::testing::WithParamInterface<ParallelCase> {};

TEST_P(FactoryParallelAxes, AreSeparatedBeforeTheEngineSeesThem) {
    const ParallelCase& c = GetParam();
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    testing::internal::CaptureStdout();
    Joint* joint = c.make(*sim, s1, s2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    ASSERT_NE(joint, nullptr);
    // The axis fixed to solid 2, as the engine holds it.
    const pelktest::EngineVec second = pelktest::engineAxis(joint, 1);
    EXPECT_NEAR(second.z, 0.0, 1e-6);  // at right angles to axis 0, (0, 0, 1)
    EXPECT_NEAR(second.x * second.x + second.y * second.y, 1.0, 1e-6);
    // A skewed torque and ten steps check that the joint with its replaced axis still steps to
    // finite positions.
    s2->pushWorldTorque(Vec3{1, 2, 3}, 0.05f);
    steps(10);
    EXPECT_TRUE(std::isfinite(s2->getPosition().x));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FactoryParallelAxes,
    ::testing::Values(
        ParallelCase{"Universal",
                     [](Simulator& s, Solid* a, Solid* b) {
                         // Axis 1 (0, 0, 3) is parallel to z and not unit length, so parallelism
                         // is judged by direction alone.
                         return s.createUniversalJoint(a, b, kAnchor, kZ, Vec3{0, 0, 3});
                     },
                     "Warning in pelk::UniversalJoint::UniversalJoint: Axes 0 and 1 are "
                     "parallel; using (1, 0, 0) for axis 1\n"},
        ParallelCase{"Hinge2",
                     [](Simulator& s, Solid* a, Solid* b) {
                         // (0, 0, -1) points the opposite way from axis 0; anti-parallel counts as
                         // parallel too.
                         return s.createHinge2Joint(a, b, kAnchor, kZ, Vec3{0, 0, -1});
                     },
                     "Warning in pelk::Hinge2Joint::Hinge2Joint: Axes 0 and 1 are parallel; "
                     "using (1, 0, 0) for axis 1\n"},
        ParallelCase{"Ball",
                     [](Simulator& s, Solid* a, Solid* b) {
                         // Axes 0 and 2 are both z while the middle axis is y, so only axis 2 is
                         // replaced.
                         return s.createBallJoint(a, b, kAnchor, kZ, kY, kZ);
                     },
                     "Warning in pelk::BallJoint::BallJoint: Axes 0 and 2 are parallel; using "
                     "(1, 0, 0) for axis 2\n"}),
    [](const ::testing::TestParamInfo<ParallelCase>& info) { return info.param.name; });

TEST_F(JointScene, AnchorThatIsNotFiniteIsPlacedBetweenTheSolids) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 1, 0);
    testing::internal::CaptureStdout();
    // The warning names the HingeJoint constructor, spelled through pelktest::constructor rather
    // than written here.
    Joint* hinge = sim->createHingeJoint(s1, s2, Point3{nan, 0, 0}, kZ);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in " + pelktest::constructor("HingeJoint") +
                  ": Anchor is not finite; using the point midway between the solids\n");
    const pelktest::EngineVec anchor = pelktest::engineAnchors(hinge).first;
    // Midpoint of the two box centres: (0 + 1.5) / 2 = 0.75 in x, (0 + 1) / 2 = 0.5 in y, 0 in z.
    EXPECT_FLOAT_EQ(anchor.x, 0.75f);
    EXPECT_FLOAT_EQ(anchor.y, 0.5f);
    EXPECT_FLOAT_EQ(anchor.z, 0.0f);
}

TEST_F(JointScene, PendingPosesReachTheEngineBeforeTheJointIsBuilt) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    // One step first so the assertions below find s1 unflagged, and s2 flagged only by the
    // setTransform that follows.
    steps(1);
    Matrix44 moved;
    moved.translate(4, 0, 0);
    s2->setTransform(moved);
    ASSERT_TRUE(s2->getTransform().modified);
    ASSERT_FALSE(s1->getTransform().modified);

    Joint* hinge = sim->createHingeJoint(s1, s2, Point3{2, 0, 0}, kZ);
    // The engine already holds x = 4 right after creation, so the factory pushed the pending pose
    // during its own call, before building.
    EXPECT_FLOAT_EQ(pelktest::enginePosition(s2).x, 4);
    EXPECT_TRUE(s2->getTransform().modified);  // advance still pushes it
    // Both bodies see the anchor at the same world point.
    const auto anchors = pelktest::engineAnchors(hinge);
    EXPECT_FLOAT_EQ(anchors.first.x, 2);
    EXPECT_FLOAT_EQ(anchors.second.x, 2);
    steps(10);
    EXPECT_NEAR(s2->getPosition().x, 4, 1e-3);
}

// Each iteration builds its own two boxes, so the six joints share one simulator without sharing
// solids.
TEST_F(JointScene, NewJointsStartWithTheirDefaults) {
    for (const Factory& factory : factories()) {
        SCOPED_TRACE(factory.kind);
        Joint* joint = factory.make(*sim, box(0, 0, 0), box(1.5f, 0, 0));
        ASSERT_NE(joint, nullptr);
        EXPECT_FLOAT_EQ(joint->getKd(), 0.5f);
        EXPECT_FLOAT_EQ(joint->getKs(), 0.5f);
        EXPECT_EQ(joint->getBreakMode(), UNBREAKABLE_MODE);
        EXPECT_FALSE(joint->isBroken());
        EXPECT_EQ(joint->getLowLimit(0), 0.0f);
        EXPECT_EQ(joint->getHighLimit(0), 0.0f);
        EXPECT_EQ(joint->getAngle(0), 0.0f);
        EXPECT_EQ(joint->getSlideDistance(0), 0.0f);
    }
}

// wakeSolids clears the sleep flag of both boxes here. In the second scene the first partner is
// created with true and the other box is still woken.
TEST_F(JointScene, WakeSolidsWakesBothSolidsOfTheJoint) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    Joint* joint = sim->createHingeJoint(s1, s2, kAnchor, kZ);
    s1->setAsleep(true);
    s2->setAsleep(true);
    joint->wakeSolids();
    EXPECT_FALSE(s1->isAsleep());
    EXPECT_FALSE(s2->isAsleep());

    Solid* ground = box(0, 3, 0, true);
    Solid* hanging = box(1.5f, 3, 0);
    Joint* onGround = sim->createHingeJoint(ground, hanging, Point3{1.5f, 3, 0}, kZ);
    hanging->setAsleep(true);
    onGround->wakeSolids();  // the static solid has nothing to wake
    EXPECT_FALSE(hanging->isAsleep());
}

}  // namespace
}  // namespace pelk
