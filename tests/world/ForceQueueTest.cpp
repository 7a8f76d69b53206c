// The force queue's timing and partial-step scaling, read from the velocity
// change the real engine gives the body in each step (dv = F / m * step in
// free space).

#include <vector>

#include "pelk/world/EngineSolid.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Each advance in forcesPerStep uses this length. The case durations are read against it: 0.025 is
// two and a half steps, and 0.0025 is a quarter step.
constexpr float kStep = 0.01f;

// The force the engine applied in each of `steps` single steps, in x.
std::vector<double> forcesPerStep(Simulator& sim, Solid* s, int steps) {
    std::vector<double> forces;
    const double mass = pelktest::engineMass(s);
    for (int i = 0; i < steps; ++i) {
        const double before = pelktest::engineLinearVelocity(s).x;
        sim.advance(kStep);
        const double after = pelktest::engineLinearVelocity(s).x;
        // The force is recovered as F = m * dv / step. A full step of 10 gives back 10, and a
        // half-scaled step gives back 5.
        forces.push_back((after - before) * mass / kStep);
    }
    return forces;
}

struct QueueCase {
    const char* name;
    float duration;
    // One factor is listed per measured step, ending with a 0 that checks the force has stopped
    // acting.
    std::vector<double> factors;  // of the force, step by step
    // This is 1 when the force outlives the first step and 0 when the first step uses it up.
    size_t queuedAfterFirstStep;
};

class ForceDurationTest : public testing::TestWithParam<QueueCase> {};

TEST_P(ForceDurationTest, ActsForItsDurationWithTheLastPartialStepScaled) {
    const QueueCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    ball->pushWorldForce(Vec3(10, 0, 0), c.duration);
    ASSERT_EQ(ball->getNumQueuedForces(), 1u);

    // The first step is measured on its own so that the queue size can be checked before the
    // remaining steps run.
    const std::vector<double> first = forcesPerStep(*sim, ball, 1);
    EXPECT_EQ(ball->getNumQueuedForces(), c.queuedAfterFirstStep);
    std::vector<double> forces = forcesPerStep(*sim, ball, static_cast<int>(c.factors.size()) - 1);
    forces.insert(forces.begin(), first[0]);
    for (size_t i = 0; i < forces.size(); ++i) {
        EXPECT_NEAR(forces[i], 10.0 * c.factors[i], 1e-3) << "step " << i;
    }
    EXPECT_EQ(ball->getNumQueuedForces(), 0u);
}

// In TwoAndAHalfSteps, 0.025 gives full force for two steps. The third gets the remaining 0.005 /
// 0.01 = 0.5, then nothing. A negative duration acts once at full strength. Zero acts not at all
// and still leaves the queue. QuarterStep scales by 0.0025 / 0.01 = 0.25.
INSTANTIATE_TEST_SUITE_P(
    Durations, ForceDurationTest,
    testing::Values(QueueCase{"FiveWholeSteps", 0.05f, {1, 1, 1, 1, 1, 0}, 1},
                    QueueCase{"TwoAndAHalfSteps", 0.025f, {1, 1, 0.5, 0}, 1},
                    QueueCase{"OneStepByConvention", -1.0f, {1, 0}, 0},
                    QueueCase{"ZeroDurationAppliesNothingOnce", 0.0f, {0, 0}, 0},
                    QueueCase{"QuarterStep", 0.0025f, {0.25, 0}, 0}),
    [](const testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

// Step 1 sums 10 + 4 + 1 = 15, and the one-step force then leaves. Step 2 gives 4 + 0.5, since the
// 1 has only 0.005 left. Step 3 gives 4, the last of its 0.03. Step 4 gives 0.
TEST(ForceQueueTest, SeveralForcesAddUpAndLeaveOneByOne) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    ball->pushWorldForce(Vec3(10, 0, 0), -1.0f);
    ball->pushWorldForce(Vec3(4, 0, 0), 0.03f);
    ball->pushWorldForce(Vec3(1, 0, 0), 0.015f);
    const std::vector<double> forces = forcesPerStep(*sim, ball, 4);
    EXPECT_NEAR(forces[0], 15.0, 1e-3);
    EXPECT_NEAR(forces[1], 4.5, 1e-3);
    EXPECT_NEAR(forces[2], 4.0, 1e-3);
    EXPECT_NEAR(forces[3], 0.0, 1e-3);
}

struct KindCase {
    const char* name;
    ForceKind kind;
    // This is a body point or a world point according to kind.
    Vec3 point;
    Vec3 force;   // expected world force
    Vec3 torque;  // expected world torque
};

class ForceKindTest : public testing::TestWithParam<KindCase> {};

// The solid is turned 90 degrees about z, so its x axis is the world's y axis:
// a force given in its frame acts along world y.
TEST_P(ForceKindTest, ReachesTheEngineAsItsKindSays) {
    const KindCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Matrix44 pose;
    pose.rotate(90.0f, 0, 0, 1);
    Solid* s = sim->createSolid(false, pose);
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    sim->advance(0.0f);
    TimedForce f;
    f.kind = c.kind;
    f.duration = -1.0f;
    f.vector = Vec3(1, 0, 0);
    f.point = Point3(c.point.x, c.point.y, c.point.z);
    // With a duration of -1, the force acts for a single step.
    s->queueForce(f);
    // One step's force pass without the engine step: read the engine's
    // accumulators.
    static_cast<EngineSolid*>(s)->applyQueuedForces(kStep);
    const pelktest::EngineVec force = pelktest::engineForce(s);
    const pelktest::EngineVec torque = pelktest::engineTorque(s);
    EXPECT_NEAR(force.x, c.force.x, 1e-6);
    EXPECT_NEAR(force.y, c.force.y, 1e-6);
    EXPECT_NEAR(force.z, c.force.z, 1e-6);
    EXPECT_NEAR(torque.x, c.torque.x, 1e-6);
    EXPECT_NEAR(torque.y, c.torque.y, 1e-6);
    EXPECT_NEAR(torque.z, c.torque.z, 1e-6);
}

// Torque is r × F about the solid at the origin. In BodyForceAtWorldPoint, r = (1, 0, 0) and F =
// (0, 1, 0), giving (0, 0, 1). In WorldForceAtWorldPoint, r = (0, 1, 0) and F = (1, 0, 0), giving
// (0, 0, -1). In WorldForceAtBodyPoint, r becomes world (-1, 0, 0), which is parallel to F, so the
// torque is zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ForceKindTest,
    testing::Values(KindCase{"BodyForce", BODY_FORCE, Vec3(), Vec3(0, 1, 0), Vec3()},
                    KindCase{"WorldForce", WORLD_FORCE, Vec3(), Vec3(1, 0, 0), Vec3()},
                    KindCase{"BodyTorque", BODY_TORQUE, Vec3(), Vec3(), Vec3(0, 1, 0)},
                    KindCase{"WorldTorque", WORLD_TORQUE, Vec3(), Vec3(), Vec3(1, 0, 0)},
                    // body point (0, 1, 0) is world (-1, 0, 0); world force (0, 1, 0) there
                    KindCase{"BodyForceAtBodyPoint", BODY_FORCE_AT_BODY_POINT, Vec3(0, 1, 0),
                             Vec3(0, 1, 0), Vec3(0, 0, -1)},
                    KindCase{"BodyForceAtWorldPoint", BODY_FORCE_AT_WORLD_POINT, Vec3(1, 0, 0),
                             Vec3(0, 1, 0), Vec3(0, 0, 1)},
                    KindCase{"WorldForceAtBodyPoint", WORLD_FORCE_AT_BODY_POINT, Vec3(0, 1, 0),
                             Vec3(1, 0, 0), Vec3()},
                    KindCase{"WorldForceAtWorldPoint", WORLD_FORCE_AT_WORLD_POINT, Vec3(0, 1, 0),
                             Vec3(1, 0, 0), Vec3(0, 0, -1)},
                    KindCase{"UnknownKindAddsNothing", static_cast<ForceKind>(8), Vec3(0, 1, 0),
                             Vec3(), Vec3()}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// Five steps pass while the solid is static and the 0.02 force stays queued untouched. Once the
// solid is dynamic, it acts for two full steps and then stops.
TEST(ForceQueueTest, StaticSolidKeepsItsQueueUntilItTurnsDynamic) {
    auto sim = makeQuietSimulator();
    Solid* s = sim->createSolid(true, Matrix44());
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    s->pushWorldForce(Vec3(10, 0, 0), 0.02f);
    sim->advance(0.05f);
    EXPECT_EQ(s->getNumQueuedForces(), 1u);

    s->setStatic(false);
    const std::vector<double> forces = forcesPerStep(*sim, s, 3);
    EXPECT_NEAR(forces[0], 10.0, 1e-3);
    EXPECT_NEAR(forces[1], 10.0, 1e-3);
    EXPECT_NEAR(forces[2], 0.0, 1e-3);
}

// The full 10 must appear in the very step that follows queuing, so the solid has to be awake
// before the engine integrates.
TEST(ForceQueueTest, QueuedForceWakesASleepingSolidBeforeTheEngineStep) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    ball->setAsleep(true);
    ASSERT_TRUE(ball->isAsleep());
    ball->pushWorldForce(Vec3(10, 0, 0), -1.0f);
    const std::vector<double> forces = forcesPerStep(*sim, ball, 1);
    EXPECT_FALSE(ball->isAsleep());
    EXPECT_NEAR(forces[0], 10.0, 1e-3);
}

}  // namespace
