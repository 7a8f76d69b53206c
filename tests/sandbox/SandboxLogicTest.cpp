// The sandbox's parts that need no window: the time scale, the file watcher
// on a real folder, the history's count of burnt-out fires on a real
// simulation, and the texts of the status line, the help panel and the error
// panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include "app/demo/scene/FireTally.h"
#include "app/demo/views/ErrorPanel.h"
#include "app/demo/views/HelpPanel.h"
#include "app/demo/views/StatusPanel.h"
#include "pelk/world/Simulator.h"

namespace {

// ---------------------------------------------------------------- time scale

TEST(TimeScaleTest, HalvesAndDoublesBetweenASixteenthAndFour) {
    // TimeScale starts at factor 1. Each slower() halves the factor and each faster() doubles it,
    // and toText writes the factor after the same escaped prefix that every expected text here
    // begins with.
    TimeScale scale;
    EXPECT_TRUE(scale.isNormal());
    EXPECT_EQ(scale.getFactor(), 1.0F);
    EXPECT_EQ(scale.toText(),
              "\xC3\x97"
              "1");

    // Four halvings from 1 give 1/2, 1/4, 1/8 and 1/16, so the factor ends at 0.0625. Exact float
    // comparison works because every step is a power of two.
    const char* slower[] = {"1/2", "1/4", "1/8", "1/16"};
    for (const char* text : slower) {
        EXPECT_TRUE(scale.slower());
        EXPECT_EQ(scale.toText(), std::string("\xC3\x97") + text);
    }
    EXPECT_EQ(scale.getFactor(), 0.0625F);
    // At the bottom of the range slower() returns false and leaves the factor as it was, which the
    // next check confirms.
    EXPECT_FALSE(scale.slower()) << "1/16 is the slowest";
    EXPECT_EQ(scale.getFactor(), 0.0625F);

    // reset() goes back to factor 1, so two doublings reach 4 (1 → 2 → 4) and a third faster() is
    // refused.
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
    // At factor 4 the scale no longer counts as normal; only the starting factor did.
    EXPECT_FALSE(scale.isNormal());
}

// ---------------------------------------------------------------- watcher

// A folder of its own for each test, removed afterwards.
class WatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in the buffer with a unique name and creates the folder.
        // The ASSERT ends SetUp early, so a failed call never leaves folder holding the bare
        // template.
        char pattern[] = "/tmp/vostrel-watch.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The watched file exists before any watcher is built, so each test starts from a present,
        // unchanged file.
        path = folder + "/world.xml";
        write(path, "<PelkBlueprint name='w'/>\n");
    }

    // remove_all also deletes the temporary file from the rename test and anything else a test
    // left in the folder.
    void TearDown() override { std::filesystem::remove_all(folder); }

    static void write(const std::string& file, const std::string& text,
                      std::ios::openmode mode = std::ios::trunc) {
        // Binary mode writes the bytes exactly as given. trunc replaces the file's contents and
        // app adds to them, which the piecewise test relies on.
        std::ofstream out(file, std::ios::binary | mode);
        out << text;
    }

    // Polls every 0.05 s of made-up time from `from` for `seconds`; returns
    // the times at which a change was reported.
    std::vector<double> pollFor(BlueprintWatcher& watcher, double from, double seconds) {
        std::vector<double> reported;
        // No test sleeps, because the watcher receives only the t passed to poll. A 1.0 s span
        // gives about twenty polls; accumulated rounding in t can add or drop one at the end, and
        // no test depends on that.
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
    // About sixty polls over three seconds with no write must report nothing.
    EXPECT_TRUE(pollFor(watcher, 0.0, 3.0).empty());
}

TEST_F(WatcherTest, AWriteIsReportedOnceWhenTheFileHasSettled) {
    BlueprintWatcher watcher(path);
    // Half a second of quiet polling settles the watcher on the file's current state before the
    // write.
    EXPECT_TRUE(pollFor(watcher, 0.0, 0.5).empty());
    write(path, "<PelkBlueprint name='w2'/>\n");
    const std::vector<double> reported = pollFor(watcher, 0.5, 2.0);
    ASSERT_EQ(reported.size(), 1U);
    // Seen at the next look, then settled: well within a second.
    EXPECT_GE(reported[0], 0.5 + BlueprintWatcher::SETTLE_TIME);
    // The write happens at 0.5, so the single report must come at or after 0.5 plus SETTLE_TIME
    // and before 1.0. This can only pass if SETTLE_TIME is under half a second.
    EXPECT_LT(reported[0], 1.0);
}

TEST_F(WatcherTest, AnEditorsSaveByRenameIsReported) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    const std::string temporary = folder + "/.world.xml.swp";
    // Because size and text match the watched file, the rename is the only thing that differs. The
    // test expects that replacement alone to be reported.
    write(temporary, "<PelkBlueprint name='w'/>\n");  // the same size and text
    // The ASSERT stops the test if the rename fails, so a missing report can't pass for the wrong
    // reason.
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
    EXPECT_EQ(pollFor(watcher, 0.3, 1.0).size(), 1U);
}

TEST_F(WatcherTest, AFileWrittenInPiecesIsReportedOnceWhenComplete) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    // The file is emptied first, so the pieces that follow rebuild it from nothing.
    write(path, "");
    double t = 0.3;
    std::vector<double> reported;
    // Pieces a tenth of a second apart: never settled in between.
    for (const char* piece :
         {"<PelkBlueprint", " name='w'>", "<Solid name='a'/>", "</Pelk", "Blueprint>\n"}) {
        // Each piece is appended and then polled for 0.1 s, which is about two polls, so the file
        // keeps changing between looks.
        write(path, piece, std::ios::app);
        const std::vector<double> now = pollFor(watcher, t, 0.1);
        reported.insert(reported.end(), now.begin(), now.end());
        t += 0.1;
    }
    EXPECT_TRUE(reported.empty()) << "reported while still being written";
    // After five pieces t is 0.8. Exactly one report must follow, and it must come within a second
    // of the last piece.
    reported = pollFor(watcher, t, 1.0);
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_LT(reported[0] - t, 1.0);
}

TEST_F(WatcherTest, AFileThatStaysHalfWrittenIsReportedAndSoIsItsCompletion) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    // The text stops in the middle of an attribute. The test still expects one report once it
    // stays unchanged, whatever its content.
    write(path, "<PelkBlueprint name='w'><Solid na");
    EXPECT_EQ(pollFor(watcher, 0.3, 1.0).size(), 1U);
    // Appending the rest is a fresh change and is reported again. Polling resumes at 1.3, where
    // the previous span ended.
    write(path, "me='a'/></PelkBlueprint>\n", std::ios::app);
    EXPECT_EQ(pollFor(watcher, 1.3, 1.0).size(), 1U);
}

TEST_F(WatcherTest, ARemovedFileIsReportedAndAChangeMarkedSeenIsNot) {
    BlueprintWatcher watcher(path);
    pollFor(watcher, 0.0, 0.3);
    std::filesystem::remove(path);
    // Deleting the watched file counts as a change and is reported once.
    EXPECT_EQ(pollFor(watcher, 0.3, 1.0).size(), 1U);
    write(path, "<PelkBlueprint name='back'/>\n");
    // markSeen comes after the new file is written, so that rewrite is taken as known and the
    // following second of polls stays silent.
    watcher.markSeen();  // read already (F5)
    EXPECT_TRUE(pollFor(watcher, 1.3, 1.0).empty());
}

// ---------------------------------------------------------------- history

// The recorder itself is tested with the layer (tests/state); the sandbox's
// history adds the fires that burnt out, which do not come back with it.
TEST(PhysicsHistoryTest, CountsTheFiresBurntOutSinceTheStepShownOnlyWhileRewound) {
    std::unique_ptr<pelk::Simulator> simulator(
        pelk::createSimulator(pelk::Vec3(0.0F, -19.62F, 0.0F), 0.01F));
    FireTally fires;
    fires.countOne();  // one before the history starts
    PhysicsHistory history(fires, 1.0F);
    // Attaching before the first step lets the history record all ten steps.
    history.attach(simulator.get());
    for (int i = 0; i < 5; ++i) {
        simulator->step();
    }
    // Fires counted: one before attaching, two after step 5, and one more after step 10.
    fires.countOne();
    fires.countOne();
    for (int i = 0; i < 5; ++i) {
        simulator->step();
    }
    fires.countOne();
    // At the newest step nothing counts as gone.
    EXPECT_EQ(history.getFiresGone(), 0U) << "not rewound";
    // One step back shows step 9, and only the fire counted after step 10 has happened since then.
    ASSERT_TRUE(history.stepBack());
    EXPECT_EQ(history.getFiresGone(), 1U);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(history.stepBack());
    }
    // After five steps back the simulator shows step 5. Since then the two fires and the last one
    // were counted, making 3.
    EXPECT_EQ(simulator->getStepCount(), 5U);
    EXPECT_EQ(history.getFiresGone(), 3U);
    // Going back to the oldest recorded step keeps 3, because the fire counted before attaching is
    // never included.
    while (history.stepBack()) {
    }
    EXPECT_EQ(history.getFiresGone(), 3U);
    while (history.stepForward()) {
    }
    // Stepping forward to the newest step brings the count back to zero.
    EXPECT_EQ(history.getFiresGone(), 0U) << "the newest step again";
}

// ---------------------------------------------------------------- texts

struct StatusCase {
    // The name becomes the suffix of each instance's test name.
    const char* name;
    StatusPanel::Line line;
    // shown is the expected result of isShown. Among these cases only NormalPlay expects false.
    bool shown;
    const char* text;
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, SaysWhatDiffersFromNormalPlay) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(StatusPanel::isShown(c.line), c.shown);
    EXPECT_EQ(StatusPanel::text(c.line), c.text);
}

// The extra arguments default to zero, so most cases pass only pause, step count, seconds and
// scale text.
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

// DOT separates status segments and TIMES begins every scale text. Both are kept as escaped bytes.
#define DOT " \xC2\xB7 "
#define TIMES "\xC3\x97"

// Instances are named like Lines/StatusLineTest.SaysWhatDiffersFromNormalPlay/Paused. The cases
// show the rules: seconds get two decimals (8.8 → "8.80"), an empty scale drops the time segment,
// a zero rewind drops the rewound segment, and counts are pluralized. A zero count is left out, as
// with solids in RewoundAcrossABreakAndAFire.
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
    // keys returns the table and writes its length through count.
    const HelpPanel::Key* keys = HelpPanel::keys(count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.emplace_back(keys[i].key);
        // Every entry needs a non-empty action.
        EXPECT_STRNE(keys[i].action, "");
    }
    for (const char* key : {"W A S D",
                            "mouse",
                            "left button",
                            "1",
                            "2",
                            "Space",
                            "N",
                            "[  ]",
                            "Left  Right",
                            "Backspace",
                            "F5",
                            "Enter",
                            "H",
                            "C",
                            "J",
                            "B",
                            "G",
                            "I",
                            "V",
                            "drop a file",
                            "F",
                            "Print Screen",
                            "R",
                            "P",
                            "Escape",
                            "Tab",
                            "Q",
                            "T",
                            "right button",
                            "Delete",
                            "K",
                            "Ctrl+Z  Ctrl+Y",
                            "Ctrl+S"}) {
        // Only presence is checked, so the table may hold keys beyond this list. Streaming key
        // names the one that is missing.
        EXPECT_NE(std::find(names.begin(), names.end(), key), names.end()) << key;
    }

    // The first expectation shows the fields left unset produce neither a rewound line nor a
    // memory note.
    HelpPanel::State state;
    state.paused = true;
    state.timeScale = TIMES "1/2";
    state.recordedSeconds = 8.3;
    state.historySeconds = 10.0;
    EXPECT_EQ(HelpPanel::stateText(state),
              "paused, time " TIMES "1/2\nrecording: 8.30 s of the last 10.00 s");
    // A nonzero rewind adds a third line, and clearing paused turns "paused" into "running".
    state.rewoundSeconds = 1.25;
    state.paused = false;
    EXPECT_EQ(HelpPanel::stateText(state), "running, time " TIMES
                                           "1/2\nrecording: 8.30 s of the last 10.00 s\n"
                                           "showing the step 1.25 s back");
    // With rewind back at zero the third line disappears, and historyLimited appends the
    // parenthetical note to the recording line.
    state.rewoundSeconds = 0.0;
    state.recordedSeconds = 1.9;
    state.historyLimited = true;
    EXPECT_EQ(HelpPanel::stateText(state),
              "running, time " TIMES
              "1/2\nrecording: 1.90 s of the last 10.00 s (all that its memory holds)");
}

TEST(ErrorPanelTest, ShowsEachFindingAsPelkCheckPrintsItUntilDismissed) {
    ErrorPanel panel;
    EXPECT_FALSE(panel.isVisible());
    // Fields are given in order: file, line, column, severity, message and, where present, path.
    std::vector<pelk::Diagnostic> findings(3);
    // A zero line drops both the line and the column from the location, and the fatal finding is
    // still printed as error.
    findings[0] = {"w.xml", 0, 0, pelk::DIAGNOSTIC_FATAL, "No such file"};
    findings[1] = {"w.xml",
                   12,
                   7,
                   pelk::DIAGNOSTIC_ERROR,
                   "Joint 'pin' refers to solid 'lid', which does not exist; it is left out",
                   "PelkBlueprint[box]/Joint[pin]/Solids"};
    // A zero column is dropped while the line number stays, giving w.xml:9:.
    findings[2] = {"w.xml",
                   9,
                   0,
                   pelk::DIAGNOSTIC_WARNING,
                   "Empty space will be ignored",
                   "PelkBlueprint[box]/Space"};
    panel.show("The blueprint has errors: kept the running scene", "w.xml", findings);
    EXPECT_TRUE(panel.isVisible());
    // The text is the heading, the file, each finding with its path indented two spaces, and
    // finally the key hint line.
    EXPECT_EQ(panel.text(),
              "The blueprint has errors: kept the running scene\n"
              "w.xml\n"
              "w.xml: error: No such file\n"
              "w.xml:12:7: error: Joint 'pin' refers to solid 'lid', which does not exist; it "
              "is left out\n"
              "  PelkBlueprint[box]/Joint[pin]/Solids\n"
              "w.xml:9: warning: Empty space will be ignored\n"
              "  PelkBlueprint[box]/Space\n"
              "Enter: dismiss    F5: read the file again");

    // With MAX_SHOWN + 3 findings, the findings past MAX_SHOWN are summed into one line that names
    // the file passed to show.
    std::vector<pelk::Diagnostic> many(ErrorPanel::MAX_SHOWN + 3, findings[0]);
    panel.show("h", "f.xml", many);
    EXPECT_NE(panel.text().find("and 3 more: pelk check f.xml\n"), std::string::npos);
    panel.dismiss();
    EXPECT_FALSE(panel.isVisible());
    // dismiss both hides the panel and clears the findings it held.
    EXPECT_TRUE(panel.getFindings().empty());
}

}  // namespace
