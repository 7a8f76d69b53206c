// pelk determinism: the shipped scene runs identically twice in one process
// and once in a child process; a divergence planted in either of the other
// runs is found at its step and solid. The planting goes through
// PELK_DETERMINISM_PERTURB, a hook that exists for these tests only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliSupport.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"

namespace {

using clitest::runPelk;

// The solid the hook moves: the first dynamic one by name.
std::string firstDynamicSolid() {
    const std::vector<pelk::Blueprint> read =
        pelk::BlueprintManager::getInstance().readFile(clitest::kShippedScene);
    for (const auto& entry : read.at(0).getSolids()) {
        if (!entry.second.isStatic) {
            return entry.first;
        }
    }
    return std::string();
}

TEST(Determinism, ShippedSceneIsIdentical) {
    const clitest::Outcome outcome =
        runPelk({"determinism", clitest::kShippedScene, "--steps", "300"});
    EXPECT_EQ(outcome.out,
              "identical: 300 steps of 47 solids, two runs in this process and one in a child "
              "process\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

TEST(Determinism, PlantedDivergenceIsFoundAtItsStepAndSolid) {
    const std::string solid = firstDynamicSolid();
    ASSERT_FALSE(solid.empty());
    const struct {
        const char* plant;
        const char* step;
        const char* run;
    } cases[] = {
        {"second:77", "77", "the second run in this process"},
        {"child:120", "120", "the run in a child process"},
        {"second:1", "1", "the second run in this process"},
        {"child:300", "300", "the run in a child process"},
    };
    for (const auto& c : cases) {
        const clitest::Outcome outcome =
            runPelk({"determinism", clitest::kShippedScene, "--steps", "300"}, clitest::kData,
                    {{"PELK_DETERMINISM_PERTURB", c.plant}});
        EXPECT_EQ(outcome.out, std::string("differs at step ") + c.step + ", solid " + solid +
                                   ": " + c.run + "\n")
            << c.plant;
        EXPECT_EQ(outcome.status, 1) << c.plant;
    }
}

TEST(Determinism, PlantBeyondTheLastStepChangesNothing) {
    const clitest::Outcome outcome =
        runPelk({"determinism", clitest::kShippedScene, "--steps", "50"}, clitest::kData,
                {{"PELK_DETERMINISM_PERTURB", "child:51"}});
    EXPECT_EQ(outcome.out.rfind("identical: 50 steps", 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.status, 0);
}

TEST(Determinism, MessagesOfTheFileAreShownOnceAndTheRunsStillCompared) {
    const clitest::Outcome outcome = runPelk({"determinism", "joints.xml", "--steps", "20"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "identical: 20 steps of 4 solids, two runs in this process and one in a child "
              "process\n");
    const std::string once = "joints.xml:37:5: error: Anchor element missing\n";
    const size_t first = outcome.err.find(once);
    ASSERT_NE(first, std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find(once, first + 1), std::string::npos) << outcome.err;
}

}  // namespace
