// Fixed steps, the step cap, pose pushing and velocity limits, observed on
// the real engine: a freely falling solid gains exactly g * step in speed per
// step, which makes the number of steps visible.

#include <functional>
#include <vector>

#include "pelk/world/EngineSolid.h"
#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

constexpr float kGravity = -10.0f;

// Reads the step count back from the vertical speed. After 10 steps of 0.01 s the speed is -1, and
// -1 / (-10 * 0.01) = 10; lround absorbs float rounding.
int stepsTaken(const Solid* s, float step) {
    return static_cast<int>(std::lround(s->getWorldLinearVelocity().y / (kGravity * step)));
}

// elapsed holds the times passed to advance, in order. steps and left are the expected step count
// and the time still accumulated afterwards.
struct StepCase {
    const char* name;
    float step;
    bool cap;
    std::vector<float> elapsed;
    int steps;
    float left;
};

class StepCountTest : public testing::TestWithParam<StepCase> {};

TEST_P(StepCountTest, RunsWholeStepsAndCarriesTheRest) {
    const StepCase& c = GetParam();
    auto sim = makeQuietSimulator(Vec3(0, kGravity, 0), c.step);
    sim->setStepCapEnabled(c.cap);
    Solid* ball = pelktest::makeBall(*sim);
    for (float e : c.elapsed) {
        sim->advance(e);
    }
    EXPECT_EQ(stepsTaken(ball, c.step), c.steps);
    EXPECT_NEAR(sim->getAccumulatedTime(), c.left, 1e-5f);
}

// With the cap on, one advance runs at most 10 steps and drops the rest: 1 s at 0.01 gives 10
// steps with nothing left, 0.2 s at 0.02 gives exactly 10, and two calls of 0.5 s give 10 each.
// Without the cap, 1 s gives all 100. Three frames of 0.0167 s make 0.0501 s, which is 5 steps
// with 0.0001 s carried over.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepCountTest,
    testing::Values(StepCase{"HalfStep", 0.01f, true, {0.005f}, 0, 0.005f},
                    StepCase{"TwoHalves", 0.01f, true, {0.005f, 0.005f}, 1, 0.0f},
                    StepCase{"CappedSecond", 0.01f, true, {1.0f}, 10, 0.0f},
                    StepCase{"UncappedSecond", 0.01f, false, {1.0f}, 100, 0.0f},
                    StepCase{"FrameTimes", 0.01f, true, {0.0167f, 0.0167f, 0.0167f}, 5, 0.0001f},
                    StepCase{"CapJustReached", 0.02f, true, {0.2f}, 10, 0.0f},
                    StepCase{"CapAppliesPerCall", 0.01f, true, {0.5f, 0.5f}, 20, 0.0f},
                    StepCase{"NothingElapsed", 0.01f, true, {0.0f}, 0, 0.0f}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(StepSizeTest, NewStepSizeActsFromTheNextStep) {
    // The simulator starts with steps of 0.0167 s. After the change, 0.05 s yields 5 steps of
    // 0.01, not 2 steps of 0.0167 with time left over.
    auto sim = makeQuietSimulator(Vec3(0, kGravity, 0), 0.0167f);
    sim->setStepSize(0.01f);
    EXPECT_FLOAT_EQ(sim->getStepSize(), 0.01f);
    Solid* ball = pelktest::makeBall(*sim);
    sim->advance(0.05f);
    EXPECT_EQ(stepsTaken(ball, 0.01f), 5);
}

TEST(PosePushTest, ModifiedTransformReachesTheEngineBeforeTheFirstStep) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    sim->advance(0.0f);
    EXPECT_FALSE(ball->getTransform().modified);

    // Element 13 holds the y translation, as the engine's y of 4 below confirms.
    ball->getTransform()[13] = 4.0f;  // marks the transform modified
    sim->advance(0.0f);               // no step follows, the pose is still pushed
    EXPECT_FALSE(ball->getTransform().modified);
    EXPECT_DOUBLE_EQ(pelktest::enginePosition(ball).y, 4.0);
}

TEST(PosePushTest, TransformWithoutMarkStaysOutOfTheEngine) {
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    sim->advance(0.0f);

    Matrix44 moved = pelktest::at(0, 7, 0);
    // Clearing the flag keeps this pose out of the engine even though setTransform stores it.
    // Setting the flag again below makes the same matrix reach the engine.
    moved.modified = false;
    ball->setTransform(moved);
    sim->advance(0.01f);
    EXPECT_DOUBLE_EQ(pelktest::enginePosition(ball).y, 0.0);
    EXPECT_FLOAT_EQ(ball->getPosition().y, 0.0f);  // the step brought the engine's pose back

    moved.modified = true;
    ball->setTransform(moved);
    sim->advance(0.01f);
    EXPECT_FLOAT_EQ(ball->getPosition().y, 7.0f);
}

struct LimitCase {
    const char* name;
    Vec3 velocity;
    Vec3 expected;
};

class LinearLimitTest : public testing::TestWithParam<LimitCase> {};

// Each component is clamped on its own to the default maximum of 10000 in either sign; the
// vector's length is not limited. For example, (20000, -20000, 5) becomes (10000, -10000, 5).
TEST_P(LinearLimitTest, EachComponentStaysWithinTheLimitBothWays) {
    const LimitCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* ball = pelktest::makeBall(*sim);
    ball->setWorldLinearVelocity(c.velocity);
    sim->advance(0.01f);
    const Vec3 v = ball->getWorldLinearVelocity();
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
    EXPECT_FLOAT_EQ(v.z, c.expected.z);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LinearLimitTest,
    testing::Values(LimitCase{"Upper", Vec3(20000, 5, 0), Vec3(10000, 5, 0)},
                    LimitCase{"Lower", Vec3(20000, -20000, 5), Vec3(10000, -10000, 5)},
                    LimitCase{"AllBelow", Vec3(-9999, 9999, 0), Vec3(-9999, 9999, 0)},
                    LimitCase{"AllAbove", Vec3(-3e4f, 3e4f, -1e5f), Vec3(-1e4f, 1e4f, -1e4f)}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST(AngularLimitTest, EachComponentStaysWithinTheLimitBothWays) {
    auto sim = makeQuietSimulator();
    sim->setMaxAngularSpeed(500.0f);
    Solid* ball = pelktest::makeBall(*sim);
    // With a maximum of 500, x -900 is clamped to -500 and z 700 to 500, while y 100 passes
    // unchanged.
    ball->setWorldAngularVelocity(Vec3(-900, 100, 700));
    sim->advance(0.01f);
    const Vec3 w = ball->getWorldAngularVelocity();
    EXPECT_NEAR(w.x, -500.0f, 1e-3f);
    EXPECT_NEAR(w.y, 100.0f, 1e-3f);
    EXPECT_NEAR(w.z, 500.0f, 1e-3f);
}

TEST(SimulatorDefaultsTest, FieldsStartAsDocumented) {
    auto sim = pelktest::createSimulator(Vec3(0, -19.62f, 0), 0.0167f);
    EXPECT_FLOAT_EQ(sim->getStepSize(), 0.0167f);
    EXPECT_FLOAT_EQ(sim->getDefaultLinearDamping(), 0.15f);
    EXPECT_FLOAT_EQ(sim->getDefaultAngularDamping(), 0.15f);
    EXPECT_FLOAT_EQ(sim->getMaxLinearSpeed(), 10000.0f);
    EXPECT_FLOAT_EQ(sim->getMaxAngularSpeed(), 1000.0f);
    EXPECT_TRUE(sim->isStepCapEnabled());
    EXPECT_FLOAT_EQ(sim->getSleepTendency(), 0.5f);
    EXPECT_EQ(sim->getSolverQuality(), QUALITY_MEDIUM);
    EXPECT_FLOAT_EQ(sim->getGravity().y, -19.62f);
    EXPECT_FLOAT_EQ(sim->getAccumulatedTime(), 0.0f);
    EXPECT_EQ(sim->getEngine(), pelktest::engine());

    // A new solid starts with the simulator's default dampings. Its transform starts out marked
    // modified, so its first pose is pushed on the next advance.
    Solid* s = sim->createSolid(false, Matrix44());
    EXPECT_FLOAT_EQ(s->getLinearDamping(), 0.15f);
    EXPECT_FLOAT_EQ(s->getAngularDamping(), 0.15f);
    EXPECT_TRUE(s->getTransform().modified);
    EXPECT_FLOAT_EQ(s->getPosition().x, 0.0f);
    EXPECT_FALSE(s->hasListener());
    EXPECT_EQ(s->getUserData(), nullptr);
}

class RejectingListener : public PhysicsListener {
public:
    bool onContact(const ContactEvent& /*event*/) override { return false; }
};

TEST(ContactNotifyTest, TheListenerDecidesAndNoListenerAccepts) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim);
    auto* engineSide = static_cast<EngineSolid*>(s);
    // Without a listener, notifyContact answers true. Once a listener is set, notifyContact
    // returns whatever onContact returns.
    EXPECT_TRUE(engineSide->notifyContact(ContactEvent()));
    RejectingListener listener;
    s->setListener(&listener);
    EXPECT_TRUE(s->hasListener());
    EXPECT_FALSE(engineSide->notifyContact(ContactEvent()));
}

}  // namespace
