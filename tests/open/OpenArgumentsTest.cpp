// The demo programs' command line and the player's start a blueprint gives:
// plain rules, no window.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/demo/program/DemoArguments.h"
#include "app/demo/scene/PlayerStart.h"
#include "app/demo/views/HelpPanel.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/log/Log.h"

namespace {

// One command line for DemoArguments::parse, with the outcome, blueprint file, blueprint name and
// error text it must produce; every case that stops the run expects the shipped file and name to
// be left in place.
struct ArgumentsCase {
    const char* name;
    std::vector<const char*> argv;
    DemoArguments::Outcome outcome;
    std::string file;
    std::string blueprint;
    std::string err;
};

class Arguments : public ::testing::TestWithParam<ArgumentsCase> {};

// Options start with stencilShadows set so the test can show that parse leaves fields outside the
// command line alone, whatever the outcome.
TEST_P(Arguments, ChooseTheWorldOrSayWhatIsWrong) {
    const ArgumentsCase& c = GetParam();
    DemoOptions options;
    options.stencilShadows = true;  // set by the program, never by its arguments
    std::string out;
    std::string err;
    const DemoArguments::Outcome outcome =
        DemoArguments::parse(static_cast<int>(c.argv.size()), c.argv.data(), options, out, err);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(options.blueprintFile, c.file);
    EXPECT_EQ(options.blueprintName, c.blueprint);
    EXPECT_TRUE(options.stencilShadows);
    EXPECT_EQ(err, c.err);
    // Only help writes to out: EXIT_OK must leave it filled, while RUN and EXIT_USAGE must leave
    // it empty.
    EXPECT_EQ(out.empty(), c.outcome != DemoArguments::EXIT_OK);
}

// When no file is given or parsing stops, the options keep these defaults; a lone file instead
// clears the name to "", as FileAlone expects.
const std::string SHIPPED_FILE = DemoOptions::DEFAULT_BLUEPRINT_FILE;
const std::string SHIPPED_NAME = DemoOptions::DEFAULT_BLUEPRINT_NAME;

// The cases fix these rules: messages use the last part of argv[0] ("/usr/bin/vostrel_b" gives
// "vostrel_b"); "--" ends the options, so "-odd.xml" is read as a file; -h after a file still
// prints help and restores the shipped values; the third of four positionals is named as "c and
// after"; an empty argument is a usage error.
INSTANTIATE_TEST_SUITE_P(
    Demo, Arguments,
    ::testing::Values(
        ArgumentsCase{"None", {"./vostrel"}, DemoArguments::RUN, SHIPPED_FILE, SHIPPED_NAME, ""},
        ArgumentsCase{"FileAlone",
                      {"vostrel", "worlds/bridge.xml"},
                      DemoArguments::RUN,
                      "worlds/bridge.xml",
                      "",
                      ""},
        ArgumentsCase{"FileAndName",
                      {"vostrel", "many.xml", "second"},
                      DemoArguments::RUN,
                      "many.xml",
                      "second",
                      ""},
        ArgumentsCase{"FileStartingWithADashAfterTheEnd",
                      {"vostrel", "--", "-odd.xml"},
                      DemoArguments::RUN,
                      "-odd.xml",
                      "",
                      ""},
        ArgumentsCase{"HelpLong",
                      {"vostrel", "--help"},
                      DemoArguments::EXIT_OK,
                      SHIPPED_FILE,
                      SHIPPED_NAME,
                      ""},
        ArgumentsCase{"HelpShortAfterAFile",
                      {"vostrel", "a.xml", "-h"},
                      DemoArguments::EXIT_OK,
                      SHIPPED_FILE,
                      SHIPPED_NAME,
                      ""},
        ArgumentsCase{"UnknownOption",
                      {"/usr/bin/vostrel_b", "--fullscreen"},
                      DemoArguments::EXIT_USAGE,
                      SHIPPED_FILE,
                      SHIPPED_NAME,
                      "vostrel_b: unknown option --fullscreen\n"
                      "Usage: vostrel_b [FILE [BLUEPRINT]]\n"
                      "Try 'vostrel_b --help' for more.\n"},
        ArgumentsCase{"TooMany",
                      {"vostrel", "a.xml", "b", "c", "d"},
                      DemoArguments::EXIT_USAGE,
                      SHIPPED_FILE,
                      SHIPPED_NAME,
                      "vostrel: too many arguments (c and after)\n"
                      "Usage: vostrel [FILE [BLUEPRINT]]\n"
                      "Try 'vostrel --help' for more.\n"},
        ArgumentsCase{"EmptyFileName",
                      {"vostrel", ""},
                      DemoArguments::EXIT_USAGE,
                      SHIPPED_FILE,
                      SHIPPED_NAME,
                      "vostrel: an argument is empty\n"
                      "Usage: vostrel [FILE [BLUEPRINT]]\n"
                      "Try 'vostrel --help' for more.\n"}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

// Help must start with the usage line for the given program name, mention each listed fragment,
// and list every HelpPanel key on its own line.
TEST(Help, GivesTheUsageTheArgumentsAndEveryKeyOfTheHelpPanel) {
    const std::string help = DemoArguments::helpText("vostrel_b");
    EXPECT_EQ(help.rfind("Usage: vostrel_b [FILE [BLUEPRINT]]\n", 0), 0U) << help;
    for (const char* part : {"  FILE ", "  BLUEPRINT ", "-h, --help", "playerStart",
                             "docs/blueprints.md", "dropped on the window"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    int count = 0;
    // keys returns the array and writes its length through count, which must be positive for the
    // loop to check anything.
    const HelpPanel::Key* keys = HelpPanel::keys(count);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const std::string line = std::string(keys[i].key);
        // The search is anchored at a line start with two spaces of indent and a trailing space,
        // so a key that occurs inside other text does not match. The action is then searched from
        // that point onward, so it must follow its key.
        const size_t at = help.find("\n  " + line + " ");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_NE(help.find(keys[i].action, at), std::string::npos) << line;
    }
}

// Builds blueprint "start": the marker solid is moved to (x, y, z), turned by yaw about y and then
// by pitch about x. A crate shares a space with the marker, and joint "pin" names only the crate,
// so removing the marker can be checked against parts that remain.
pelk::Blueprint withStart(float x, float y, float z, float yawDegrees, float pitchDegrees = 0.0F) {
    pelk::Blueprint bp;
    bp.setName("start");
    pelk::SolidData start;
    start.name = PlayerStart::SOLID_NAME;
    start.isStatic = true;
    start.transform.translate(x, y, z);
    start.transform.rotate(yawDegrees, 0, 1, 0);
    start.transform.rotate(pitchDegrees, 1, 0, 0);
    bp.addSolid(start);
    pelk::SolidData crate;
    crate.name = "crate";
    bp.addSolid(crate);
    bp.addSpace({"crate", PlayerStart::SOLID_NAME});
    pelk::JointData joint;
    joint.name = "pin";
    joint.solid1Name = "crate";
    bp.addJoint(joint);
    return bp;
}

// The yaw and pitch given to the marker, and the level direction the player is expected to face.
struct StartCase {
    const char* name;
    float yawDegrees;
    float pitchDegrees;
    // Where the player looks, level: (x, z).
    float lookX;
    float lookZ;
};

class Start : public ::testing::TestWithParam<StartCase> {};

// Feet equal the marker's translation. The look direction is (-sin yaw, -cos yaw): yaw 0 gives (0,
// -1), and yaw 90 degrees gives (-1, 0).
TEST_P(Start, StandsWhereTheSolidIsAndLooksAlongItsLevelMinusZ) {
    const StartCase& c = GetParam();
    const PlayerStart start = PlayerStart::of(withStart(-6, 0.5F, 6, c.yawDegrees, c.pitchDegrees));
    EXPECT_FLOAT_EQ(start.getFeet().x, -6.0F);
    EXPECT_FLOAT_EQ(start.getFeet().y, 0.5F);
    EXPECT_FLOAT_EQ(start.getFeet().z, 6.0F);
    // The view turned by the yaw from -z.
    const float yaw = start.getYawRadians();
    EXPECT_NEAR(-std::sin(yaw), c.lookX, 1e-5F);
    EXPECT_NEAR(-std::cos(yaw), c.lookZ, 1e-5F);
}

// With yaw -45 and pitch 30 the pitch is dropped, giving (sin 45, -cos 45) = (0.7071, -0.7071).
// With pitch -90 there is no level heading in the view, and yaw 0 still gives (0, -1).
INSTANTIATE_TEST_SUITE_P(
    Turns, Start,
    ::testing::Values(StartCase{"Unturned", 0, 0, 0, -1}, StartCase{"QuarterLeft", 90, 0, -1, 0},
                      StartCase{"QuarterRight", -90, 0, 1, 0}, StartCase{"HalfTurn", 180, 0, 0, 1},
                      StartCase{"TiltedForwardStillLevel", -45, 30, 0.70710678F, -0.70710678F},
                      StartCase{"LookingStraightDownKeepsTheShippedWay", 0, -90, 0, -1}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// With no marker solid, the start falls back to feet at (5, 0, 15) facing yaw 0, and withoutMarker
// keeps the lone crate.
TEST(Start, WithoutTheSolidIsTheShippedStart) {
    pelk::Blueprint bp;
    pelk::SolidData crate;
    crate.name = "crate";
    bp.addSolid(crate);
    const PlayerStart start = PlayerStart::of(bp);
    EXPECT_FLOAT_EQ(start.getFeet().x, 5.0F);
    EXPECT_FLOAT_EQ(start.getFeet().y, 0.0F);
    EXPECT_FLOAT_EQ(start.getFeet().z, 15.0F);
    EXPECT_FLOAT_EQ(start.getYawRadians(), 0.0F);
    const pelk::Blueprint built = PlayerStart::withoutMarker(bp);
    EXPECT_EQ(built.getNumSolids(), 1);
}

// withoutMarker keeps the name, the crate and joint pin, and takes the marker out of the space, so
// {"crate", marker} becomes {"crate"}.
TEST(Start, TheMarkerIsNotBuiltButEverythingElseIs) {
    const pelk::Blueprint bp = withStart(1, 2, 3, 0);
    const pelk::Blueprint built = PlayerStart::withoutMarker(bp);
    EXPECT_EQ(built.getName(), "start");
    ASSERT_EQ(built.getNumSolids(), 1);
    EXPECT_EQ(built.getSolids().begin()->first, "crate");
    EXPECT_EQ(built.getNumJoints(), 1);
    ASSERT_EQ(built.getSpaces().size(), 1U);
    EXPECT_EQ(built.getSpaces()[0], std::vector<std::string>{"crate"});
}

}  // namespace

namespace {

// The start's solid is never built: shapes given to it and joints naming it
// are lost with it, and the player is told so rather than left wondering.
TEST(Start, ShapesOfTheMarkerAndJointsNamingItAreReportedAndLeftOut) {
    pelk::Blueprint bp = withStart(1, 2, 3, 0);
    pelk::SolidData start = bp.getSolids().at(PlayerStart::SOLID_NAME);
    start.shapes.resize(2);
    start.source = pelk::SourceLocation{4, 5};
    pelk::Blueprint marked;
    marked.setName("start");
    marked.setSource("world.xml", pelk::SourceLocation{1, 1});
    marked.addSolid(start);
    marked.addSolid(bp.getSolids().at("crate"));
    pelk::JointData pin = bp.getJoints().at("pin");
    marked.addJoint(pin);
    pelk::JointData tether;
    tether.name = "tether";
    tether.solid1Name = "crate";
    tether.solid2Name = PlayerStart::SOLID_NAME;
    tether.source = pelk::SourceLocation{9, 3};
    marked.addJoint(tether);

    // setLogHandler returns the handler it replaces, which is put back straight after the call.
    // This ends capture before heard's lambda can outlive this block.
    std::vector<pelk::LogRecord> heard;
    const pelk::LogHandler before =
        pelk::setLogHandler([&](const pelk::LogRecord& r) { heard.push_back(r); });
    PlayerStart::warnOfLostParts(marked, "DemoApplication::loadWorld");
    pelk::setLogHandler(before);
    // The two warnings come shapes first, then the joint; each carries the shape count or the
    // joint name, the file, the source line and the element path.
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(pelk::formatLogRecord(heard[0]),
              "Warning in DemoApplication::loadWorld: Solid playerStart only marks where the "
              "player starts and is not built; ignoring its 2 shapes in world.xml");
    EXPECT_EQ(heard[0].line, 4);
    EXPECT_EQ(heard[0].elementPath, "PelkBlueprint[start]/Solid[playerStart]");
    EXPECT_EQ(pelk::formatLogRecord(heard[1]),
              "Warning in DemoApplication::loadWorld: Joint tether names Solid playerStart, "
              "which only marks where the player starts and is not built; ignoring Joint in "
              "world.xml");
    EXPECT_EQ(heard[1].line, 9);
    EXPECT_EQ(heard[1].elementPath, "PelkBlueprint[start]/Joint[tether]");

    // withoutMarker drops tether, the joint that names the marker, and keeps pin.
    const pelk::Blueprint built = PlayerStart::withoutMarker(marked);
    EXPECT_EQ(built.getNumJoints(), 1);
    EXPECT_EQ(built.getJoints().count("pin"), 1U);

    // Without shapes or joints on it, the marker is quiet.
    heard.clear();
    // The plain withStart blueprint gives the marker no shapes and no joint names it, so no
    // warning is logged.
    const pelk::LogHandler again =
        pelk::setLogHandler([&](const pelk::LogRecord& r) { heard.push_back(r); });
    PlayerStart::warnOfLostParts(withStart(1, 2, 3, 0), "DemoApplication::loadWorld");
    pelk::setLogHandler(again);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
