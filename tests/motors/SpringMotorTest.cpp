// The spring motor's forces and torques, read from the real engine: the
// motor queues one-step forces, so one step changes the body's velocity by
// F / m * step and its angular velocity by I^-1 * T * step.

#include "pelk/math/AngleBetween.h"
#include "pelk/motors/SpringMotor.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

constexpr float kStep = 0.01f;

// The world force the motor's last update applied, from the velocity change
// of one step.
Vec3 forceOfOneStep(Simulator& sim, Solid* s) {
    const pelktest::EngineVec before = pelktest::engineLinearVelocity(s);
    sim.advance(kStep);
    const double m = pelktest::engineMass(s);
    const pelktest::EngineVec v = pelktest::engineLinearVelocity(s);
    return Vec3(static_cast<float>((v.x - before.x) * m / kStep),
                static_cast<float>((v.y - before.y) * m / kStep),
                static_cast<float>((v.z - before.z) * m / kStep));
}

struct LinearCase {
    const char* name;
    Point3 target;
    Vec3 velocity;
    Vec3 force;
};

class LinearSpringTest : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearSpringTest, PullsWithStiffnessAndDampsWithDamping) {
    const LinearCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    ball->setWorldLinearVelocity(c.velocity);
    SpringMotor* spring = sim->createSpringMotor(ball);
    spring->enableSpring(LINEAR_SPRING);
    spring->setLinearStiffness(250.0f);
    spring->setLinearDamping(15.0f);
    spring->setTargetPosition(c.target);
    const Vec3 f = forceOfOneStep(*sim, ball);
    EXPECT_NEAR(f.x, c.force.x, 1e-2f);
    EXPECT_NEAR(f.y, c.force.y, 1e-2f);
    EXPECT_NEAR(f.z, c.force.z, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Linear, LinearSpringTest,
    testing::Values(LinearCase{"AtRestAwayFromTarget", Point3(1, 0, 0), Vec3(), Vec3(250, 0, 0)},
                    LinearCase{"MovingAtTarget", Point3(0, 0, 0), Vec3(2, 0, 0), Vec3(-30, 0, 0)},
                    LinearCase{"AtRestAtTarget", Point3(0, 0, 0), Vec3(), Vec3()},
                    LinearCase{"Both", Point3(0, -2, 0), Vec3(0, 0, 1), Vec3(0, -500, -15)}),
    [](const testing::TestParamInfo<LinearCase>& info) { return info.param.name; });

TEST(AngularSpringTest, TurnsTowardsTheTargetOrientation) {
    auto sim = makeQuietSimulator();
    Matrix44 turned;
    turned.rotate(90.0f, 0, 1, 0);
    Solid* ball = sim->createSolid(false, turned);
    ball->addSphere(0.5f, Matrix44(), defaultMaterial);
    sim->advance(0.0f);
    SpringMotor* spring = sim->createSpringMotor(ball);
    spring->enableSpring(ANGULAR_SPRING);
    spring->setAngularStiffness(5.0f);
    spring->setAngularDamping(0.0f);
    spring->setTargetTransform(Matrix44());

    const double inertiaY = pelktest::engineInertia(ball).y;
    sim->advance(kStep);
    // A sphere's inertia is the same about every axis: torque = I * dw / dt.
    const pelktest::EngineVec w = pelktest::engineAngularVelocity(ball);
    const double torqueY = inertiaY * w.y / kStep;
    EXPECT_NEAR(torqueY, -300.0, 1e-2);
    EXPECT_NEAR(w.x, 0.0, 1e-9);
    EXPECT_NEAR(w.z, 0.0, 1e-9);
}

TEST(AngularSpringTest, AtTheTargetPoseAndAtRestNothingActs) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    SpringMotor* spring = sim->createSpringMotor(ball);
    spring->enableSpring(LINEAR_SPRING);
    spring->enableSpring(ANGULAR_SPRING);
    spring->setTargetTransform(Matrix44());
    sim->advance(kStep);
    const pelktest::EngineVec v = pelktest::engineLinearVelocity(ball);
    const pelktest::EngineVec w = pelktest::engineAngularVelocity(ball);
    for (double component : {v.x, v.y, v.z, w.x, w.y, w.z}) {
        EXPECT_NEAR(component, 0.0, 1e-9);
    }
}

TEST(SpringMotorTest, StartsOffWithZeroTargetsAndDocumentedCoefficients) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim, 3, 0, 0);
    SpringMotor* spring = sim->createSpringMotor(ball);
    EXPECT_FALSE(spring->isSpringEnabled(LINEAR_SPRING));
    EXPECT_FALSE(spring->isSpringEnabled(ANGULAR_SPRING));
    EXPECT_FLOAT_EQ(spring->getLinearStiffness(), 1.0f);
    EXPECT_FLOAT_EQ(spring->getLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(spring->getAngularStiffness(), 1.0f);
    EXPECT_FLOAT_EQ(spring->getAngularDamping(), 0.1f);
    EXPECT_TRUE(spring->drivesSolid(ball));
    EXPECT_FALSE(spring->drivesJoint(nullptr));

    // Off: nothing acts.
    EXPECT_NEAR(forceOfOneStep(*sim, ball).x, 0.0f, 1e-4f);
    // An unknown kind changes nothing; enabling twice is enabling once.
    spring->enableSpring(static_cast<SpringKind>(7));
    EXPECT_FALSE(spring->isSpringEnabled(LINEAR_SPRING));
    spring->enableSpring(LINEAR_SPRING);
    spring->enableSpring(LINEAR_SPRING);
    // Enabled before a target is set: pulled towards the world origin.
    EXPECT_NEAR(forceOfOneStep(*sim, ball).x, -3.0f, 1e-3f);
}

TEST(SpringMotorTest, TargetTransformAxesAreUnitOrZero) {
    auto sim = makeQuietSimulator();
    SpringMotor* spring = sim->createSpringMotor(pelktest::makeBall(*sim));
    Matrix44 m;
    m[0] = 0.0f;  // zero right axis stays zero
    m[5] = 3.0f;  // long up axis is made unit length
    m[12] = 1.0f;
    m[13] = 2.0f;
    m[14] = 3.0f;
    spring->setTargetTransform(m);
    EXPECT_FLOAT_EQ(spring->getTargetRight().x, 0.0f);
    EXPECT_FLOAT_EQ(spring->getTargetRight().y, 0.0f);
    EXPECT_FLOAT_EQ(spring->getTargetUp().y, 1.0f);
    EXPECT_FLOAT_EQ(spring->getTargetForward().z, -1.0f);
    EXPECT_FLOAT_EQ(spring->getTargetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(spring->getTargetPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(spring->getTargetPosition().z, 3.0f);
}

// A carried solid that turns static (a burning log, a frozen crate) must not
// collect a force per step for as long as it stays static: over 100,000 steps
// the queue would hold 200,000 forces and then fire them all at once.
TEST(SpringMotorTest, StaticSolidCollectsNoForcesAndIsPulledAgainOnceDynamic) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim);
    SpringMotor* spring = sim->createSpringMotor(s);
    spring->enableSpring(LINEAR_SPRING);
    spring->enableSpring(ANGULAR_SPRING);
    spring->setLinearStiffness(250.0f);
    spring->setTargetPosition(Point3(1, 0, 0));
    s->setStatic(true);
    for (int i = 0; i < 100000; ++i) {
        sim->advance(kStep);
    }
    EXPECT_EQ(s->getNumQueuedForces(), 0u);
    EXPECT_EQ(s->getPosition().x, 0.0f);

    s->setStatic(false);
    const Vec3 f = forceOfOneStep(*sim, s);
    EXPECT_NEAR(f.x, 250.0f, 0.5f);
    EXPECT_EQ(s->getNumQueuedForces(), 0u);
}

struct AngleCase {
    const char* name;
    Vec3 a;
    Vec3 b;
    float degrees;
};

class AngleBetweenTest : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleBetweenTest, DegreesBetweenUnitVectors) {
    const AngleCase& c = GetParam();
    EXPECT_NEAR(angleBetween(c.a, c.b), c.degrees, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, AngleBetweenTest,
    testing::Values(AngleCase{"Same", Vec3(1, 0, 0), Vec3(1, 0, 0), 0.0f},
                    AngleCase{"Right", Vec3(1, 0, 0), Vec3(0, 1, 0), 90.0f},
                    AngleCase{"Opposite", Vec3(0, 0, 1), Vec3(0, 0, -1), 180.0f},
                    // dot product 1.0000001 after rounding: clamped, no NaN
                    AngleCase{"RoundedAboveOne", Vec3(1.0000001f, 0, 0), Vec3(1, 0, 0), 0.0f},
                    AngleCase{"RoundedBelowMinusOne", Vec3(-1.0000001f, 0, 0), Vec3(1, 0, 0),
                              180.0f}),
    [](const testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

}  // namespace
