// Bad input to the engine-neutral half: one clear line on stdout, the old
// value kept, and the simulation goes on.

#include <limits>

#include "pelk/motors/SpringMotor.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// BadElapsedTest reuses this case type for its elapsed times.
struct StepSizeCase {
    const char* name;
    float value;
};

class BadStepSizeTest : public testing::TestWithParam<StepSizeCase> {};

TEST_P(BadStepSizeTest, ConstructionFallsBackAndSetterKeepsTheStep) {
    const float value = GetParam().value;
    pelktest::SimulatorPtr sim;
    // captured() runs the call and returns what it printed to stdout.
    std::string out = pelktest::captured([&] { sim = pelktest::createSimulator(Vec3(), value); });
    EXPECT_EQ(out,
              "Warning in pelk::Simulator::Simulator: Step size must be a positive number; using "
              "0.010000\n");
    // A bad value at construction falls back to 0.01 instead of being refused outright.
    EXPECT_FLOAT_EQ(sim->getStepSize(), 0.01f);

    // A valid 0.02 is set first, so a kept step can be told apart from the 0.01 fallback.
    sim->setStepSize(0.02f);
    out = pelktest::captured([&] { sim->setStepSize(value); });
    EXPECT_EQ(out,
              "Warning in pelk::Simulator::setStepSize: Step size must be a positive number; "
              "keeping the current one\n");
    EXPECT_FLOAT_EQ(sim->getStepSize(), 0.02f);
    sim->advance(1.0f);  // finishes: ten steps of 0.02
    // The accumulator ends empty, so the kept step, not the bad value, drove the advance.
    EXPECT_NEAR(sim->getAccumulatedTime(), 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadStepSizeTest,
                         testing::Values(StepSizeCase{"Zero", 0.0f},
                                         StepSizeCase{"Negative", -1.0f}, StepSizeCase{"NaN", kNaN},
                                         StepSizeCase{"Infinite", kInf}),
                         [](const testing::TestParamInfo<StepSizeCase>& info) {
                             return info.param.name;
                         });

// Zero is no bad case here: the warning asks only for a finite, non-negative time.
class BadElapsedTest : public testing::TestWithParam<StepSizeCase> {};

TEST_P(BadElapsedTest, AddsNoTimeButStillPushesPoses) {
    const float value = GetParam().value;
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    sim->setStepCapEnabled(false);
    Solid* ball = pelktest::makeBall(*sim);
    // 0.005 s is held in the accumulator; with the second 0.005 below, the two fill exactly one
    // step, leaving 0.
    sim->advance(0.005f);
    // The ball is moved after the first advance; the bad advance must still carry this pose to the
    // engine.
    ball->setTransform(pelktest::at(0, 5, 0));
    const std::string out = pelktest::captured([&] { sim->advance(value); });
    EXPECT_EQ(out,
              "Warning in pelk::Simulator::advance: Elapsed time must be a finite, non-negative "
              "number; no time added\n");
    EXPECT_FLOAT_EQ(sim->getAccumulatedTime(), 0.005f);
    // The engine's own position matches the new transform even though no time was added.
    EXPECT_DOUBLE_EQ(pelktest::enginePosition(ball).y, 5.0);
    sim->advance(0.005f);  // time goes on normally afterwards
    EXPECT_NEAR(sim->getAccumulatedTime(), 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadElapsedTest,
                         testing::Values(StepSizeCase{"Negative", -0.5f}, StepSizeCase{"NaN", kNaN},
                                         StepSizeCase{"Infinite", kInf}),
                         [](const testing::TestParamInfo<StepSizeCase>& info) {
                             return info.param.name;
                         });

TEST(BadSpeedLimitTest, LimitsKeepTheirValue) {
    auto sim = makeQuietSimulator();
    const std::string out = pelktest::captured([&] {
        sim->setMaxLinearSpeed(-1.0f);
        sim->setMaxAngularSpeed(kNaN);
    });
    EXPECT_EQ(out,
              "Warning in pelk::Simulator::setMaxLinearSpeed: Speed limit must be a finite, "
              "non-negative number; keeping the current one\n"
              "Warning in pelk::Simulator::setMaxAngularSpeed: Speed limit must be a finite, "
              "non-negative number; keeping the current one\n");
    // These are the limits the simulator starts with, unchanged by either bad call.
    EXPECT_FLOAT_EQ(sim->getMaxLinearSpeed(), 10000.0f);
    EXPECT_FLOAT_EQ(sim->getMaxAngularSpeed(), 1000.0f);
}

struct ForceCase {
    const char* name;
    ForceKind kind;
    float duration;
    Vec3 vector;
    Point3 point;
    // Names the call to make and the function expected in the warning.
    const char* where;
};

class BadForceTest : public testing::TestWithParam<ForceCase> {};

TEST_P(BadForceTest, IsRefusedAndTheQueueStaysAsItWas) {
    const ForceCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    // One valid force is queued first; a count still of 1 shows that the good force stays and the
    // bad one was not added.
    ball->pushWorldForce(Vec3(1, 0, 0), 1.0f);
    const std::string out = pelktest::captured([&] {
        const std::string where = c.where;
        if (where == "pushWorldForce") {
            ball->pushWorldForce(c.vector, c.duration);
        } else if (where == "pushWorldTorque") {
            ball->pushWorldTorque(c.vector, c.duration);
        } else {
            // The remaining case goes through queueForce with a whole TimedForce.
            ball->queueForce(TimedForce{c.kind, c.duration, c.vector, c.point});
        }
    });
    EXPECT_EQ(out,
              std::string("Warning in pelk::Solid::") + c.where + ": Non-finite force ignored\n");
    EXPECT_EQ(ball->getNumQueuedForces(), 1u);
    sim->advance(0.1f);
    // Stepping with the kept force leaves the ball at a finite position.
    EXPECT_TRUE(std::isfinite(ball->getPosition().x));
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, BadForceTest,
    testing::Values(
        ForceCase{"NaNForce", WORLD_FORCE, 1.0f, Vec3(kNaN, 0, 0), Point3(), "pushWorldForce"},
        ForceCase{"InfiniteTorque", WORLD_TORQUE, 1.0f, Vec3(0, kInf, 0), Point3(),
                  "pushWorldTorque"},
        ForceCase{"NaNDuration", WORLD_FORCE, kNaN, Vec3(1, 0, 0), Point3(), "pushWorldForce"},
        ForceCase{"NaNPoint", WORLD_FORCE_AT_WORLD_POINT, -1.0f, Vec3(1, 0, 0), Point3(0, kNaN, 0),
                  "queueForce"}),
    [](const testing::TestParamInfo<ForceCase>& info) { return info.param.name; });

// Finite but huge: a force or a speed that carries a solid beyond 1e6 from
// the origin within one step, before the speed limits act. There ODE's
// collision would stop the program at the next step; the solid is stopped at
// that distance instead, with a warning, and the world steps on.
struct HugePushCase {
    const char* name;
    Vec3 force;     // pushed for the whole run
    Vec3 velocity;  // set before the run
};

class HugePushTest : public testing::TestWithParam<HugePushCase> {};

TEST_P(HugePushTest, StopsTheSolidAtTheEdgeOfTheWorld) {
    const HugePushCase& c = GetParam();
    auto sim = makeQuietSimulator(Vec3(0, -9.81f, 0));
    Solid* ball = pelktest::makeBall(*sim);
    // A second ball, so the world holds more than the one solid pushed away.
    pelktest::makeBall(*sim, 3.0f);
    ball->pushWorldForce(c.force, 1.0f);
    ball->setWorldLinearVelocity(c.velocity);
    const std::string out = pelktest::captured([&] { sim->advance(0.1f); });
    // Bullet may keep the solid within reach by itself; whatever is said is
    // this line.
    const std::string line =
        "Warning in pelk::Simulator::step: A solid went farther than 1e6 from the origin; "
        "stopped at that distance\n";
    // The output must be zero or more copies of the line, checked one line-length at a time; an
    // empty output passes.
    for (size_t at = 0; at < out.size(); at += line.size()) {
        ASSERT_EQ(out.compare(at, line.size(), line), 0) << out;
    }
    // Only with ODE must the warning appear; other engines may keep the solid within reach on
    // their own.
    if (pelktest::engine() == ENGINE_ODE) {
        EXPECT_FALSE(out.empty());
    }
    const Point3 p = ball->getPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The bound allows 1000 beyond 1e6 for the motion that the rest of the run adds after the
    // stop.
    EXPECT_LE(std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}), 1.0e6f + 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, HugePushTest,
    testing::Values(HugePushCase{"Force", Vec3(1e30f, 0, 0), Vec3()},
                    HugePushCase{"Speed", Vec3(), Vec3(0, 0, -1e30f)},
                    HugePushCase{"Both", Vec3(0, 1e30f, 1e30f), Vec3(1e30f, 0, 0)}),
    [](const testing::TestParamInfo<HugePushCase>& info) { return info.param.name; });

TEST(BadDampingTest, NonFiniteDampingKeepsTheOldValue) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    ball->setLinearDamping(0.2f);
    ball->setAngularDamping(0.3f);
    const std::string out = pelktest::captured([&] {
        ball->setLinearDamping(kNaN);
        ball->setAngularDamping(-kInf);
    });
    EXPECT_EQ(out,
              "Warning in pelk::Solid::setLinearDamping: Non-finite damping ignored\n"
              "Warning in pelk::Solid::setAngularDamping: Non-finite damping ignored\n");
    // The values set before the bad calls survive both of them.
    EXPECT_FLOAT_EQ(ball->getLinearDamping(), 0.2f);
    EXPECT_FLOAT_EQ(ball->getAngularDamping(), 0.3f);
}

TEST(BadSpringTest, SpringNeedsASolidOfThisSimulator) {
    auto sim = makeQuietSimulator();
    auto other = makeQuietSimulator();
    Solid* foreign = pelktest::makeBall(*other);
    const std::string out = pelktest::captured([&] {
        EXPECT_EQ(sim->createSpringMotor(nullptr), nullptr);
        // A solid of another simulator is refused in the same way as nullptr, so the same error
        // line appears twice.
        EXPECT_EQ(sim->createSpringMotor(foreign), nullptr);
    });
    const std::string line =
        "Error in pelk::Simulator::createSpringMotor: Solid does not belong to this Simulator; "
        "no motor created\n";
    EXPECT_EQ(out, line + line);
    // No motor was made by either call.
    EXPECT_EQ(sim->getNumMotors(), 0u);
}

TEST(BadSpringTest, NonFiniteTargetsKeepTheOldTarget) {
    auto sim = makeQuietSimulator();
    SpringMotor* spring = sim->createSpringMotor(pelktest::makeBall(*sim));
    spring->setTargetPosition(Point3(1, 2, 3));
    Matrix44 bad;
    // A single NaN entry is enough for the whole transform to be refused.
    bad[5] = kNaN;
    const std::string out = pelktest::captured([&] {
        spring->setTargetPosition(Point3(kInf, 0, 0));
        spring->setTargetTransform(bad);
    });
    EXPECT_EQ(out,
              "Warning in pelk::SpringMotor::setTargetPosition: Non-finite target ignored\n"
              "Warning in pelk::SpringMotor::setTargetTransform: Non-finite target ignored\n");
    // The position set before the bad calls is kept.
    EXPECT_FLOAT_EQ(spring->getTargetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(spring->getTargetUp().y, 0.0f);
}

}  // namespace
