#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

const char* const kChildFlag = "--determinism-child";
const char* const kBlueprintName = "vostrel";

// The demo's world: its gravity and step.
const pelk::Vec3 kGravity(0.0f, -19.62f, 0.0f);
constexpr float kStepSize = 0.01f;
constexpr int kAdvances = 300;

// Frame times as a real loop hands them in: uneven, with remainders carried
// over, now and then a long frame that hits the ten-step cap.
float elapsedFor(int frame) {
    static const float kPattern[] = {0.0167f, 0.0333f, 0.0071f, 0.0204f, 0.25f,
                                     0.0f,    0.0119f, 0.0500f, 0.0167f, 0.0049f};
    return kPattern[frame % 10];
}

const pelk::Blueprint& blueprint() {
    static const pelk::Blueprint bp = [] {
        pelk::BlueprintManager::getInstance().loadFile(VOSTREL_BLUEPRINT_FILE);
        return pelk::BlueprintManager::getInstance().getBlueprint(kBlueprintName);
    }();
    return bp;
}

// One world made from the blueprint, and its state written as exact bits.
class World {
public:
    World() : sim_(pelk::createSimulator(kGravity, kStepSize)) {
        instance_ = sim_->instantiateBlueprint(blueprint());
        // Something to move besides gravity: one push on every dynamic solid.
        int i = 0;
        for (const auto& entry : instance_.solids) {
            pelk::Solid* s = entry.second.solid;
            if (s != nullptr && !s->isStatic()) {
                s->pushWorldForce(pelk::Vec3(static_cast<float>(i % 3) - 1.0f, 5.0f, 0.5f), 0.2f);
            }
            ++i;
        }
    }

    void advance(int frame) { sim_->advance(elapsedFor(frame)); }

    // Every solid by name: its pose matrix and velocities as hexadecimal bit
    // patterns, so that any difference in any bit shows.
    std::string state() const {
        std::ostringstream out;
        out << std::hex << std::setfill('0');
        for (const auto& entry : instance_.solids) {
            const pelk::Solid* s = entry.second.solid;
            out << entry.first;
            for (int i = 0; i < 16; ++i) {
                out << ' ' << std::setw(8) << bits(s->getTransform()[i]);
            }
            const pelk::Vec3 v = s->getWorldLinearVelocity();
            const pelk::Vec3 w = s->getWorldAngularVelocity();
            for (float f : {v.x, v.y, v.z, w.x, w.y, w.z}) {
                out << ' ' << std::setw(8) << bits(f);
            }
            out << '\n';
        }
        out << "joints " << sim_->getNumJoints() << '\n';
        return out.str();
    }

    size_t numSolids() const { return instance_.solids.size(); }

private:
    static uint32_t bits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    std::unique_ptr<pelk::Simulator> sim_;
    pelk::BlueprintInstance instance_;
};

// The state after every one of kAdvances frames, one block per frame.
std::string runAlone() {
    World world;
    std::string trace;
    for (int frame = 0; frame < kAdvances; ++frame) {
        world.advance(frame);
        trace += world.state();
    }
    return trace;
}

std::string executablePath() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The first line where two traces differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream ia(a);
    std::istringstream ib(b);
    std::string la;
    std::string lb;
    for (int line = 1; std::getline(ia, la) && std::getline(ib, lb); ++line) {
        if (la != lb) {
            return "line " + std::to_string(line) + ":\n  " + la + "\n  " + lb;
        }
    }
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

TEST(Determinism, BlueprintHasMovingSolidsAndJoints) {
    ASSERT_GT(blueprint().getNumSolids(), 10);
    ASSERT_GT(blueprint().getNumJoints(), 0);
    World world;
    const std::string start = world.state();
    for (int frame = 0; frame < 50; ++frame) {
        world.advance(frame);
    }
    // A trace of a world at rest would prove nothing.
    EXPECT_NE(start, world.state());
}

// Two worlds stepped in turn: nothing one world does may leak into the other
// through state the engine keeps for the whole process.
TEST(Determinism, TwoSimulatorsInOneProcessInterleaved) {
    World a;
    World b;
    for (int frame = 0; frame < kAdvances; ++frame) {
        a.advance(frame);
        b.advance(frame);
        const std::string sa = a.state();
        const std::string sb = b.state();
        ASSERT_TRUE(sa == sb) << "after advance " << frame << ", " << firstDifference(sa, sb);
    }
}

// One world run to the end, then a second one: the second must not depend
// on what the first left behind.
TEST(Determinism, TwoSimulatorsInOneProcessOneAfterTheOther) {
    const std::string first = runAlone();
    const std::string second = runAlone();
    ASSERT_TRUE(first == second) << firstDifference(first, second);
}

// The same run in a fresh process of this program gives the same bits as here
// (where other worlds have already run).
TEST(Determinism, TwoProcesses) {
    const std::string here = runAlone();
    const std::string out = ::testing::TempDir() + "determinism_child_" +
                            std::to_string(static_cast<long>(getpid())) + ".txt";
    const std::string command =
        "'" + executablePath() + "' " + kChildFlag + " '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string there = readFile(out);
    std::remove(out.c_str());
    ASSERT_FALSE(there.empty());
    ASSERT_TRUE(here == there) << firstDifference(here, there);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) {
        std::ofstream(argv[2], std::ios::binary) << runAlone();
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
