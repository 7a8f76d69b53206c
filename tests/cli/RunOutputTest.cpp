// pelk run's records, read back from CSV and from JSON lines, hold exactly
// the floats an in-process simulation of the same steps gives, bit for bit;
// and its summary tells the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliSupport.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

using clitest::runPelk;

// Reads JSON numbers with strtof, as the floats they were written from.
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                       std::uint64_t, float>;

// 300 steps of 0.01 s make the 3 s run. Recording every 7th step, step 0 included, gives steps 0,
// 7, ..., 294, which is 43 recorded steps.
constexpr int kSteps = 300;
constexpr int kEvery = 7;

// One recorded row: the step, then time and the 13 state floats, as bits.
struct Row {
    long long step = 0;
    std::string solid;
    std::vector<std::uint32_t> bits;  // time, x y z, qw qx qy qz, vx vy vz
    bool asleep = false;
};

// memcpy takes the float's bits without breaking aliasing rules. Comparing bits is then exact,
// tells -0 from 0, and makes equal NaNs compare equal.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The rows an in-process simulation of the shipped scene gives for the same
// steps: the demo's gravity and step, advance called once per step.
std::vector<Row> inProcessRows() {
    const std::vector<pelk::Blueprint> read =
        pelk::BlueprintManager::getInstance().readFile(clitest::kShippedScene);
    // The same gravity and step that the run command uses by default, as its summary lines state.
    std::unique_ptr<pelk::Simulator> sim(
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.01f));
    const pelk::BlueprintInstance instance = sim->instantiateBlueprint(read.at(0));
    std::vector<Row> rows;
    for (int step = 0; step <= kSteps; ++step) {
        // Step 0 is recorded before any advance, so the first rows hold the initial state.
        if (step > 0) {
            sim->advance(0.01f);
        }
        if (step % kEvery != 0) {
            continue;
        }
        // The time is the step count times the float 0.01 widened to double, then rounded to
        // float. For step 7 that is 7 × 0.0099999998, about 0.07, and pelk's written time must
        // match it to the bit.
        const float time = static_cast<float>(step * static_cast<double>(0.01f));
        // Rows follow the iteration order of instance.solids, and pelk's output must list solids
        // in the same order for the row-by-row comparison to hold.
        for (const auto& entry : instance.solids) {
            const pelk::Solid& s = *entry.second.solid;
            const pelk::Point3 p = s.getPosition();
            const pelk::Quaternion q = s.getOrientation();
            const pelk::Vec3 v = s.getWorldLinearVelocity();
            Row row;
            row.step = step;
            row.solid = entry.first;
            for (float f : {time, p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z}) {
                row.bits.push_back(bitsOf(f));
            }
            row.asleep = s.isAsleep();
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<Row> csvRows(const std::string& text, std::string& header) {
    // An empty text returns no rows and leaves header untouched.
    std::vector<std::string> lines = clitest::linesOf(text);
    std::vector<Row> rows;
    if (lines.empty()) {
        return rows;
    }
    header = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<std::string> fields;
        // Splits at every comma without honouring quotes, which suits only solid names with no
        // commas. A quoted name is checked on the raw line in a later test.
        for (std::string field; std::getline(in, field, ',');) {
            fields.push_back(field);
        }
        // The 14 columns are step, time, solid, the ten state values and asleep. A row with any
        // other count fails and is skipped.
        EXPECT_EQ(fields.size(), 14u) << lines[i];
        if (fields.size() != 14u) {
            continue;
        }
        Row row;
        row.step = std::atoll(fields[0].c_str());
        row.solid = fields[2];
        // Fields 1 and 3 to 12 give the 11 floats, skipping the solid name and asleep. strtof
        // parses straight to float, so the written text must round-trip to the same bits.
        for (size_t f = 1; f < 14; ++f) {
            if (f != 2 && f != 13) {
                row.bits.push_back(bitsOf(std::strtof(fields[f].c_str(), nullptr)));
            }
        }
        // Only "1" counts as asleep.
        row.asleep = fields[13] == "1";
        rows.push_back(row);
    }
    return rows;
}

std::vector<Row> jsonRows(const std::string& text) {
    std::vector<Row> rows;
    for (const std::string& line : clitest::linesOf(text)) {
        // Each line is one JSON object; a malformed line throws during parse and fails the test.
        const FloatJson j = FloatJson::parse(line);
        Row row;
        row.step = j.at("step").get<long long>();
        row.solid = j.at("solid").get<std::string>();
        row.bits.push_back(bitsOf(j.at("time").get<float>()));
        // time plus position (3), orientation (4) and velocity (3) makes 11 floats, the same count
        // as a CSV row, taken in each array's own order.
        for (const char* key : {"position", "orientation", "velocity"}) {
            for (const FloatJson& value : j.at(key)) {
                row.bits.push_back(bitsOf(value.get<float>()));
            }
        }
        row.asleep = j.at("asleep").get<bool>();
        rows.push_back(row);
    }
    return rows;
}

void expectSameRows(const std::vector<Row>& got, const std::vector<Row>& expected) {
    // ASSERT returns on a size mismatch before any row is indexed. SCOPED_TRACE then labels each
    // failure with its row, step and solid.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": step " + std::to_string(expected[i].step) +
                     ", solid " + expected[i].solid);
        EXPECT_EQ(got[i].step, expected[i].step);
        EXPECT_EQ(got[i].solid, expected[i].solid);
        EXPECT_EQ(got[i].bits, expected[i].bits);
        EXPECT_EQ(got[i].asleep, expected[i].asleep);
    }
}

std::vector<std::string> runArguments(const std::string& out) {
    // to_string(300 / 100.0) passes "3.000000" seconds, and every is passed as "7".
    return {"run",       clitest::kShippedScene,
            "--seconds", std::to_string(kSteps / 100.0),
            "--out",     out,
            "--every",   std::to_string(kEvery)};
}

TEST(RunOutput, CsvReadsBackAsTheInProcessSimulationBitForBit) {
    const clitest::Scratch dir;
    const clitest::Outcome outcome = runPelk(runArguments(dir.file("run.csv")));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::string header;
    const std::vector<Row> rows = csvRows(clitest::readFile(dir.file("run.csv")), header);
    EXPECT_EQ(header, "step,time,solid,x,y,z,qw,qx,qy,qz,vx,vy,vz,asleep");
    expectSameRows(rows, inProcessRows());
}

TEST(RunOutput, JsonLinesReadBackAsTheInProcessSimulationBitForBit) {
    const clitest::Scratch dir;
    const clitest::Outcome outcome = runPelk(runArguments(dir.file("run.jsonl")));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    expectSameRows(jsonRows(clitest::readFile(dir.file("run.jsonl"))), inProcessRows());
}

TEST(RunOutput, SummaryTellsTheRun) {
    const clitest::Scratch dir;
    // Of the 11 summary lines, those with machine-dependent values (engine, wall and cpu time,
    // real-time factor, contacts) are checked only by their prefix.
    const clitest::Outcome outcome = runPelk(runArguments(dir.file("run.csv")));
    const std::vector<std::string> lines = clitest::linesOf(outcome.out);
    ASSERT_EQ(lines.size(), 11u) << outcome.out;
    EXPECT_EQ(lines[0], "blueprint      vostrel (" + clitest::kShippedScene + ")");
    EXPECT_EQ(lines[1].rfind("engine         ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "gravity        (0, -19.62, 0) m/s^2, twice Earth's, as in the programs");
    EXPECT_EQ(lines[3], "steps          300 of 0.01 s");
    EXPECT_EQ(lines[4], "simulated      3.000 s");
    EXPECT_EQ(lines[5].rfind("wall time      ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("cpu time       ", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7].rfind("real-time      ", 0), 0u) << lines[7];
    EXPECT_EQ(lines[7].back(), 'x');
    EXPECT_EQ(lines[8].rfind("contacts       ", 0), 0u) << lines[8];
    EXPECT_NE(lines[8], "contacts       0.0 per step") << "the crates stand on the ground";
    EXPECT_EQ(lines[9], "joints broken  0 of 13");
    EXPECT_EQ(lines[10], "recorded       43 steps of 47 solids to " + dir.file("run.csv"));
}

// The summary names what the run stood on: the engine the environment
// chose (on ODE with the root space that --space or PELK_SPACE chose, and
// the threads that --threads or PELK_THREADS chose, else one), the gravity
// and the step, whether given or by default.
TEST(RunOutput, SummaryNamesEngineGravityAndStep) {
    // engine, space and threads become environment variables. An empty string still sets a
    // variable, present but empty.
    struct Case {
        std::vector<std::string> options;
        const char* engine;
        const char* space;    // PELK_SPACE
        const char* threads;  // PELK_THREADS
        std::string engineLine;
        const char* gravityLine;
        const char* stepsLine;
    };
    // Case 2: bullet reports 1 thread even with PELK_THREADS=4. Case 4: space and threads come
    // from the environment alone. Case 5: the options win over the environment, with "HASH" taking
    // the place of sap and reported as hash, and 2 threads taking the place of 4.
    const Case cases[] = {
        {{},
         "",
         "",
         "",
         "engine         ode, hash root space, 1 thread",
         "gravity        (0, -19.62, 0) m/s^2, twice Earth's, as in the programs",
         "steps          10 of 0.01 s"},
        {{"--gravity", "0,-9.81,0", "--step", "0.005"},
         "bullet",
         "",
         "4",
         "engine         bullet, 1 thread (this Bullet has no task scheduler)",
         "gravity        (0, -9.81, 0) m/s^2",
         "steps          20 of 0.005 s"},
        {{"--gravity", "1.5,0,-2", "--space", "sap", "--threads", "1"},
         "ode",
         "",
         "",
         "engine         ode, sap root space, 1 thread",
         "gravity        (1.5, 0, -2) m/s^2",
         "steps          10 of 0.01 s"},
        {{},
         "ode",
         "quadtree",
         "3",
         "engine         ode, quadtree root space, 3 threads",
         "gravity        (0, -19.62, 0) m/s^2, twice Earth's, as in the programs",
         "steps          10 of 0.01 s"},
        {{"--space", "HASH", "--threads", "2"},
         "ode",
         "sap",
         "4",
         "engine         ode, hash root space, 2 threads",
         "gravity        (0, -19.62, 0) m/s^2, twice Earth's, as in the programs",
         "steps          10 of 0.01 s"},
    };
    for (const Case& c : cases) {
        // clean.xml for 0.1 s gives 10 steps of 0.01 s, or 20 steps with --step 0.005.
        std::vector<std::string> arguments = {"run", "clean.xml", "--seconds", "0.1"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const clitest::Outcome outcome = runPelk(
            arguments, clitest::kData,
            {{"PELK_ENGINE", c.engine}, {"PELK_SPACE", c.space}, {"PELK_THREADS", c.threads}});
        const std::vector<std::string> lines = clitest::linesOf(outcome.out);
        ASSERT_GE(lines.size(), 4u) << outcome.out;
        EXPECT_EQ(lines[1], c.engineLine);
        EXPECT_EQ(lines[2], c.gravityLine);
        EXPECT_EQ(lines[3], c.stepsLine);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
}

// A joint that must break: a crate hangs from a fixed post by a joint far
// too weak for its weight.
TEST(RunOutput, SummaryCountsBrokenJointsAndQuietPrintsNothing) {
    const clitest::Scratch dir;
    // The joint's breakThresh is 0.001 while the crate hangs below the post, so the test expects
    // it to break within 0.5 s.
    const std::string file = dir.write(
        "weak.xml",
        "<S><PelkBlueprint name='weak'>"
        "<Solid name='post'><Params><Param static='true'/></Params>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid>"
        "<Solid name='crate'><Offset><Transform type='translate' x='0' y='-1.5' z='0'/></Offset>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid>"
        "<Joint name='glue' type='fixed'>"
        "<Params kd='0.5' ks='0.5' breakMode='threshold' breakThresh='0.001' accumThresh='0'/>"
        "<Anchor x='0' y='-1' z='0'/><Solids name1='crate' name2='post'/></Joint>"
        "</PelkBlueprint></S>");
    const clitest::Outcome outcome = runPelk({"run", file, "--seconds", "0.5"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The leading and trailing newlines make the match a whole summary line.
    EXPECT_NE(outcome.out.find("\njoints broken  1 of 1\n"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("recorded"), std::string::npos) << "nothing recorded without --out";

    // With --quiet, both streams must stay empty even though the joint breaks.
    const clitest::Outcome quiet = runPelk({"run", file, "--seconds", "0.5", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

TEST(RunOutput, LayerMessagesGoToStandardErrorWhereTheyArise) {
    const clitest::Outcome outcome = runPelk({"run", "joints.xml", "--seconds", "0.05"});
    // Exit status 1 is expected because the layer reported errors, even though the run itself
    // completes.
    EXPECT_EQ(outcome.status, 1) << "the layer reported errors: the world is not all the file says";
    // The reader's, with the element path below; then instantiation's and
    // the engine's, located by their records.
    const std::string expected[] = {
        "joints.xml:37:5: error: Anchor element missing\n  PelkBlueprint[joints]/Joint[cut]\n",
        "joints.xml:15:5: error: Joint ghost refers to a nonexistant Solid\n",
        "joints.xml:31:5: error: A hinge-2 joint needs two dynamic solids; no joint created\n",
        "joints.xml:41:5: warning: Stop stiffness 1.5 is outside 0 to 1; using 1\n",
    };
    // Each message is searched for anywhere in stderr, so only its presence and wording are
    // checked, not its order.
    for (const std::string& text : expected) {
        EXPECT_NE(outcome.err.find(text), std::string::npos) << text << "in\n" << outcome.err;
    }
    EXPECT_EQ(outcome.out.rfind("blueprint      joints (joints.xml)\n", 0), 0u);
    EXPECT_NE(outcome.out.find("\njoints broken  1 of 2\n"), std::string::npos)
        << "the hinge with a break threshold of 0 breaks at once";
}

TEST(RunOutput, NamesAreQuotedWhereTheFormatNeedsIt) {
    const clitest::Scratch dir;
    // The XML name 'a,&quot;b&quot;' is a,"b", which holds both a comma and quotes.
    const std::string file = dir.write(
        "names.xml",
        "<S><PelkBlueprint name='n'>"
        "<Solid name='a,&quot;b&quot;'><Shape type='sphere'><Dimensions radius='1'/></Shape>"
        "</Solid></PelkBlueprint></S>");
    ASSERT_EQ(runPelk({"run", file, "--seconds", "0.01", "--out", dir.file("n.csv")}).status, 0);
    ASSERT_EQ(runPelk({"run", file, "--seconds", "0.01", "--out", dir.file("n.jsonl")}).status, 0);
    const std::vector<std::string> csv = clitest::linesOf(clitest::readFile(dir.file("n.csv")));
    // A 0.01 s run is one step, so there are rows for step 0 and step 1: with the header that is 3
    // CSV lines, against 2 JSON lines.
    ASSERT_EQ(csv.size(), 3u);
    // CSV wraps the name in quotes and doubles its inner quotes. The first 14 characters are
    // 0,0,"a,""b""",
    EXPECT_EQ(csv[1].substr(0, 14), "0,0,\"a,\"\"b\"\"\",");
    const std::vector<std::string> json = clitest::linesOf(clitest::readFile(dir.file("n.jsonl")));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(FloatJson::parse(json[1]).at("solid"), "a,\"b\"");
}

// What a long run shows on a terminal: the progress bar on standard error,
// redrawn in place and cleared at the end. Anywhere else nothing.
TEST(RunOutput, ProgressBarShowsOnlyOnATerminalAndOnlyForLongRuns) {
    // Long enough to pass a second here and now, about four: a short run
    // first tells how fast this machine steps the scene.
    const clitest::Outcome probe = runPelk({"run", clitest::kShippedScene, "--seconds", "100"});
    const size_t at = probe.out.find("wall time      ");
    ASSERT_NE(at, std::string::npos) << probe.out;
    // The 15 characters skipped are the label; atof stops at the unit. A floor of 1 ms keeps the
    // division below from dividing by zero.
    const double probeSeconds = std::max(1e-3, std::atof(probe.out.c_str() + at + 15));
    // The run is scaled so it takes about 4 s of wall time: if 100 simulated seconds took 0.5 s,
    // it asks for 800. The result is clamped to 100–100000.
    const double seconds = std::min(100000.0, std::max(100.0, 100.0 * 4.0 / probeSeconds));
    const std::vector<std::string> longRun = {"run", clitest::kShippedScene, "--seconds",
                                              std::to_string(static_cast<long>(seconds))};
    int terminal = -1;
    // forkpty makes a pseudo-terminal the child's stdio, so pelk sees stderr as a terminal. stdout
    // is then sent to /dev/null, leaving only stderr, the bar, to reach the test through the
    // master side.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<std::string> args = {PELK_TOOL};
        args.insert(args.end(), longRun.begin(), longRun.end());
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(PELK_TOOL, argv.data());
        // If execv fails the child exits at once with 127 instead of going on to run the test
        // code.
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        // read returns 0 or -1 once the child's side of the terminal has closed.
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // the child closed its side: it has ended
        }
        shown.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The bar is drawn from the start of the line with "\r[" and shows " of N " with N the total
    // steps, seconds × 100. It ends with a carriage return and an erase-to-end-of-line sequence.
    EXPECT_EQ(shown.rfind("\r[", 0), 0u) << shown.substr(0, 200);
    EXPECT_NE(shown.find("%  step "), std::string::npos);
    EXPECT_NE(shown.find(" of " + std::to_string(static_cast<long>(seconds) * 100) + "  "),
              std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << "the bar is cleared at the end";

    // The same long run through runPelk, where stderr is a file rather than a terminal.
    const clitest::Outcome elsewhere = runPelk(longRun);
    EXPECT_EQ(elsewhere.status, 0);
    EXPECT_EQ(elsewhere.err, "") << "no bar when standard error is not a terminal";
}

}  // namespace

TEST(BenchOutput, TellsRatesStepTimesTheEnginesSplitAndTheRealTimeFactor) {
    const clitest::Outcome outcome =
        runPelk({"bench", clitest::kShippedScene, "--steps", "40", "--repeat", "2"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::vector<std::string> lines = clitest::linesOf(outcome.out);
    // The 6 lines are the blueprint, steps, steps/s, ms per step, split and real-time. Two repeats
    // of 40 steps are reported as "2 x 40".
    ASSERT_EQ(lines.size(), 6u) << outcome.out;
    EXPECT_EQ(lines[0].rfind("blueprint      vostrel (" + clitest::kShippedScene + "): ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "steps          2 x 40 of 10 ms");
    EXPECT_EQ(lines[2].rfind("steps/s        ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("ms per step    median ", 0), 0u) << lines[3];
    // The three parts of the step time add up to the whole.
    double collision = -1.0;
    double solver = -1.0;
    double layer = -1.0;
    // sscanf returns 3 only when all three numbers match; %% matches a literal percent sign.
    ASSERT_EQ(std::sscanf(lines[4].c_str(),
                          "split          collision %lf %%  solver %lf %%  layer %lf %%",
                          &collision, &solver, &layer),
              3)
        << lines[4];
    EXPECT_GT(collision, 0.0);
    EXPECT_GT(solver, 0.0);
    EXPECT_GT(layer, 0.0);
    // The tolerance of 0.2 allows for rounding in the three printed percentages.
    EXPECT_NEAR(collision + solver + layer, 100.0, 0.2);
    EXPECT_EQ(lines[5].rfind("real-time      ", 0), 0u) << lines[5];
}
