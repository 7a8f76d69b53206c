// The layer's state recorder on the real engines: the last seconds of a
// simulation step by step, back and forward to the recorded poses bit for
// bit, steps at rest sharing one state, the memory budget and what it keeps,
// and the parts in which a program keeps its own of every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pelk/joints/Joint.h"
#include "pelk/state/RecorderPart.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/state/StateRecorder.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

using namespace pelk;

namespace {

// A crate falling onto a ground, a pendulum on a joint that breaks when the
// crate lands on it, recorded step by step.
class StateRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        simulator.reset(createSimulator(Vec3(0.0F, -19.62F, 0.0F), 0.01F));
        Solid* ground = simulator->createSolid(true, Matrix44());
        float plane[4] = {0.0F, 1.0F, 0.0F, 0.0F};
        ground->addPlane(plane, defaultMaterial);
        crate = box(0.0F, 3.0F, 0.0F);
    }

    Solid* box(float x, float y, float z) {
        Matrix44 pose;
        pose.translate(x, y, z);
        Solid* s = simulator->createSolid(false, pose);
        s->addBox(Vec3(1.0F, 1.0F, 1.0F), Matrix44(), defaultMaterial);
        return s;
    }

    std::vector<float> poses() const {
        std::vector<float> all;
        for (Solid* s : simulator->getSolids()) {
            const float* m = static_cast<const Solid*>(s)->getTransform().data();
            all.insert(all.end(), m, m + 16);
        }
        return all;
    }

    std::unique_ptr<Simulator> simulator;
    Solid* crate = nullptr;
};

TEST_F(StateRecorderTest, KeepsTenSecondsOfStepsAndStepsBackAndForwardToTheRecordedPoses) {
    StateRecorder history(1.0F);  // 100 steps of 0.01 s, and the present
    history.attach(simulator.get());
    EXPECT_EQ(history.getCapacity(), 101U);
    EXPECT_EQ(history.getSize(), 1U);
    std::vector<std::vector<float>> recorded{poses()};
    for (int i = 0; i < 150; ++i) {
        simulator->advance(0.01F);
        recorded.push_back(poses());
    }
    EXPECT_EQ(history.getSize(), 101U);
    EXPECT_NEAR(history.getRecordedSeconds(), 1.0, 1e-6);
    EXPECT_FALSE(history.isRewound());

    // Back to the oldest recorded step, one by one: each one exactly.
    for (int back = 1; back <= 100; ++back) {
        ASSERT_TRUE(history.stepBack());
        ASSERT_EQ(poses(), recorded[150 - back]) << back << " steps back";
        EXPECT_EQ(simulator->getStepCount(), static_cast<std::uint64_t>(150 - back));
    }
    EXPECT_NEAR(history.getRewoundSeconds(), 1.0, 1e-6);
    EXPECT_FALSE(history.stepBack()) << "nothing older is kept";
    // And forward again to the present.
    for (int forward = 1; forward <= 100; ++forward) {
        ASSERT_TRUE(history.stepForward());
        ASSERT_EQ(poses(), recorded[50 + forward]);
    }
    EXPECT_FALSE(history.isRewound());
    EXPECT_FALSE(history.stepForward());
}

TEST_F(StateRecorderTest, GoingOnFromAStepBackForgetsTheStepsAfterIt) {
    StateRecorder history;
    history.attach(simulator.get());
    for (int i = 0; i < 60; ++i) {
        simulator->advance(0.01F);
    }
    for (int i = 0; i < 20; ++i) {
        history.stepBack();
    }
    ASSERT_TRUE(history.isRewound());
    simulator->step();
    EXPECT_FALSE(history.isRewound());
    EXPECT_EQ(history.getSize(), 42U);  // the start, 40 steps, and the new one
    EXPECT_EQ(simulator->getStepCount(), 41U);
    EXPECT_FALSE(history.stepForward());
}

TEST_F(StateRecorderTest, AJointBrokenAfterARecordedStepIsCountedWhenSteppingBackAcrossIt) {
    Matrix44 hook;
    hook.translate(4.0F, 2.0F, 0.0F);
    Solid* post = simulator->createSolid(true, hook);
    post->addBox(Vec3(0.2F, 0.2F, 0.2F), Matrix44(), defaultMaterial);
    Solid* weight = box(4.0F, 1.0F, 0.0F);
    Joint* rope = simulator->createFixedJoint(post, weight);
    rope->setBreakMode(THRESHOLD_MODE, 1.0F, 0.0F);  // gives at once
    StateRecorder history;
    history.attach(simulator.get());
    for (int i = 0; i < 10 && simulator->getNumJoints() > 0; ++i) {
        simulator->step();
    }
    ASSERT_EQ(simulator->getNumJoints(), 0U);
    const size_t stepsAfterBreak = history.getSize();
    for (int i = 0; i < 5; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getJointsGone(), 0U);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(history.stepBack());
        EXPECT_EQ(history.getJointsGone(), 0U) << "not across the break yet";
    }
    // The steps before the break remember the joint: it does not come back.
    while (history.stepBack()) {
    }
    EXPECT_EQ(history.getJointsGone(), 1U);
    EXPECT_EQ(history.getSolidsGone(), 0U);
    EXPECT_EQ(simulator->getNumJoints(), 0U);
    EXPECT_GT(stepsAfterBreak, 1U);
}

// Steps until the crate has landed and fallen asleep.
void settle(Simulator& simulator, const Solid& crate) {
    for (int i = 0; i < 1000 && !crate.isAsleep(); ++i) {
        simulator.step();
    }
    ASSERT_TRUE(crate.isAsleep());
}

TEST_F(StateRecorderTest, HoldsItsMemoryFromTheStartAndNeverMore) {
    StateRecorder history(0.5F);
    history.attach(simulator.get());
    const size_t atStart = history.getMemoryBytes();
    SimulatorState one;
    simulator->captureState(one);
    EXPECT_GE(atStart, history.getCapacity() * one.getMemoryBytes());
    for (int i = 0; i < 200; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getSize(), history.getCapacity());
    const size_t full = history.getMemoryBytes();
    // Bullet's record of a state holds its contact points: the states grow
    // once the crate has landed, and no more after that.
    if (simulator->getEngine() != ENGINE_BULLET) {
        EXPECT_EQ(full, atStart) << "recording allocates nothing more";
    }
    for (int i = 0; i < 200; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getMemoryBytes(), full) << "recording allocates nothing more";
    history.attach(nullptr);
    EXPECT_EQ(simulator->getStepListener(), nullptr);
}

// As a world whose states are too large to make them all when attached.
TEST_F(StateRecorderTest, MakesTheStatesBeyondItsFirstShareAsStepsNeedThemAndNoMoreOnceFull) {
    crate->setPosition(0.0F, 30.0F, 0.0F);  // falls for longer than is kept
    StateRecorder::Memory memory;
    memory.madeAtAttach = 0;
    StateRecorder history(0.5F, memory);  // 50 steps and the present
    history.attach(simulator.get());
    SimulatorState one;
    simulator->captureState(one);
    const size_t atStart = history.getMemoryBytes();
    EXPECT_EQ(history.getStatesMade(), 1U) << "a state for the present only";
    for (int i = 0; i < 60; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getSize(), history.getCapacity());
    EXPECT_EQ(history.getStatesMade(), history.getCapacity());
    const size_t full = history.getMemoryBytes();
    EXPECT_GE(full, history.getCapacity() * one.getMemoryBytes());
    EXPECT_LT(2 * atStart, full);
    for (int i = 0; i < 100; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getMemoryBytes(), full) << "recording allocates nothing more";
    EXPECT_FALSE(history.isLimitedByMemory());
    history.attach(nullptr);
    EXPECT_EQ(simulator->getStepListener(), nullptr);
    EXPECT_EQ(history.getStatesMade(), 0U) << "detached, it holds no states";
}

TEST_F(StateRecorderTest, AWorldAtRestKeepsAllItsStepsInOneState) {
    settle(*simulator, *crate);
    StateRecorder history(1.0F, StateRecorder::Memory{0, 0});  // the least: two states
    history.attach(simulator.get());
    EXPECT_EQ(history.getStateLimit(), 2U);
    for (int i = 0; i < 150; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getSize(), 101U);
    EXPECT_EQ(history.getStatesInUse(), 1U);
    EXPECT_FALSE(history.isLimitedByMemory());
}

// A budget that holds fewer states than a moving world has steps: the
// newest steps that fit are kept, and stepping back through them still
// brings back each recorded pose.
struct BudgetCase {
    const char* name;
    size_t statesInBudget;  // the budget, in states of this world; 0: no bytes
    size_t kept;            // steps kept after 60 moving steps
    bool limited;
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.name;
}

class RecorderBudgetTest : public StateRecorderTest,
                           public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(RecorderBudgetTest, KeepsTheNewestStepsTheBudgetHolds) {
    const BudgetCase& c = GetParam();
    crate->setPosition(0.0F, 30.0F, 0.0F);
    SimulatorState one;
    simulator->captureState(one);
    // A little over the states asked for: a state may grow by a few bytes.
    StateRecorder::Memory memory;
    memory.budget = c.statesInBudget * (one.getMemoryBytes() + 64);
    StateRecorder history(1.0F, memory);
    history.attach(simulator.get());
    std::vector<std::vector<float>> recorded{poses()};
    for (int i = 0; i < 60; ++i) {
        simulator->step();
        recorded.push_back(poses());
    }
    EXPECT_EQ(history.getSize(), c.kept);
    EXPECT_EQ(history.isLimitedByMemory(), c.limited);
    EXPECT_LE(history.getStatesMade(), std::max<size_t>(c.statesInBudget, 2));
    EXPECT_NEAR(history.getRecordedSeconds(), 0.01 * static_cast<double>(c.kept - 1), 1e-6);
    size_t back = 0;
    while (history.stepBack()) {
        ++back;
        ASSERT_EQ(poses(), recorded[recorded.size() - 1 - back]) << back << " steps back";
    }
    EXPECT_EQ(back, c.kept - 1);
    while (history.stepForward()) {
    }
    EXPECT_EQ(poses(), recorded.back());
}

INSTANTIATE_TEST_SUITE_P(Budgets, RecorderBudgetTest,
                         ::testing::Values(BudgetCase{"NoBytesStillKeepsTwo", 0, 2, true},
                                           BudgetCase{"TenStates", 10, 10, true},
                                           BudgetCase{"AllTheStepsAndMore", 1000, 61, false}),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) {
                             return std::string(info.param.name);
                         });

// What a recorded step shows: every pose, the crate's velocity and the clock.
struct Shown {
    std::vector<float> poses;
    float speed = 0.0F;
    std::uint64_t steps = 0;
    double time = 0.0;
    float accumulated = 0.0F;

    bool operator==(const Shown& o) const {
        return poses == o.poses && speed == o.speed && steps == o.steps && time == o.time &&
               accumulated == o.accumulated;
    }
};

TEST_F(StateRecorderTest, ASleepingSolidMovedBetweenStepsComesBackExactlyAtEveryRecordedStep) {
    settle(*simulator, *crate);
    StateRecorder history;
    history.attach(simulator.get());
    auto shown = [&] {
        return Shown{poses(), crate->getWorldLinearVelocity().x, simulator->getStepCount(),
                     simulator->getSimulatedTime(), simulator->getAccumulatedTime()};
    };
    std::vector<Shown> recorded{shown()};
    // Frames that leave time over, so that each step's own clock counts.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            simulator->advance(0.0167F);
            recorded.push_back(shown());
        }
    };
    frames(5);
    crate->setPosition(0.5F, 0.5F, 0.0F);  // asleep still, and sunk a little
    frames(5);
    crate->setWorldLinearVelocity(Vec3(2.0F, 0.0F, 0.0F));  // the next step stops it
    frames(5);
    crate->pushWorldForce(Vec3(0.0F, 400.0F, 0.0F), 0.05F);  // wakes it
    frames(40);
    ASSERT_EQ(history.getSize(), simulator->getStepCount() - recorded.front().steps + 1);
    EXPECT_LT(history.getStatesInUse(), history.getSize()) << "steps at rest share states";
    EXPECT_GT(history.getStatesInUse(), 3U);

    // Only the steps are recorded, not the frames: compare at each frame's
    // last step on the way back.
    size_t frame = recorded.size() - 1;
    for (std::uint64_t step = simulator->getStepCount(); history.stepBack(); --step) {
        ASSERT_EQ(simulator->getStepCount(), step - 1);
        while (frame > 0 && recorded[frame].steps > simulator->getStepCount()) {
            --frame;
        }
        if (recorded[frame].steps == simulator->getStepCount()) {
            ASSERT_TRUE(shown() == recorded[frame]) << "back at step " << simulator->getStepCount();
        }
    }
    EXPECT_EQ(frame, 0U);
    EXPECT_TRUE(shown() == recorded.front());
    while (history.stepForward()) {
    }
    EXPECT_TRUE(shown() == recorded.back());
}

TEST_F(StateRecorderTest, AfterALongRestTheRingWrapsPastTheSharedStateAndKeepsIt) {
    settle(*simulator, *crate);
    StateRecorder history(1.0F);  // 101 steps
    history.attach(simulator.get());
    const std::uint64_t attachedAt = simulator->getStepCount();
    const size_t memory = history.getMemoryBytes();
    for (int i = 0; i < 50; ++i) {
        simulator->step();
    }
    crate->setPosition(0.0F, 0.45F, 0.0F);
    simulator->step();
    const std::vector<float> moved = poses();
    // 150 steps at rest: the step that captured the moved crate's state has
    // left the ring long since, and every step in it shares that state.
    for (int i = 0; i < 150; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getSize(), 101U);
    EXPECT_EQ(history.getStatesInUse(), 1U);
    while (history.stepBack()) {
        ASSERT_EQ(poses(), moved);
    }
    EXPECT_EQ(simulator->getStepCount(), attachedAt + 101);
    EXPECT_NEAR(history.getRewoundSeconds(), 1.0, 1e-6);

    // Going on from 40 steps back: a state of its own from then on, the
    // shared one stays for the steps before.
    while (history.getRewoundSeconds() > 0.405) {
        history.stepForward();
    }
    const std::uint64_t goingOnFrom = simulator->getStepCount();
    simulator->step();
    EXPECT_EQ(history.getSize(), 62U);
    EXPECT_EQ(history.getStatesInUse(), 2U);
    crate->setPosition(1.0F, 0.45F, 0.0F);
    for (int i = 0; i < 10; ++i) {
        simulator->step();
    }
    const std::vector<float> movedAgain = poses();
    EXPECT_EQ(history.getStatesInUse(), 3U);
    for (int back = 1; history.stepBack(); ++back) {
        ASSERT_EQ(poses(), back < 10 ? movedAgain : moved) << back << " steps back";
    }
    EXPECT_EQ(history.getSize(), 72U);
    while (history.stepForward()) {
    }
    ASSERT_EQ(poses(), movedAgain);
    // Once the ring has wrapped past their last steps, the old states go
    // free.
    const std::uint64_t goingOnAgainFrom = simulator->getStepCount();
    for (int i = 0; i < 200; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getStatesInUse(), 1U);
    EXPECT_EQ(history.getMemoryBytes(), memory);
    while (history.stepBack()) {
        ASSERT_EQ(poses(), movedAgain);
    }
    EXPECT_EQ(simulator->getStepCount(), goingOnAgainFrom + 100);
    EXPECT_GT(goingOnAgainFrom, goingOnFrom);
}

// ---------------------------------------------------------------- parts

// A program's own record of every step: here the step count, which the
// restored simulator shows too, so each slot can be checked against it.
class StepCountPart : public RecorderPart {
public:
    explicit StepCountPart(const Simulator& simulator) : simulator(simulator) {}

    void resizeSlots(size_t slots) override {
        counts.assign(slots, kNothing);
        resizes.push_back(slots);
    }
    void recordSlot(size_t slot) override { counts.at(slot) = simulator.getStepCount(); }
    size_t getMemoryBytes() const override { return counts.capacity() * sizeof(std::uint64_t); }

    static constexpr std::uint64_t kNothing = ~std::uint64_t{0};
    const Simulator& simulator;
    std::vector<std::uint64_t> counts;
    std::vector<size_t> resizes;
};

TEST_F(StateRecorderTest, APartKeepsItsOwnOfEveryStepInTheSlotOfTheStepShown) {
    StateRecorder history(0.5F);  // 51 steps
    StepCountPart part(*simulator);
    history.addPart(part);
    EXPECT_TRUE(part.resizes.empty()) << "nothing to keep before attach";
    history.attach(simulator.get());
    ASSERT_EQ(part.resizes, std::vector<size_t>{51});
    EXPECT_EQ(part.counts.at(history.getShownSlot()), 0U) << "the present, recorded at attach";
    // Past a full ring: the newest steps take the slots of the oldest.
    for (int i = 0; i < 80; ++i) {
        simulator->step();
        ASSERT_EQ(part.counts.at(history.getShownSlot()), simulator->getStepCount());
    }
    while (history.stepBack()) {
        ASSERT_EQ(part.counts.at(history.getShownSlot()), simulator->getStepCount());
    }
    EXPECT_EQ(simulator->getStepCount(), 30U);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(history.stepForward());
    }
    // Going on from 40 steps back: the new steps take the slots the
    // forgotten ones had.
    for (int i = 0; i < 5; ++i) {
        simulator->step();
    }
    EXPECT_EQ(simulator->getStepCount(), 45U);
    while (history.stepBack()) {
        ASSERT_EQ(part.counts.at(history.getShownSlot()), simulator->getStepCount());
    }
    EXPECT_EQ(simulator->getStepCount(), 30U);

    // The recorder's memory holds the part's; detached, the part keeps nothing.
    const size_t withPart = history.getMemoryBytes();
    EXPECT_GE(part.getMemoryBytes(), 51 * sizeof(std::uint64_t));
    history.removePart(part);
    EXPECT_EQ(history.getMemoryBytes(), withPart - part.getMemoryBytes());
    history.addPart(part);
    history.attach(nullptr);
    EXPECT_EQ(part.resizes.back(), 0U);
    EXPECT_TRUE(part.counts.empty());
}

TEST_F(StateRecorderTest, APartAddedWhileRecordingKeepsTheStepsFromThenOn) {
    StateRecorder history(0.5F);
    history.attach(simulator.get());
    for (int i = 0; i < 10; ++i) {
        simulator->step();
    }
    StepCountPart part(*simulator);
    history.addPart(part);
    ASSERT_EQ(part.resizes, std::vector<size_t>{history.getCapacity()});
    for (int i = 0; i < 3; ++i) {
        simulator->step();
    }
    for (int back = 0; back < 3; ++back) {
        EXPECT_EQ(part.counts.at(history.getShownSlot()), simulator->getStepCount());
        ASSERT_TRUE(history.stepBack());
    }
    EXPECT_EQ(simulator->getStepCount(), 10U);
    EXPECT_EQ(part.counts.at(history.getShownSlot()), StepCountPart::kNothing)
        << "a step recorded before the part was added";
}

}  // namespace
