// The sandbox's parts that need no window: the time scale, the file watcher
// on a real folder, the history of a real simulation, and the texts of the
// status line, the help panel and the error panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/sandbox/BlueprintWatcher.h"
#include "app/demo/sandbox/PhysicsHistory.h"
#include "app/demo/sandbox/TimeScale.h"
#include "app/demo/scene/SceneContext.h"
#include "app/demo/views/ErrorPanel.h"
#include "app/demo/views/HelpPanel.h"
#include "app/demo/views/StatusPanel.h"
#include "pelk/joints/Joint.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// ---------------------------------------------------------------- time scale

TEST(TimeScaleTest, HalvesAndDoublesBetweenASixteenthAndFour) {
    TimeScale scale;
    EXPECT_TRUE(scale.isNormal());
    EXPECT_EQ(scale.getFactor(), 1.0F);
    EXPECT_EQ(scale.toText(),
              "\xC3\x97"
              "1");

    const char* slower[] = {"1/2", "1/4", "1/8", "1/16"};
    for (const char* text : slower) {
        EXPECT_TRUE(scale.slower());
        EXPECT_EQ(scale.toText(), std::string("\xC3\x97") + text);
    }
    EXPECT_EQ(scale.getFactor(), 0.0625F);
    EXPECT_FALSE(scale.slower()) << "1/16 is the slowest";
    EXPECT_EQ(scale.getFactor(), 0.0625F);

    scale.reset();
    EXPECT_TRUE(scale.faster());
    EXPECT_EQ(scale.toText(),
              "\xC3\x97"
              "2");
    EXPECT_TRUE(scale.faster());
    EXPECT_EQ(scale.getFactor(), 4.0F);
    EXPECT_FALSE(scale.faster()) << "4 is the fastest";
    EXPECT_EQ(scale.toText(),
              "\xC3\x97"
              "4");
    EXPECT_FALSE(scale.isNormal());
}

// ---------------------------------------------------------------- watcher

// A folder of its own for each test, removed afterwards.
class WatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrel-watch.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/world.xml";
        write(path, "<PelkBlueprint name='w'/>\n");
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    static void write(const std::string& file, const std::string& text,
                      std::ios::openmode mode = std::ios::trunc) {
        std::ofstream out(file, std::ios::binary | mode);
        out << text;
    }

    // Polls every 0.05 s of made-up time from `from` for `seconds`; returns
    // the times at which a change was reported.
    std::vector<double> pollFor(BlueprintWatcher& watcher, double from, double seconds) {
        std::vector<double> reported;
        for (double t = from; t < from + seconds; t += 0.05) {
            if (watcher.poll(t)) {
                reported.push_back(t);
            }
        }
        return reported;
    }

    std::string folder;
    std::string path;
};

TEST_F(WatcherTest, AFileLeftAloneIsNeverReported) {
    BlueprintWatcher watcher(path);
    EXPECT_TRUE(pollFor(watcher, 0.0, 3.0).empty());
}

TEST_F(WatcherTest, AWriteIsReportedOnceWhenTheFileHasSettled) {
    BlueprintWatcher watcher(path);
    EXPECT_TRUE(pollFor(watcher, 0.0, 0.5).empty());
    write(path, "<PelkBlueprint name='w2'/>\n");
    const std::vector<double> reported = pollFor(watcher, 0.5, 2.0);
    ASSERT_EQ(reported.size(), 1U);
    // Seen at the next look, then settled: well within a second.
    EXPECT_GE(reported[0], 0.5 + BlueprintWatcher::SETTLE_TIME);
    EXPECT_LT(reported[0], 1.0);
}

TEST_F(WatcherTest, AnEditorsSaveByRenameIsReported) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    const std::string temporary = folder + "/.world.xml.swp";
    write(temporary, "<PelkBlueprint name='w'/>\n");  // the same size and text
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
    EXPECT_EQ(pollFor(watcher, 0.3, 1.0).size(), 1U);
}

TEST_F(WatcherTest, AFileWrittenInPiecesIsReportedOnceWhenComplete) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    write(path, "");
    double t = 0.3;
    std::vector<double> reported;
    // Pieces a tenth of a second apart: never settled in between.
    for (const char* piece :
         {"<PelkBlueprint", " name='w'>", "<Solid name='a'/>", "</Pelk", "Blueprint>\n"}) {
        write(path, piece, std::ios::app);
        const std::vector<double> now = pollFor(watcher, t, 0.1);
        reported.insert(reported.end(), now.begin(), now.end());
        t += 0.1;
    }
    EXPECT_TRUE(reported.empty()) << "reported while still being written";
    reported = pollFor(watcher, t, 1.0);
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_LT(reported[0] - t, 1.0);
}

TEST_F(WatcherTest, AFileThatStaysHalfWrittenIsReportedAndSoIsItsCompletion) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    write(path, "<PelkBlueprint name='w'><Solid na");
    EXPECT_EQ(pollFor(watcher, 0.3, 1.0).size(), 1U);
    write(path, "me='a'/></PelkBlueprint>\n", std::ios::app);
    EXPECT_EQ(pollFor(watcher, 1.3, 1.0).size(), 1U);
}

TEST_F(WatcherTest, ARemovedFileIsReportedAndAChangeMarkedSeenIsNot) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    std::filesystem::remove(path);
    EXPECT_EQ(pollFor(watcher, 0.3, 1.0).size(), 1U);
    write(path, "<PelkBlueprint name='back'/>\n");
    watcher.markSeen();  // read already (F5)
    EXPECT_TRUE(pollFor(watcher, 1.3, 1.0).empty());
}

// ---------------------------------------------------------------- history

// A crate falling onto a ground, a pendulum on a joint that breaks when the
// crate lands on it, recorded step by step.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        simulator.reset(pelk::createSimulator(pelk::Vec3(0.0F, -19.62F, 0.0F), 0.01F));
        pelk::Solid* ground = simulator->createSolid(true, pelk::Matrix44());
        float plane[4] = {0.0F, 1.0F, 0.0F, 0.0F};
        ground->addPlane(plane, pelk::defaultMaterial);
        crate = box(0.0F, 3.0F, 0.0F);
    }

    pelk::Solid* box(float x, float y, float z) {
        pelk::Matrix44 pose;
        pose.translate(x, y, z);
        pelk::Solid* s = simulator->createSolid(false, pose);
        s->addBox(pelk::Vec3(1.0F, 1.0F, 1.0F), pelk::Matrix44(), pelk::defaultMaterial);
        return s;
    }

    std::vector<float> poses() const {
        std::vector<float> all;
        for (pelk::Solid* s : simulator->getSolids()) {
            const float* m = static_cast<const pelk::Solid*>(s)->getTransform().data();
            all.insert(all.end(), m, m + 16);
        }
        return all;
    }

    std::unique_ptr<pelk::Simulator> simulator;
    pelk::Solid* crate = nullptr;
};

TEST_F(HistoryTest, KeepsTenSecondsOfStepsAndStepsBackAndForwardToTheRecordedPoses) {
    PhysicsHistory history(1.0F);  // 100 steps of 0.01 s, and the present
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

TEST_F(HistoryTest, GoingOnFromAStepBackForgetsTheStepsAfterIt) {
    PhysicsHistory history;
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

TEST_F(HistoryTest, AJointBrokenAfterARecordedStepIsCountedWhenSteppingBackAcrossIt) {
    pelk::Matrix44 hook;
    hook.translate(4.0F, 2.0F, 0.0F);
    pelk::Solid* post = simulator->createSolid(true, hook);
    post->addBox(pelk::Vec3(0.2F, 0.2F, 0.2F), pelk::Matrix44(), pelk::defaultMaterial);
    pelk::Solid* weight = box(4.0F, 1.0F, 0.0F);
    pelk::Joint* rope = simulator->createFixedJoint(post, weight);
    rope->setBreakMode(pelk::THRESHOLD_MODE, 1.0F, 0.0F);  // gives at once
    PhysicsHistory history;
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
void settle(pelk::Simulator& simulator, const pelk::Solid& crate) {
    for (int i = 0; i < 1000 && !crate.isAsleep(); ++i) {
        simulator.step();
    }
    ASSERT_TRUE(crate.isAsleep());
}

TEST_F(HistoryTest, HoldsItsMemoryFromTheStartAndNeverMore) {
    PhysicsHistory history(0.5F);
    history.attach(simulator.get());
    const size_t atStart = history.getMemoryBytes();
    pelk::SimulatorState one;
    simulator->captureState(one);
    EXPECT_GE(atStart, history.getCapacity() * one.getMemoryBytes());
    for (int i = 0; i < 200; ++i) {
        simulator->step();
    }
    EXPECT_EQ(history.getSize(), history.getCapacity());
    const size_t full = history.getMemoryBytes();
    // Bullet's record of a state holds its contact points: the states grow
    // once the crate has landed, and no more after that.
    if (simulator->getEngine() != pelk::ENGINE_BULLET) {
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
TEST_F(HistoryTest, MakesTheStatesBeyondItsFirstShareAsStepsNeedThemAndNoMoreOnceFull) {
    crate->setPosition(0.0F, 30.0F, 0.0F);  // falls for longer than is kept
    PhysicsHistory::Memory memory;
    memory.madeAtAttach = 0;
    PhysicsHistory history(0.5F, memory);  // 50 steps and the present
    history.attach(simulator.get());
    pelk::SimulatorState one;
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

TEST_F(HistoryTest, AWorldAtRestKeepsAllItsStepsInOneState) {
    settle(*simulator, *crate);
    PhysicsHistory history(1.0F, PhysicsHistory::Memory{0, 0});  // the least: two states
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

class HistoryBudgetTest : public HistoryTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(HistoryBudgetTest, KeepsTheNewestStepsTheBudgetHolds) {
    const BudgetCase& c = GetParam();
    crate->setPosition(0.0F, 30.0F, 0.0F);
    pelk::SimulatorState one;
    simulator->captureState(one);
    // A little over the states asked for: a state may grow by a few bytes.
    PhysicsHistory::Memory memory;
    memory.budget = c.statesInBudget * (one.getMemoryBytes() + 64);
    PhysicsHistory history(1.0F, memory);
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

INSTANTIATE_TEST_SUITE_P(Budgets, HistoryBudgetTest,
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

TEST_F(HistoryTest, ASleepingSolidMovedBetweenStepsComesBackExactlyAtEveryRecordedStep) {
    settle(*simulator, *crate);
    PhysicsHistory history;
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
    crate->setWorldLinearVelocity(pelk::Vec3(2.0F, 0.0F, 0.0F));  // the next step stops it
    frames(5);
    crate->pushWorldForce(pelk::Vec3(0.0F, 400.0F, 0.0F), 0.05F);  // wakes it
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

TEST_F(HistoryTest, AfterALongRestTheRingWrapsPastTheSharedStateAndKeepsIt) {
    settle(*simulator, *crate);
    PhysicsHistory history(1.0F);  // 101 steps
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

// ---------------------------------------------------------------- texts

struct StatusCase {
    const char* name;
    StatusPanel::Line line;
    bool shown;
    const char* text;
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, SaysWhatDiffersFromNormalPlay) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(StatusPanel::isShown(c.line), c.shown);
    EXPECT_EQ(StatusPanel::text(c.line), c.text);
}

StatusPanel::Line line(bool paused, std::uint64_t steps, double seconds, const char* scale,
                       double rewound = 0.0, size_t joints = 0, size_t solids = 0,
                       std::uint64_t fires = 0) {
    StatusPanel::Line l;
    l.paused = paused;
    l.steps = steps;
    l.seconds = seconds;
    l.timeScale = scale;
    l.rewound = rewound;
    l.jointsGone = joints;
    l.solidsGone = solids;
    l.firesGone = fires;
    return l;
}

#define DOT " \xC2\xB7 "
#define TIMES "\xC3\x97"

INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTest,
    ::testing::Values(StatusCase{"NormalPlay", line(false, 812, 8.12, ""), false,
                                 "step 812" DOT "8.12 s"},
                      StatusCase{"Paused", line(true, 1234, 12.34, ""), true,
                                 "PAUSED" DOT "step 1234" DOT "12.34 s"},
                      StatusCase{"SlowMotion", line(false, 50, 0.5, TIMES "1/4"), true,
                                 "step 50" DOT "0.50 s" DOT "time " TIMES "1/4"},
                      StatusCase{"Rewound", line(true, 880, 8.8, "", 1.2), true,
                                 "PAUSED" DOT "step 880" DOT "8.80 s" DOT "rewound 1.20 s"},
                      StatusCase{"RewoundAcrossABreakAndAFire",
                                 line(true, 10, 0.1, TIMES "2", 3.5, 1, 0, 2), true,
                                 "PAUSED" DOT "step 10" DOT "0.10 s" DOT "time " TIMES "2" DOT
                                 "rewound 3.50 s" DOT "gone since then: 1 joint, 2 fires"},
                      StatusCase{"ManyGone", line(true, 10, 0.1, "", 0.01, 2, 1, 1), true,
                                 "PAUSED" DOT "step 10" DOT "0.10 s" DOT "rewound 0.01 s" DOT
                                 "gone since then: 2 joints, 1 solid, 1 fire"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST(HelpPanelTest, ListsEveryKeyOfTheProgramAndTheState) {
    int count = 0;
    const HelpPanel::Key* keys = HelpPanel::keys(count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.emplace_back(keys[i].key);
        EXPECT_STRNE(keys[i].action, "");
    }
    for (const char* key : {"W A S D",     "mouse",
                            "left button", "1",
                            "2",           "Space",
                            "N",           "[  ]",
                            "Left  Right", "Backspace",
                            "F5",          "Enter",
                            "H",           "C",
                            "J",           "B",
                            "G",           "I",
                            "V",           "drop a file",
                            "F",           "Print Screen",
                            "R",           "P",
                            "Escape"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), key), names.end()) << key;
    }

    HelpPanel::State state;
    state.paused = true;
    state.timeScale = TIMES "1/2";
    state.recordedSeconds = 8.3;
    state.historySeconds = 10.0;
    EXPECT_EQ(HelpPanel::stateText(state),
              "paused, time " TIMES "1/2\nrecording: 8.30 s of the last 10.00 s");
    state.rewoundSeconds = 1.25;
    state.paused = false;
    EXPECT_EQ(HelpPanel::stateText(state), "running, time " TIMES
                                           "1/2\nrecording: 8.30 s of the last 10.00 s\n"
                                           "showing the step 1.25 s back");
    state.rewoundSeconds = 0.0;
    state.recordedSeconds = 1.9;
    state.historyLimited = true;
    EXPECT_EQ(HelpPanel::stateText(state),
              "running, time " TIMES
              "1/2\nrecording: 1.90 s of the last 10.00 s (all that its memory holds)");
}

TEST(ErrorPanelTest, ShowsWhatHappenedTheFileAndEachMessageUntilDismissed) {
    ErrorPanel panel;
    EXPECT_FALSE(panel.isVisible());
    std::vector<pelk::LogRecord> records;
    records.push_back(
        {pelk::LOG_ERROR, "pelk::BlueprintManager::loadFile", "Failed to load XML file: w.xml"});
    records.push_back({pelk::LOG_WARNING, "pelk::BlueprintManager::loadJoint", "Odd joint"});
    panel.show("The blueprint has errors: kept the running scene", "w.xml", records);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.text(),
              "The blueprint has errors: kept the running scene\n"
              "w.xml\n"
              "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: w.xml\n"
              "Warning in pelk::BlueprintManager::loadJoint: Odd joint\n"
              "Enter: dismiss    F5: read the file again");

    std::vector<pelk::LogRecord> many(ErrorPanel::MAX_SHOWN + 3, records[0]);
    panel.show("h", "f", many);
    EXPECT_NE(panel.text().find("and 3 more on standard output"), std::string::npos);
    panel.dismiss();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.getEntries().empty());
}

}  // namespace
