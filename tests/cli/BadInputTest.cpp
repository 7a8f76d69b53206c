// Bad input to the pelk program: unknown options and commands, missing
// files, directories, devices, pipes, files too large or too deep, NaN,
// negative and huge numbers. Each gives a clear message and exit status 2,
// promptly, never a crash or a hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CliSupport.h"

namespace {

using clitest::runPelk;

// Runs the pelk program as a child process on bad arguments, bad files and bad environment values,
// and compares its exit status, stdout and stderr exactly. runPelk takes the arguments, the
// directory the child runs in (the data directory here), extra environment variables and a limit
// of 30, and returns an Outcome that also says whether the child timed out or died of a signal.
// Errors from the argument parser end with kHelp, the hint to run --help, while errors found after
// parsing, about step totals or files, stand without it. Pipes, large files and links are made in
// a Scratch directory.
const std::string kHelp = "\nRun with --help for more information.\n";

// One bad command line and the full text it must put on stderr.
struct BadCase {
    std::vector<std::string> arguments;
    std::string err;  // everything on standard error
};

class BadArguments : public testing::TestWithParam<BadCase> {};

// Status 2 alone is not enough: no timeout and no signal rule out a hang or a crash, and stdout
// must stay empty.
TEST_P(BadArguments, SayWhatIsWrongAndExitWithStatus2) {
    const BadCase& c = GetParam();
    const clitest::Outcome outcome = runPelk(c.arguments, clitest::kData, {}, 30);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
}

// Number checks tell apart not a number, not finite, negative, not whole and out of range. For
// --every, -3 is negative but 0 is out of range; 1.5 and 1e9 are refused as counts because they
// are not whole; and 99999999999999999999 is reported as out of range, not as a parse failure.
// Totals are multiplied out: 1e6 s at 1e-5 s is 1e11 steps, above 1e9, and bench's 1e8 steps ×
// 1000 repeats is 1e11, above 2e7. empty.xml is reported twice, by the loader and by run.
const BadCase kBadArguments[] = {
    {{}, "A subcommand is required" + kHelp},
    {{"frobnicate", "clean.xml"},
     "pelk: unknown command 'frobnicate'; the commands are check, run, bench and determinism" +
         kHelp},
    {{"check"}, "FILE is required" + kHelp},
    {{"check", "--bogus", "clean.xml"}, "The following argument was not expected: --bogus" + kHelp},
    {{"run", "clean.xml", "extra.xml"},
     "The following argument was not expected: extra.xml" + kHelp},
    {{"run", "clean.xml", "--seconds"},
     "--seconds: 1 required FLOAT:NUMBER in 1e-06..1e+06 missing" + kHelp},
    {{"run", "clean.xml", "--seconds", "nan"}, "--seconds: 'nan' is not a finite number" + kHelp},
    {{"run", "clean.xml", "--seconds", "-1"}, "--seconds: '-1' is outside 1e-06 to 1e+06" + kHelp},
    {{"run", "clean.xml", "--seconds", "1e300"},
     "--seconds: '1e300' is outside 1e-06 to 1e+06" + kHelp},
    {{"run", "clean.xml", "--seconds", "ten"}, "--seconds: 'ten' is not a number" + kHelp},
    {{"run", "clean.xml", "--step", "0"}, "--step: '0' is outside 1e-05 to 1" + kHelp},
    {{"run", "clean.xml", "--step", "inf"}, "--step: 'inf' is not a finite number" + kHelp},
    {{"run", "clean.xml", "--step", "-0.01"}, "--step: '-0.01' is outside 1e-05 to 1" + kHelp},
    {{"run", "clean.xml", "--every", "0"}, "--every: '0' is outside 1 to 1000000000" + kHelp},
    {{"run", "clean.xml", "--every", "-3"},
     "--every: '-3' is negative; a count of at least 1 is needed" + kHelp},
    {{"run", "clean.xml", "--every", "1.5"}, "--every: '1.5' is not a whole number" + kHelp},
    {{"run", "clean.xml", "--every", "99999999999999999999"},
     "--every: '99999999999999999999' is outside 1 to 1000000000" + kHelp},
    {{"run", "clean.xml", "--gravity", "0,nan,0"},
     "--gravity: 'nan' is not a finite number" + kHelp},
    {{"run", "clean.xml", "--gravity", "1,2"},
     "--gravity: '1,2' is not three numbers x,y,z" + kHelp},
    {{"run", "clean.xml", "--gravity", "0,-1e9,0"},
     "--gravity: '-1e9' is outside -1e+06 to 1e+06" + kHelp},
    {{"run", "--seconds", "1e6", "--step", "1e-5", "clean.xml"},
     "pelk run: 1e+06 s in steps of 1e-05 s are more than 1e+09 steps\n"},
    {{"bench", "clean.xml", "--steps", "0"}, "--steps: '0' is outside 1 to 100000000" + kHelp},
    {{"bench", "clean.xml", "--repeat", "1e9"}, "--repeat: '1e9' is not a whole number" + kHelp},
    {{"bench", "clean.xml", "--steps", "100000000", "--repeat", "1000"},
     "pelk bench: 100000000 steps x 1000 repeats are more than 20000000 steps\n"},
    {{"determinism", "clean.xml", "--steps", "-1"},
     "--steps: '-1' is negative; a count of at least 1 is needed" + kHelp},
    {{"determinism", "clean.xml", "--steps", "nan"},
     "--steps: 'nan' is not a whole number" + kHelp},
    {{"run", "clean.xml", "--threads", "0"}, "--threads: '0' is outside 1 to 64" + kHelp},
    {{"bench", "clean.xml", "--threads", "65"}, "--threads: '65' is outside 1 to 64" + kHelp},
    {{"determinism", "clean.xml", "--threads", "two"},
     "--threads: 'two' is not a whole number" + kHelp},
    {{"run", "missing.xml"}, "pelk run: missing.xml: no such file\n"},
    {{"bench", "."}, "pelk bench: .: is a directory, not a blueprint file\n"},
    {{"determinism", "/dev/zero"},
     "pelk determinism: /dev/zero: not a regular file (a device, pipe or socket is not read)\n"},
    {{"run", "no_blueprint.xml"},
     "pelk run: no_blueprint.xml: no blueprint with a solid or a joint in it\n"},
    {{"run", "empty.xml"},
     "empty.xml: error: Failed to load XML file: empty.xml\n"
     "pelk run: empty.xml: no blueprint with a solid or a joint in it\n"},
    {{"run", "clean.xml", "--blueprint", "dirty"},
     "pelk run: clean.xml: no blueprint named 'dirty'; it holds clean\n"},
    {{"run", "clean.xml", "--out", "run.txt"},
     "pelk run: run.txt: the output file must end in .csv or .jsonl\n"},
    {{"run", "clean.xml", "--out", "/no/such/folder/run.csv"},
     "pelk run: /no/such/folder/run.csv: cannot be written: No such file or directory\n"},
};

// Each row becomes one test instance, named by its index.
INSTANTIATE_TEST_SUITE_P(Cli, BadArguments, testing::ValuesIn(kBadArguments));

// pelk check reports unusable files as findings on standard output.
struct BadFile {
    // The path as passed on the command line, which also starts each expected line.
    std::string name;
    std::string out;
};

// Unlike the other commands, check prints the reason on stdout as an error finding and leaves
// stderr empty, while still exiting with 2. /dev/null is refused as a device before it could be
// taken as an empty file.
TEST(BadInput, CheckSaysWhyAFileCannotBeUsed) {
    const BadFile cases[] = {
        {"missing.xml", "missing.xml: error: No such file\n"},
        {".", ".: error: Is a directory, not a blueprint file\n"},
        {"/dev/zero",
         "/dev/zero: error: Not a regular file (a device, pipe or socket is not read)\n"},
        {"/dev/null",
         "/dev/null: error: Not a regular file (a device, pipe or socket is not read)\n"},
        {"empty.xml", "empty.xml: error: Empty file: there is no XML in it\n"},
    };
    // The file name is streamed into the status failure so that a failing row can be found.
    for (const BadFile& c : cases) {
        const clitest::Outcome outcome = runPelk({"check", c.name}, clitest::kData, {}, 30);
        EXPECT_FALSE(outcome.timedOut) << c.name;
        EXPECT_EQ(outcome.status, 2) << c.name;
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, "");
    }
}

// Each of these files must be refused before its content is read: the pipe because of its type,
// the others because of their size and depth.
TEST(BadInput, PipesTooLargeAndTooDeepFilesAreRefusedUnread) {
    const clitest::Scratch dir;
    const std::string pipe = dir.file("pipe.xml");
    // Opening a FIFO with no writer blocks, so refusing it without opening it is what keeps check
    // and run from hanging.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // 17 MiB of spaces ahead of a valid blueprint, so the size alone must reject it, whatever it
    // holds.
    const std::string large =
        dir.write("large.xml", "<S>" + std::string(size_t{17} << 20, ' ') + "<PelkBlueprint/></S>");
    std::string deep;
    // 300 opening tags and no closing ones: the 256-level depth limit must fire before any missing
    // end tag is reported.
    for (int i = 0; i < 300; ++i) {
        deep += "<a>";
    }
    const std::string deepFile = dir.write("deep.xml", deep);
    const BadFile cases[] = {
        {pipe, pipe + ": error: Not a regular file (a device, pipe or socket is not read)\n"},
        {large, large + ": error: File larger than 16 MiB; it is not read\n"},
        {deepFile,
         deepFile + ": error: Elements nested deeper than 256 levels; the file is not read\n"},
    };
    for (const BadFile& c : cases) {
        const clitest::Outcome outcome = runPelk({"check", c.name}, clitest::kData, {}, 30);
        EXPECT_FALSE(outcome.timedOut) << c.name;
        EXPECT_EQ(outcome.status, 2) << c.name;
        EXPECT_EQ(outcome.out, c.out);
    }
    // run refuses the pipe as well, with status 2 and no hang.
    const clitest::Outcome run = runPelk({"run", pipe}, clitest::kData, {}, 30);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 2);
}

// A disk that fills up loses the recording: the run must say so, not end
// as if all was written.
TEST(BadInput, RunSaysWhenItsOutputCouldNotBeWritten) {
    // Writes to /dev/full fail with no space left on device, which gives a full disk on demand;
    // without the device the test is skipped.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const clitest::Scratch dir;
    const std::string full = dir.file("full.csv");
    // The link has the .csv ending that --out requires, while its writes go to /dev/full.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const clitest::Outcome outcome =
        runPelk({"run", "clean.xml", "--seconds", "1", "--out", full}, clitest::kData, {}, 30);
    // A failed write must turn the run's status into 2, with one message on stderr.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "pelk run: " + full + ": writing failed: No space left on device\n");
    EXPECT_EQ(outcome.out, "");
}

// A bad PELK_THREADS or PELK_SPACE is said once, however many worlds the
// command builds, and the run goes on with the default.
TEST(BadInput, ABadEnvironmentValueIsReportedOnce) {
    // Each warning appears exactly once, the space before the thread count, and the run goes on
    // with hash and 1.
    const clitest::Outcome outcome =
        runPelk({"run", "clean.xml", "--seconds", "0.05", "--quiet"}, clitest::kData,
                {{"PELK_THREADS", "many"}, {"PELK_SPACE", "octree"}, {"PELK_ENGINE", "ode"}});
    // Bad environment values do not fail the run, and --quiet keeps stdout empty so only the
    // warnings remain.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "Warning in pelk::rootSpaceFromEnvironment: Unknown root space \"octree\" in "
              "PELK_SPACE; using hash (accepted: hash, sap, quadtree)\n"
              "Warning in pelk::threadCountFromEnvironment: Unknown thread count \"many\" in "
              "PELK_THREADS; using 1 (accepted: a whole number from 1 to 64)\n");
}

TEST(BadInput, HelpAndVersionSucceed) {
    // Top-level help lists each command on its own line.
    const clitest::Outcome help = runPelk({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"check", "run", "bench", "determinism"}) {
        // Each command name must appear after a newline and two spaces and be followed by a space.
        EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    }
    // The determinism-child command must appear nowhere in the help.
    EXPECT_EQ(help.out.find("determinism-child"), std::string::npos)
        << "the child is not for people";

    // Every option of a command is described in its help.
    const struct {
        const char* command;
        std::vector<const char*> options;
    } commands[] = {
        {"check", {"FILE", "--json"}},
        {"run",
         {"FILE", "--blueprint", "--step", "--gravity", "--seconds", "--out", "--every",
          "--quiet"}},
        {"bench", {"FILE", "--blueprint", "--step", "--gravity", "--steps", "--repeat"}},
        {"determinism", {"FILE", "--blueprint", "--step", "--gravity", "--steps"}},
    };
    for (const auto& c : commands) {
        const clitest::Outcome outcome = runPelk({c.command, "--help"});
        EXPECT_EQ(outcome.status, 0) << c.command;
        // Each command's help states the status it exits with on success.
        EXPECT_NE(outcome.out.find("Exit status: 0"), std::string::npos) << c.command;
        for (const char* option : c.options) {
            // An option is matched as a two-space-indented word followed by a space, so a longer
            // option with the same prefix does not count.
            EXPECT_NE(outcome.out.find(std::string("  ") + option + " "), std::string::npos)
                << c.command << " " << option;
        }
    }
    // run's help must say that printed floats read back exactly with strtof.
    EXPECT_NE(runPelk({"run", "--help"}).out.find("reads back (strtof) as exactly the same float"),
              std::string::npos);

    const clitest::Outcome version = runPelk({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 checks that the output starts with 'pelk '.
    EXPECT_EQ(version.out.rfind("pelk ", 0), 0u);
}

}  // namespace
