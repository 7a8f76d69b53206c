#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BlueprintPath.h"
#include "pelk/world/PhysicsEngine.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every file of a folder of inputs, sorted; ".expect" files are the
// companions described below, not inputs.
std::vector<fs::path> inputsIn(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VOSTREL_FUZZ_DIR) / folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".expect") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string testName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

// An expected line as the engine under test prints it: the Bullet backend
// prints the ODE backend's lines under its own class names.
std::string onThisEngine(std::string line) {
    if (pelk::engineFromEnvironment() != pelk::ENGINE_BULLET) {
        return line;
    }
    // "pelk::ODESolid::ODESolid" names the class twice.
    const std::string ode = "::ODE";
    for (size_t at = line.find(ode); at != std::string::npos; at = line.find(ode, at)) {
        line.replace(at, ode.size(), "::Bullet");
    }
    return line;
}

// Whether an expected line holds on the engine under test; takes its engine
// prefix off.
bool forThisEngine(std::string& line) {
    const bool onBullet = pelk::engineFromEnvironment() == pelk::ENGINE_BULLET;
    for (const char* engine : {"ode: ", "bullet: "}) {
        const std::string prefix = engine;
        if (line.rfind(prefix, 0) == 0) {
            line = line.substr(prefix.size());
            return (prefix == "bullet: ") == onBullet;
        }
    }
    return true;
}

// Runs one input the way the fuzzer does and checks what the input's
// ".expect" file asks for, if it has one: every line of it must appear as a
// whole line of the layer's output, except these: "finite" requires every
// pose to be finite after the steps, "within D" every solid to have stayed
// within the distance D of the origin, "blueprints N" that N names gave a
// blueprint. The program runs on the engine PELK_ENGINE names; a line that
// starts with "ode: " or "bullet: " holds on that engine only.
class InputFile : public testing::TestWithParam<fs::path> {
protected:
    void runAndCheck() {
        const fs::path& input = GetParam();
        testing::internal::CaptureStdout();
        const vostrel_fuzz::PathOutcome outcome = vostrel_fuzz::runBytes(readFile(input));
        const std::string output = testing::internal::GetCapturedStdout();
        std::cout << input.filename().string() << ": " << outcome.blueprintsFound << " blueprints, "
                  << outcome.solids << " solids, " << outcome.joints << " joints, "
                  << outcome.nonFinitePoses << " non-finite poses, farthest " << outcome.farthest
                  << "\n";

        EXPECT_TRUE(outcome.checkerAgrees) << input << ": " << outcome.disagreement;

        fs::path expectFile = input;
        expectFile.replace_extension(".expect");
        if (!fs::exists(expectFile)) {
            return;
        }
        std::istringstream expected(readFile(expectFile));
        const std::string lines = "\n" + output;
        for (std::string line; std::getline(expected, line);) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            if (!forThisEngine(line)) {
                continue;
            }
            if (line == "finite") {
                EXPECT_EQ(outcome.nonFinitePoses, 0) << input;
            } else if (line.rfind("within ", 0) == 0) {
                EXPECT_LE(outcome.farthest, std::stof(line.substr(7))) << input;
            } else if (line.rfind("blueprints ", 0) == 0) {
                EXPECT_EQ(outcome.blueprintsFound, std::stoi(line.substr(11))) << input;
            } else {
                line = onThisEngine(line);
                EXPECT_NE(lines.find("\n" + line + "\n"), std::string::npos)
                    << input << " should print\n"
                    << line << "\nbut printed\n"
                    << output;
            }
        }
    }
};

class Regression : public InputFile {};
class Seed : public InputFile {};
// The broken files of the pelk tool's tests, each made to show one kind of
// finding: the checker must agree with the layer on every one.
class CheckerCase : public InputFile {};

TEST_P(Regression, RunsThroughTheWholePath) {
    runAndCheck();
}

TEST_P(Seed, RunsThroughTheWholePath) {
    runAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Regression, testing::ValuesIn(inputsIn("regressions")), testName);
INSTANTIATE_TEST_SUITE_P(Fuzz, Seed, testing::ValuesIn(inputsIn("corpus")), testName);

TEST_P(CheckerCase, RunsThroughTheWholePath) {
    runAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CheckerCase, testing::ValuesIn(inputsIn("../cli/data")), testName);

TEST(FindNames, TakesEveryNameAttributeOnceWithEntitiesResolved) {
    const std::string input =
        "<S><PelkBlueprint name='a'/><PelkBlueprint name = \"b&amp;c\"/>"
        "<Solid name='a'/><Solids name1='x' name2='y'/><X rename='z'/><Y name=q/></S>";
    EXPECT_EQ(vostrel_fuzz::findNames(input), (std::vector<std::string>{"a", "b&c"}));
}

TEST(FindNames, UnterminatedValueGivesNothing) {
    EXPECT_TRUE(vostrel_fuzz::findNames("<P name='abc").empty());
}

}  // namespace
