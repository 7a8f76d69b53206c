// Physical scenes on the real engines: each joint kind constrains as its kind
// should, limits hold, drives turn, breakable joints break under load and
// tell their listener once, and jointed solids never collide.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "JointScene.h"
#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

namespace pelk {
namespace {

// Builds small scenes of boxes, joins them with each kind, and pushes forces, torques or drives
// for a number of steps. It then compares the solids' poses and the joint's reported angles,
// speeds and slides with what that kind allows. JointMotion adds shake, which pushes the same
// world force and torque again before every single step. The parameterised suites vary which
// partner is created with the static flag, whether limits are set, or the kind itself, through the
// allKinds table. The EveryKind suite hangs a recording listener on the joint, so tests can count
// onJointBreak calls and see in which step the joint leaves the simulator.
const Vec3 kX{1, 0, 0};
const Vec3 kY{0, 1, 0};
const Vec3 kZ{0, 0, 1};

// Plain Euclidean distance, used to check that anchors and spacings survive the shaking.
float distance3(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Static solids and the solids jointed to them still collide, so every scene
// keeps the moving parts clear of static ones.
class JointMotion : public JointScene {
protected:
    // Pushes the same world force and torque on a solid for `count` steps.
    void shake(Solid* solid, const Vec3& force, const Vec3& torque, int count) {
        // The force and torque are pushed anew before each single step, always with -1 as the
        // second argument.
        for (int i = 0; i < count; ++i) {
            solid->pushWorldForce(force, -1);
            solid->pushWorldTorque(torque, -1);
            steps(1);
        }
    }
};

class HingeMotion : public JointMotion, public ::testing::WithParamInterface<bool> {};

// With true, solid 1 gets the static flag. The anchor is s2's own centre, so the two centres must
// stay 1.5 apart while s2 turns about z.
TEST_P(HingeMotion, TurnsOnlyAboutItsAxisAndKeepsTheAnchor) {
    const bool firstStatic = GetParam();
    Solid* s1 = box(0, 0, 0, firstStatic);
    Solid* s2 = box(1.5f, 0, 0);
    Joint* hinge = sim->createHingeJoint(s1, s2, Point3{1.5f, 0, 0}, kZ);
    ASSERT_NE(hinge, nullptr);
    shake(s2, Vec3{1, 2, 3}, Vec3{3, 4, 5}, 60);

    EXPECT_GT(dot(localAxis(s1, 2), localAxis(s2, 2)), 0.999f);
    EXPECT_NEAR(distance3(s1->getPosition(), s2->getPosition()), 1.5f, 0.01f);
    // The angle the joint reports is the turn between the two solids.
    const float turned = std::acos(std::fmin(1.0f, dot(localAxis(s1, 0), localAxis(s2, 0))));
    // Requiring more than 0.1 rad keeps the angle check below from passing on a hinge that never
    // moved.
    EXPECT_GT(turned, 0.1f);
    EXPECT_NEAR(std::fabs(hinge->getAngle(0)), turned * 57.295776f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(FirstSolid, HingeMotion, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Static" : "Dynamic";
                         });

// Free rows expect angle and speed both near the drive speed 90; limited rows expect a stop at the
// high limit 30 with speed 0.
struct DriveCase {
    const char* name;
    bool firstStatic;
    bool limited;
    float expectAngle;
    float expectSpeed;
};

class HingeDrive : public JointMotion, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(HingeDrive, TurnsAtTheDriveSpeedUntilALimitStopsIt) {
    const DriveCase& c = GetParam();
    Solid* s1 = box(0, 0, 0, c.firstStatic);
    Solid* s2 = box(1.5f, 0, 0, !c.firstStatic);
    // The anchor is always the centre of the solid without the static flag: s2's centre when
    // firstStatic, s1's otherwise. The moving box therefore turns in place.
    Joint* hinge =
        sim->createHingeJoint(s1, s2, c.firstStatic ? s2->getPosition() : s1->getPosition(), kZ);
    // Limits 10 to 30 on axis 0, with Kd 1 and Ks 0.
    if (c.limited) {
        hinge->setKd(1);
        hinge->setKs(0);
        hinge->setAxisLimits(10, 30, 0);
    }
    hinge->setAxisDriveSpeed(0, 90);
    hinge->setAxisDriveForce(0, 50);
    steps(100);
    // The drive is as soft as the joint's CFM, so it lags a few steps behind.
    EXPECT_NEAR(hinge->getAngle(0), c.expectAngle, 0.1f * c.expectAngle);
    EXPECT_NEAR(hinge->getAngleSpeed(0), c.expectSpeed, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HingeDrive,
                         ::testing::Values(DriveCase{"FreeFirstStatic", true, false, 90, 90},
                                           DriveCase{"FreeSecondStatic", false, false, 90, 90},
                                           DriveCase{"LimitedFirstStatic", true, true, 30, 0},
                                           DriveCase{"LimitedSecondStatic", false, true, 30, 0}),
                         [](const ::testing::TestParamInfo<DriveCase>& info) {
                             return info.param.name;
                         });

TEST_F(JointMotion, HingeWithoutDriveForceStaysPut) {
    Solid* s2 = box(1.5f, 0, 0);
    Joint* hinge = sim->createHingeJoint(box(0, 0, 0, true), s2, Point3{1.5f, 0, 0}, kZ);
    hinge->setAxisDriveSpeed(0, 90);
    steps(50);
    EXPECT_NEAR(hinge->getAngle(0), 0.0f, 0.01f);
}

// expectDistance is how far solid 2 ends up on the negative x side: 2 when free, the 0.5 limit
// when limited.
struct SliderCase {
    const char* name;
    bool limited;
    float expectDistance;
};

class SliderMotion : public JointMotion, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderMotion, MovesOnlyAlongItsAxisWithoutTurning) {
    const SliderCase& c = GetParam();
    Solid* s2 = box(0, 3, 0);
    // Solid 1 is the box at the origin created with the static flag, solid 2 sits 3 up in y, and
    // the axis is x.
    Joint* slider = sim->createSliderJoint(box(0, 0, 0, true), s2, kX);
    if (c.limited) {
        slider->setAxisLimits(-0.5f, 0.5f, 0);
    }
    slider->setAxisDriveSpeed(0, 2);
    slider->setAxisDriveForce(0, 20);
    // The shake pushes across the axis (force in y and z, torque about all three) while the drive
    // moves solid 2 along x.
    shake(s2, Vec3{0, 5, 5}, Vec3{1, 2, 3}, 100);

    // A positive slide moves solid 1 along the axis away from solid 2.
    const Point3 p = s2->getPosition();
    EXPECT_NEAR(p.y, 3.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_GT(dot(localAxis(s2, 0), kX), 0.9999f);
    EXPECT_GT(dot(localAxis(s2, 1), kY), 0.9999f);
    // Solid 2 moves towards negative x as the slide grows, so -p.x is the slide distance.
    // Tolerance is 10 %: ±0.2 free, ±0.05 limited.
    EXPECT_NEAR(-p.x, c.expectDistance, 0.1f * c.expectDistance);
    EXPECT_NEAR(slider->getSlideDistance(0), -p.x, 1e-3f);
    EXPECT_NEAR(slider->getSlideSpeed(2), c.limited ? 0.0f : 2.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderMotion,
                         ::testing::Values(SliderCase{"Free", false, 2},
                                           SliderCase{"Limited", true, 0.5f}),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             return info.param.name;
                         });

TEST_F(JointMotion, FixedJointKeepsTheRelativePose) {
    Solid* s1 = box(0, 0, 0);
    Matrix44 turned;
    turned.translate(1.5f, 0, 0);
    turned.rotate(30, 0, 0, 1);
    // Solid 2 is moved 1.5 in x and turned 30° about z, so the relative pose `before` is not the
    // identity.
    Solid* s2 = sim->createSolid(false, turned, nullptr);
    s2->addBox(Vec3{1, 1, 1}, Matrix44(), Material());
    const Matrix44 before = inverse(s1->getTransform()) * s2->getTransform();
    ASSERT_NE(sim->createFixedJoint(s1, s2), nullptr);
    shake(s2, Vec3{3, -2, 1}, Vec3{2, 1, -3}, 80);

    // s1 must have left the origin by more than 0.1, so a matching pose shows the pair moved
    // together, not that both stayed still.
    EXPECT_GT(distance3(s1->getPosition(), Point3{}), 0.1f);
    const Matrix44 after = inverse(s1->getTransform()) * s2->getTransform();
    // All 16 elements of s2's pose in s1's frame must match within 0.01.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(after.data()[i], before.data()[i], 0.01f) << "element " << i;
    }
}

TEST_F(JointMotion, UniversalKeepsItsAxesCrossedAndDrivesTheSecond) {
    Solid* s2 = box(1.5f, 0, 0);
    // Solid 1 carries the static flag and the anchor is s2's centre, so s2 may only turn about it.
    Joint* joint = sim->createUniversalJoint(box(0, 0, 0, true), s2, Point3{1.5f, 0, 0}, kZ, kY);
    shake(s2, Vec3{1, 1, 1}, Vec3{4, 3, 2}, 60);
    // Axis 1 is fixed to solid 2 and stays at right angles to axis 0.
    EXPECT_NEAR(dot(localAxis(s2, 1), kZ), 0.0f, 0.01f);
    EXPECT_NEAR(distance3(s2->getPosition(), Point3{1.5f, 0, 0}), 0.0f, 0.01f);

    // Axis 1 is driven at 45 while axis 0 is held at speed 0 with the same force, so only the
    // second axis turns.
    joint->setAxisDriveSpeed(1, 45);
    joint->setAxisDriveForce(1, 50);
    joint->setAxisDriveSpeed(0, 0);
    joint->setAxisDriveForce(0, 50);
    steps(30);
    EXPECT_NEAR(joint->getAngleSpeed(1), 45, 2);
    EXPECT_NEAR(joint->getAngleSpeed(0), 0, 2);
}

// Which of the two solids is static; the ball joint's motor measures against
// the world then.
struct BallCase {
    const char* name;
    bool firstStatic;
    bool secondStatic;
};

class BallMotion : public JointMotion, public ::testing::WithParamInterface<BallCase> {};

TEST_P(BallMotion, HoldsTheAnchorAndItsLimits) {
    const BallCase& c = GetParam();
    Solid* s1 = box(0, 0, 0, c.firstStatic);
    Solid* s2 = box(3, 0, 0, c.secondStatic);
    // The moving solid is the one without the static flag; in BothDynamic it is s2.
    Solid* moving = c.secondStatic ? s1 : s2;
    // On the moving solid's x axis, 0.75 from its centre.
    const Point3 anchor{c.secondStatic ? 0.75f : 2.25f, 0, 0};
    Joint* ball = sim->createBallJoint(s1, s2, anchor, kX, kY, kZ);
    ASSERT_NE(ball, nullptr);
    ball->setKd(1);
    ball->setKs(0);
    // The drive pushes axis 0 at 60 towards its high limit of 20, so the angle should settle near
    // 20.
    ball->setAxisLimits(5, 20, 0);
    ball->setAxisDriveSpeed(0, 60);
    ball->setAxisDriveForce(0, 50);
    shake(moving, Vec3{0, 0, 0.5f}, Vec3{}, 100);

    // The moving centre stays 0.75 from the anchor (±0.03), so the ball holds its point while
    // turning.
    EXPECT_NEAR(distance3(moving->getPosition(), anchor), 0.75f, 0.03f);
    EXPECT_NEAR(ball->getAngle(0), 20.0f, 2.0f);
    // The solids really turned that far against each other.
    const float turned =
        std::acos(std::fmin(1.0f, dot(localAxis(s1, 1), localAxis(s2, 1)))) * 57.295776f;
    EXPECT_NEAR(turned, 20.0f, 2.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BallMotion,
                         ::testing::Values(BallCase{"BothDynamic", false, false},
                                           BallCase{"FirstStatic", true, false},
                                           BallCase{"SecondStatic", false, true}),
                         [](const ::testing::TestParamInfo<BallCase>& info) {
                             return info.param.name;
                         });

// No limits are set, so a steady torque about x carries axis 0 past 40, beyond the 20 where the
// limited suite stops.
TEST_F(JointMotion, BallWithoutLimitsTurnsFreely) {
    Solid* s2 = box(1.5f, 0, 0);
    Joint* ball = sim->createBallJoint(box(0, 0, 0, true), s2, Point3{1.5f, 0, 0}, kX, kY, kZ);
    shake(s2, Vec3{}, Vec3{5, 0, 0}, 100);
    EXPECT_GT(std::fabs(ball->getAngle(0)), 40.0f);
    EXPECT_GT(std::fabs(ball->getAngleSpeed(0)), 10.0f);
}

// All three axes get force 50 but only axis 2 gets a speed, so axes 0 and 1 are held still while
// axis 2 turns at 30.
TEST_F(JointMotion, BallDriveTurnsItsAxis) {
    Solid* s2 = box(1.5f, 0, 0);
    Joint* ball = sim->createBallJoint(box(0, 0, 0, true), s2, Point3{1.5f, 0, 0}, kX, kY, kZ);
    for (int axis = 0; axis < 3; ++axis) {
        ball->setAxisDriveForce(axis, 50);
    }
    ball->setAxisDriveSpeed(2, 30);
    steps(50);
    EXPECT_NEAR(ball->getAngle(2), 15, 2.5f);
    EXPECT_NEAR(ball->getAngleSpeed(2), 30, 1.5f);
    EXPECT_NEAR(ball->getAngle(0), 0, 1.0f);
    EXPECT_NEAR(ball->getAngleSpeed(1), 0, 1.0f);
}

TEST_F(JointMotion, Hinge2SteersWithinItsLimitsAndSpinsItsWheel) {
    Solid* chassis = box(0, 0, 0);
    Solid* wheel = box(1.5f, 0, 0);
    // Neither solid has the static flag. Axis 0 (y) steers and axis 1 (x) spins the wheel.
    Joint* joint = sim->createHinge2Joint(chassis, wheel, Point3{1.5f, 0, 0}, kY, kX);
    ASSERT_NE(joint, nullptr);
    joint->setKd(1);
    joint->setKs(0);
    // Steering is limited to ±30 and driven at 90, so it ends at 30. The wheel axis has no limit
    // and should spin at 180.
    joint->setAxisLimits(-30, 30, 0);
    joint->setAxisDriveSpeed(0, 90);
    joint->setAxisDriveForce(0, 50);
    joint->setAxisDriveSpeed(1, 180);
    joint->setAxisDriveForce(1, 50);
    steps(100);
    EXPECT_NEAR(joint->getAngle(0), 30, 3);
    EXPECT_NEAR(joint->getAngleSpeed(1), 180, 5);
    // The wheel stays on its anchor, far from the chassis.
    EXPECT_NEAR(distance3(chassis->getPosition(), wheel->getPosition()), 1.5f, 0.05f);

    // The wheel's own angle: ODE has none to give and says so on every
    // call; Bullet measures it.
    testing::internal::CaptureStdout();
    // Read twice so the ODE message must appear once per call and the Bullet value must be the
    // same both times. Axis 2 answers 0 with no message on either engine.
    const float axle = joint->getAngle(1);
    const float again = joint->getAngle(1);
    EXPECT_EQ(joint->getAngle(2), 0.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    if (pelktest::onBullet()) {
        EXPECT_EQ(out, "");
        EXPECT_NE(axle, 0.0f);
        EXPECT_EQ(again, axle);
    } else {
        EXPECT_EQ(axle, 0.0f);
        EXPECT_EQ(again, 0.0f);
        EXPECT_EQ(out,
                  "Error in pelk::ODEHinge2Joint::getAngle: Cannot get axis 1 angle from ODE\n"
                  "Error in pelk::ODEHinge2Joint::getAngle: Cannot get axis 1 angle from ODE\n");
    }
}

// Every kind, built between two dynamic boxes.
struct KindCase {
    const char* name;
    // The anchor is a parameter so each test places it; the slider and fixed rows ignore it.
    std::function<Joint*(Simulator&, Solid*, Solid*, const Point3&)> make;
};

// Built fresh on each call; ValuesIn copies the six rows into the suite when it is instantiated.
std::vector<KindCase> allKinds() {
    return {
        {"Hinge", [](Simulator& s, Solid* a, Solid* b,
                     const Point3& p) { return s.createHingeJoint(a, b, p, kZ); }},
        {"Universal", [](Simulator& s, Solid* a, Solid* b,
                         const Point3& p) { return s.createUniversalJoint(a, b, p, kZ, kY); }},
        {"Ball", [](Simulator& s, Solid* a, Solid* b,
                    const Point3& p) { return s.createBallJoint(a, b, p, kX, kY, kZ); }},
        {"Slider", [](Simulator& s, Solid* a, Solid* b,
                      const Point3&) { return s.createSliderJoint(a, b, kX); }},
        {"Hinge2", [](Simulator& s, Solid* a, Solid* b,
                      const Point3& p) { return s.createHinge2Joint(a, b, p, kY, kX); }},
        {"Fixed",
         [](Simulator& s, Solid* a, Solid* b, const Point3&) { return s.createFixedJoint(a, b); }},
    };
}

// Gives each instance the kind's name, for example
// Kinds/EveryKind.JointedSolidsNeverCollide/Hinge.
std::string kindName(const ::testing::TestParamInfo<KindCase>& info) {
    return info.param.name;
}

// Records each joint passed to onJointBreak, so a test can check that one break gives exactly one
// call, with the right joint.
class BreakListener : public PhysicsListener {
public:
    void onJointBreak(Joint* joint) override { breaks.push_back(joint); }
    std::vector<Joint*> breaks;
};

class EveryKind : public JointMotion, public ::testing::WithParamInterface<KindCase> {
protected:
    Joint* join(Solid* s1, Solid* s2, const Point3& anchor) {
        return GetParam().make(*sim, s1, s2, anchor);
    }
};

TEST_P(EveryKind, BreaksAtTheStartOfTheStepAfterTheOverload) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    Joint* joint = join(s1, s2, Point3{0.75f, 0, 0});
    BreakListener listener;
    joint->setListener(&listener);
    // Threshold mode with a limit of 50. Three quiet steps first show the joint carries its
    // everyday load without breaking.
    joint->setBreakMode(THRESHOLD_MODE, 50, 0);
    steps(3);
    ASSERT_TRUE(listener.breaks.empty());

    s2->pushWorldForce(Vec3{0, 5000, 0}, -1);
    steps(1);  // the overload happens in this engine step
    // The step that carries the 5000 force leaves the joint in place and the listener silent. Only
    // the following step removes it and calls the listener.
    EXPECT_TRUE(listener.breaks.empty());
    EXPECT_EQ(sim->getNumJoints(), 1u);
    steps(1);
    ASSERT_EQ(listener.breaks.size(), 1u);
    EXPECT_EQ(listener.breaks[0], joint);
    EXPECT_EQ(sim->getNumJoints(), 0u);
    // Nothing of the joint is left in the engine (for ODE's ball, its motor
    // neither).
    EXPECT_EQ(pelktest::engineJointCount(s1), 0);
    EXPECT_EQ(pelktest::engineJointCount(s2), 0);
    // Five more steps must not report the removed joint again.
    steps(5);
    EXPECT_EQ(listener.breaks.size(), 1u);
}

TEST_P(EveryKind, AccumulatesLoadUntilItBreaks) {
    Solid* s2 = box(1.5f, 0, 0);
    Joint* joint = join(box(0, 0, 0), s2, Point3{0.75f, 0, 0});
    BreakListener listener;
    joint->setListener(&listener);
    // Accumulated mode: the sum must reach 400, and loads below 10 are not counted. A steady 50
    // force must get there after more than 3 steps and before 100; the loop stops at the first
    // break or at 100 steps.
    joint->setBreakMode(ACCUMULATED_MODE, 400, 10);
    int stepsTaken = 0;
    while (listener.breaks.empty() && stepsTaken < 100) {
        s2->pushWorldForce(Vec3{0, 50, 0}, -1);
        steps(1);
        ++stepsTaken;
    }
    EXPECT_EQ(listener.breaks.size(), 1u);
    EXPECT_GT(stepsTaken, 3);
    EXPECT_LT(stepsTaken, 100);
}

TEST_P(EveryKind, UnbreakableJointHoldsAnyLoad) {
    Solid* s2 = box(1.5f, 0, 0);
    Joint* joint = join(box(0, 0, 0), s2, Point3{0.75f, 0, 0});
    BreakListener listener;
    joint->setListener(&listener);
    // In unbreakable mode even a 5000 force breaks nothing and adds nothing, so the accumulated
    // load stays 0.
    joint->setBreakMode(UNBREAKABLE_MODE, 0, 0);
    s2->pushWorldForce(Vec3{0, 5000, 0}, 0.05f);
    steps(10);
    EXPECT_TRUE(listener.breaks.empty());
    EXPECT_EQ(sim->getNumJoints(), 1u);
    EXPECT_EQ(joint->getAccumulatedLoad(), 0.0f);
}

TEST_P(EveryKind, AsleepJointKeepsReportingItsLastLoad) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    Joint* joint = join(s1, s2, Point3{0.75f, 0, 0});
    // Accumulated mode with a 1e30 limit, so loads add up without breaking, and a per-load
    // threshold of 0 lets every load count.
    joint->setBreakMode(ACCUMULATED_MODE, 1e30f, 0);
    s2->pushWorldForce(Vec3{0, 100, 0}, -1);
    steps(2);
    s1->setAsleep(true);
    s2->setAsleep(true);
    const float before = joint->getAccumulatedLoad();
    steps(1);
    const float once = joint->getAccumulatedLoad() - before;
    steps(1);
    const float twice = joint->getAccumulatedLoad() - before;
    EXPECT_GT(once, 0.0f);
    // Each step while asleep must add the last measured load again, so two steps give twice one
    // step, within 0.1 %.
    EXPECT_NEAR(twice, 2 * once, 1e-3f * once);
}

TEST_P(EveryKind, JointedSolidsNeverCollide) {
    // Two overlapping boxes: contacts would push them apart.
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(0.5f, 0, 0);
    // Boxes 0.5 apart must keep exactly that spacing for 30 steps. The next test shows the same
    // pair without a joint ends beyond 0.6.
    ASSERT_NE(join(s1, s2, Point3{0.25f, 0, 0}), nullptr);
    steps(30);
    EXPECT_NEAR(distance3(s1->getPosition(), s2->getPosition()), 0.5f, 0.01f);
}

TEST_F(JointMotion, OverlappingSolidsWithoutAJointArePushedApart) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(0.5f, 0, 0);
    steps(30);
    EXPECT_GT(distance3(s1->getPosition(), s2->getPosition()), 0.6f);
}

TEST_P(EveryKind, JointThatLostItsBodiesAnswersZeroAndStepsSafely) {
    Solid* s1 = box(0, 0, 0);
    Solid* s2 = box(1.5f, 0, 0);
    Joint* joint = join(s1, s2, Point3{0.75f, 0, 0});
    // Threshold mode with a 1e30 limit, so the break rule is active but never trips.
    joint->setBreakMode(THRESHOLD_MODE, 1e30f, 0);
    steps(2);
    s2->setStatic(true);  // the joint lets go of both solids
    testing::internal::CaptureStdout();
    for (int axis = 0; axis < 3; ++axis) {
        // Hinge-2's axis-1 angle is skipped: on ODE that getter prints an error of its own, and
        // this test demands empty output.
        if (std::string(GetParam().name) != "Hinge2" || axis != 1) {
            EXPECT_EQ(joint->getAngle(axis), 0.0f) << "axis " << axis;
        }
        EXPECT_EQ(joint->getAngleSpeed(axis), 0.0f) << "axis " << axis;
        EXPECT_EQ(joint->getSlideDistance(axis), 0.0f) << "axis " << axis;
        EXPECT_EQ(joint->getSlideSpeed(axis), 0.0f) << "axis " << axis;
        joint->setAxisLimits(-10, 10, axis);
        joint->setAxisDriveSpeed(axis, 10);
        joint->setAxisDriveForce(axis, 10);
    }
    joint->setKd(1);
    joint->setKs(0);
    steps(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(joint->isBroken());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace pelk
