// The servo motor on a real hinge: the drive speed it hands to the engine,
// waking, and its lifetime bound to its joint and the joint's solids.

#include "pelk/joints/Joint.h"
#include "pelk/motors/ServoMotor.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Factor from degrees to radians. The servo takes degrees, but the engine's hinge drive speed is
// in radians per second, so the expected values are converted with it.
constexpr float kDegToRad = 0.017453292f;

// A ball hinged about the world z axis to a static post.
class ServoFixture : public testing::Test {
protected:
    void SetUp() override {
        sim = makeQuietSimulator();
        ball = pelktest::makeBall(*sim, 1, 0, 0);
        post = sim->createSolid(true, Matrix44());
        post->addBox(Vec3(0.2f, 0.2f, 0.2f), Matrix44(), defaultMaterial);
        hinge = sim->createHingeJoint(ball, post, Point3(0, 0, 0), Vec3(0, 0, 1));
        ASSERT_NE(hinge, nullptr);
        // These limits of -30 and 90 degrees on axis 0 give the range that target fractions map
        // into. The numbers 29.7 and -29.7 below come from them.
        hinge->setAxisLimits(-30.0f, 90.0f, 0);
    }

    // The drive's speed (radians per second) and force in the engine.
    double driveSpeed() const { return pelktest::engineHingeDrive(hinge).first; }
    double driveForce() const { return pelktest::engineHingeDrive(hinge).second; }

    pelktest::SimulatorPtr sim;
    Solid* ball = nullptr;
    Solid* post = nullptr;
    Joint* hinge = nullptr;
};

TEST_F(ServoFixture, TargetFractionLiesBetweenTheLimitsScaledBy099) {
    ServoMotor* servo = sim->createServoMotor(hinge, 0, ANGULAR_SERVO, 2.0f);
    ASSERT_NE(servo, nullptr);
    servo->setTargetFraction(0.5f);
    // The 120-degree range is scaled by 0.99 to 118.8, so the low end is -29.7. Fraction 0.5 gives
    // -29.7 + 59.4 = 29.7.
    EXPECT_FLOAT_EQ(servo->getTarget(), 29.7f);
    servo->setTargetFraction(0.0f);
    EXPECT_FLOAT_EQ(servo->getTarget(), -29.7f);
}

TEST_F(ServoFixture, UpdateSetsTheDriveSpeedFromTheRemainingError) {
    // Turn the ball 10 degrees about the hinge axis, measured the hinge's way.
    ball->setAsleep(true);
    // The ball was put to sleep first, so the last check shows that update() woke it.
    Matrix44 turned;
    turned.rotate(10.0f, 0, 0, 1);
    turned.translate(1, 0, 0);
    ball->setTransform(turned);
    // A zero-length advance lets the hinge report the new pose before its angle is read.
    sim->advance(0.0f);
    const float angle = hinge->getAngle(0);
    ASSERT_NEAR(std::fabs(angle), 10.0f, 1e-3f);

    ServoMotor* servo = sim->createServoMotor(hinge, 0, ANGULAR_SERVO, 2.0f);
    servo->setTargetFraction(0.5f);
    servo->update();
    // Speed is gain times the remaining error in degrees, sent as radians. At an angle of 10, 2 *
    // (29.7 - 10) = 39.4 degrees per second, about 0.688 rad/s.
    EXPECT_NEAR(driveSpeed(), 2.0f * (29.7f - angle) * kDegToRad, 1e-5);
    // The drive speed the servo records is only what setDriveSpeed was given.
    EXPECT_FLOAT_EQ(servo->getDriveSpeed(), 0.0f);
    EXPECT_FALSE(ball->isAsleep());
}

TEST_F(ServoFixture, DriveSettersReachTheJointAndAreRecorded) {
    ServoMotor* servo = sim->createServoMotor(hinge, 0, ANGULAR_SERVO, 1.0f);
    servo->setDriveSpeed(90.0f);
    servo->setDriveForce(12.0f);
    // 90 degrees per second times kDegToRad is about 1.5707963 rad/s. The force reaches the engine
    // unchanged.
    EXPECT_NEAR(driveSpeed(), 1.5707963, 1e-6);
    EXPECT_DOUBLE_EQ(driveForce(), 12.0);
    EXPECT_FLOAT_EQ(servo->getDriveSpeed(), 90.0f);
    EXPECT_FLOAT_EQ(servo->getDriveForce(), 12.0f);
}

TEST_F(ServoFixture, UnknownModeOnlyWakesTheSolids) {
    // Mode 5 matches no ServoMode. update() still wakes the solids but leaves the drive speed at
    // zero.
    ServoMotor* servo = sim->createServoMotor(hinge, 0, static_cast<ServoMode>(5), 2.0f);
    servo->setTarget(45.0f);
    ball->setAsleep(true);
    servo->update();
    EXPECT_FALSE(ball->isAsleep());
    EXPECT_DOUBLE_EQ(driveSpeed(), 0.0);
}

TEST_F(ServoFixture, DrivesTheHingeToItsTargetThroughTheSteps) {
    ServoMotor* servo = sim->createServoMotor(hinge, 0, ANGULAR_SERVO, 5.0f);
    servo->setDriveForce(100.0f);
    servo->setTarget(20.0f);
    // There is no explicit update() call here: twenty steps of 0.1 s, two simulated seconds, are
    // enough for the servo to bring the hinge within half a degree of 20.
    for (int i = 0; i < 20; ++i) {
        sim->advance(0.1f);
    }
    EXPECT_NEAR(hinge->getAngle(0), 20.0f, 0.5f);
}

TEST_F(ServoFixture, ServoDrivesTheSolidsOfItsJointOnly) {
    ServoMotor* servo = sim->createServoMotor(hinge, 0, ANGULAR_SERVO, 1.0f);
    Solid* other = pelktest::makeBall(*sim, 5, 0, 0);
    EXPECT_TRUE(servo->drivesJoint(hinge));
    EXPECT_TRUE(servo->drivesSolid(ball));
    EXPECT_TRUE(servo->drivesSolid(post));
    EXPECT_FALSE(servo->drivesSolid(other));
    // A null solid counts as not driven.
    EXPECT_FALSE(servo->drivesSolid(nullptr));
}

TEST_F(ServoFixture, ServoOnAForeignJointIsRefused) {
    auto otherSim = makeQuietSimulator();
    Solid* a = pelktest::makeBall(*otherSim);
    Solid* b = pelktest::makeBall(*otherSim, 2, 0, 0);
    Joint* foreign = otherSim->createBallJoint(a, b, Point3(1, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0),
                                               Vec3(0, 0, 1));
    const std::string out = pelktest::captured([&] {
        EXPECT_EQ(sim->createServoMotor(foreign, 0, ANGULAR_SERVO, 1.0f), nullptr);
        EXPECT_EQ(sim->createServoMotor(nullptr, 0, ANGULAR_SERVO, 1.0f), nullptr);
    });
    const std::string line = "Error in " + pelktest::origin("Simulator::createServoMotor") +
                             ": Joint does not belong to this Simulator; no motor created\n";
    // Each refused call prints one error line. A null joint gets the same message as a foreign
    // one, so the output is that line twice.
    EXPECT_EQ(out, line + line);
    // Neither refused call leaves a motor behind.
    EXPECT_EQ(sim->getNumMotors(), 0u);
}

}  // namespace
