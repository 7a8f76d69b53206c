// The same bits at every thread count: a world stepped on 1, 2 or 4 threads
// ends in exactly the same poses and velocities, on the demo's scene and on
// piles of boxes that topple, with either solver. Rewind, replay and the
// determinism of runs all rest on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/SimulatorOptions.h"
#include "pelk/world/Solid.h"
#include "pelk/world/ThreadCount.h"
#include "support/PelkTestSupport.h"

namespace {

const pelk::Vec3 kGravity(0.0f, -19.62f, 0.0f);
constexpr float kStepSize = 0.01f;

std::unique_ptr<pelk::Simulator> simulatorOn(int threads, pelk::SolverQuality quality) {
    pelk::SimulatorOptions options;
    options.engine = pelktest::engine();
    options.threads = threads;
    std::unique_ptr<pelk::Simulator> sim = pelk::makeSimulator(kGravity, kStepSize, options);
    sim->setSolverQuality(quality);
    return sim;
}

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Every solid's pose and velocities as hexadecimal bit patterns.
std::string stateOf(const pelk::Simulator& sim) {
    std::ostringstream out;
    out << std::hex << std::setfill('0');
    for (const pelk::Solid* s : sim.getSolids()) {
        for (int i = 0; i < 16; ++i) {
            out << std::setw(8) << bits(s->getTransform()[i]) << ' ';
        }
        const pelk::Vec3 v = s->getWorldLinearVelocity();
        const pelk::Vec3 w = s->getWorldAngularVelocity();
        for (float f : {v.x, v.y, v.z, w.x, w.y, w.z}) {
            out << std::setw(8) << bits(f) << ' ';
        }
        out << (s->isAsleep() ? "asleep" : "awake") << '\n';
    }
    return out.str();
}

// The demo's scene, pushed about a little.
void buildShippedScene(pelk::Simulator& sim) {
    static const pelk::Blueprint bp = [] {
        pelk::BlueprintManager::getInstance().loadFile(VOSTREL_BLUEPRINT_FILE);
        return pelk::BlueprintManager::getInstance().getBlueprint("vostrel");
    }();
    const pelk::BlueprintInstance instance = sim.instantiateBlueprint(bp);
    int i = 0;
    for (const auto& entry : instance.solids) {
        pelk::Solid* s = entry.second.solid;
        if (s != nullptr && !s->isStatic()) {
            s->pushWorldForce(pelk::Vec3(static_cast<float>(i % 3) - 1.0f, 5.0f, 0.5f), 0.2f);
        }
        ++i;
    }
}

// Unit boxes in layers 1.5 m apart over a ground box, each set off its
// place by up to 5 cm, so that the pile topples as a user's pile does.
void buildPile(pelk::Simulator& sim, int count) {
    pelk::Solid* ground = sim.createSolid(true, pelktest::at(0.0f, -0.5f, 0.0f));
    ground->addBox(pelk::Vec3(200.0f, 1.0f, 200.0f), pelk::Matrix44(), pelk::defaultMaterial);
    const int side = 5;
    uint32_t seed = 12345u;
    const auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.1f;
    };
    for (int i = 0; i < count; ++i) {
        const int layer = i / (side * side);
        const int cell = i % (side * side);
        const float x = static_cast<float>(cell % side) * 1.5f + jitter();
        const float z = static_cast<float>(cell / side) * 1.5f + jitter();
        pelk::Solid* box = sim.createSolid(false, pelktest::at(x, 0.6f + 1.5f * layer, z));
        box->addBox(pelk::Vec3(1.0f, 1.0f, 1.0f), pelk::Matrix44(), pelk::defaultMaterial);
    }
}

struct Case {
    const char* name;
    std::function<void(pelk::Simulator&)> build;
    pelk::SolverQuality quality;
    int steps;
};

// The state after every 50 steps, and at the end.
std::string traceOf(const Case& c, int threads) {
    std::unique_ptr<pelk::Simulator> sim = simulatorOn(threads, c.quality);
    c.build(*sim);
    std::string trace;
    for (int step = 1; step <= c.steps; ++step) {
        sim->step();
        if (step % 50 == 0 || step == c.steps) {
            trace += "after step " + std::to_string(step) + '\n' + stateOf(*sim);
        }
    }
    return trace;
}

std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream ia(a);
    std::istringstream ib(b);
    std::string la;
    std::string lb;
    std::string at;
    for (int line = 1; std::getline(ia, la) && std::getline(ib, lb); ++line) {
        if (la.rfind("after", 0) == 0) {
            at = la;
        }
        if (la != lb) {
            return at + ", line " + std::to_string(line) + ":\n  " + la + "\n  " + lb;
        }
    }
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

class ThreadCountTest : public ::testing::TestWithParam<Case> {};

TEST_P(ThreadCountTest, EveryThreadCountGivesTheSameBits) {
    const Case& c = GetParam();
    const std::string alone = traceOf(c, 1);
    for (int threads : {2, 4}) {
        const std::string shared = traceOf(c, threads);
        ASSERT_TRUE(alone == shared)
            << c.name << " on " << threads << " threads, " << firstDifference(alone, shared);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, ThreadCountTest,
    ::testing::Values(Case{"ShippedScene", buildShippedScene, pelk::QUALITY_MEDIUM, 300},
                      Case{"PileOf300Boxes", [](pelk::Simulator& sim) { buildPile(sim, 300); },
                           pelk::QUALITY_MEDIUM, 300},
                      Case{"PileOf100BoxesExactSolver",
                           [](pelk::Simulator& sim) { buildPile(sim, 100); }, pelk::QUALITY_EXACT,
                           250}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The pile really moves while it is traced: a trace of boxes at rest would
// prove nothing.
TEST(ThreadCount, ThePileTopplesWhileItIsTraced) {
    std::unique_ptr<pelk::Simulator> sim = simulatorOn(2, pelk::QUALITY_MEDIUM);
    buildPile(*sim, 300);
    const std::string start = stateOf(*sim);
    int moving = 0;
    for (int step = 0; step < 300; ++step) {
        sim->step();
    }
    for (const pelk::Solid* s : sim->getSolids()) {
        moving += s->isStatic() ? 0 : 1;
    }
    EXPECT_NE(start, stateOf(*sim));
    EXPECT_EQ(moving, 300);
}

int processThreads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::atoi(line.c_str() + 8);
        }
    }
    return -1;
}

// A simulator's threads come with it and leave with it: a program that
// builds its world again and again (every reload) does not gather threads.
TEST(ThreadCount, ThreadsComeAndGoWithTheSimulator) {
    // A thread the runtime starts by itself with the first others (a
    // sanitizer's) is up before the count begins.
    simulatorOn(2, pelk::QUALITY_MEDIUM)->step();
    const int before = processThreads();
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<pelk::Simulator> sim = simulatorOn(4, pelk::QUALITY_MEDIUM);
        buildPile(*sim, 20);
        sim->step();
        const int expected = pelktest::onBullet() ? before : before + 4;
        EXPECT_EQ(processThreads(), expected) << "round " << round;
    }
    EXPECT_EQ(processThreads(), before);
}

// The count PELK_THREADS gives: the fallback when unset or empty, a whole
// number from 1 to 64 as it stands, anything else the fallback with a warning.
struct EnvironmentCase {
    const char* name;
    const char* value;  // null: unset
    int expected;
    const char* expectedOutput;
};

class ThreadCountEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    void TearDown() override { unsetenv("PELK_THREADS"); }
};

TEST_P(ThreadCountEnvironmentTest, ReadsWholeNumbersAndWarnsOfTheRest) {
    const EnvironmentCase& c = GetParam();
    if (c.value != nullptr) {
        setenv("PELK_THREADS", c.value, 1);
    } else {
        unsetenv("PELK_THREADS");
    }
    ::testing::internal::CaptureStdout();
    const int count = pelk::threadCountFromEnvironment(3);
    const pelk::SimulatorOptions options = pelk::SimulatorOptions::fromEnvironment(3);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, c.expected);
    EXPECT_EQ(options.threads, c.expected);
    // Once for the count alone and once for the options.
    EXPECT_EQ(output, std::string(c.expectedOutput) + c.expectedOutput);
}

#define PELK_THREADS_WARNING(text)                                              \
    "Warning in pelk::threadCountFromEnvironment: Unknown thread count \"" text \
    "\" in PELK_THREADS; using 3 (accepted: a whole number from 1 to 64)\n"

INSTANTIATE_TEST_SUITE_P(
    Values, ThreadCountEnvironmentTest,
    ::testing::Values(EnvironmentCase{"Unset", nullptr, 3, ""}, EnvironmentCase{"Empty", "", 3, ""},
                      EnvironmentCase{"Two", "2", 2, ""}, EnvironmentCase{"One", "1", 1, ""},
                      EnvironmentCase{"TheMost", "64", 64, ""},
                      EnvironmentCase{"Zero", "0", 3, PELK_THREADS_WARNING("0")},
                      EnvironmentCase{"TooMany", "65", 3, PELK_THREADS_WARNING("65")},
                      EnvironmentCase{"Negative", "-2", 3, PELK_THREADS_WARNING("-2")},
                      EnvironmentCase{"Fraction", "2.5", 3, PELK_THREADS_WARNING("2.5")},
                      EnvironmentCase{"Word", "two", 3, PELK_THREADS_WARNING("two")},
                      EnvironmentCase{"LeadingSpace", " 2", 3, PELK_THREADS_WARNING(" 2")}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
        return std::string(info.param.name);
    });

// One thread unless asked for more; a caller may give another fallback.
TEST(ThreadCount, TheDefaultIsOneThread) {
    unsetenv("PELK_THREADS");
    EXPECT_EQ(pelk::SimulatorOptions().threads, 1);
    EXPECT_EQ(pelk::SimulatorOptions::fromEnvironment().threads, 1);
    EXPECT_EQ(pelk::SimulatorOptions::fromEnvironment(pelk::machineThreadCount()).threads,
              pelk::machineThreadCount());
    EXPECT_GE(pelk::machineThreadCount(), 1);
}

}  // namespace
