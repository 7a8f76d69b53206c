// The message sink: every message of the layer reaches the installed handler
// as a record, and without a handler it is the same line on standard output
// as always.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/demo/sandbox/RecentMessages.h"
#include "pelk/pelk.h"

namespace {

// Runs the action while gtest captures standard output and returns everything printed meanwhile,
// so a test can compare the exact default lines or check that a handler left nothing printed.
std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

class LogHandlerTest : public ::testing::Test {
protected:
    // Clearing the handler after every test keeps a lambda that captures a test's local vector by
    // reference from outliving that vector, and gives the next test the default printing it
    // expects.
    void TearDown() override { pelk::setLogHandler(nullptr); }
};

TEST_F(LogHandlerTest, HandlerReceivesSeverityOriginAndTextOfTheLayersMessages) {
    std::vector<pelk::LogRecord> records;
    // The lambda holds records by reference; this stays valid only because TearDown removes the
    // handler before records goes out of scope.
    pelk::setLogHandler([&](const pelk::LogRecord& r) { records.push_back(r); });

    // Three messages are provoked in a fixed order: a missing file, a blueprint never loaded, then
    // a negative time step. The indices 0, 1 and 2 checked below depend on that order.
    const std::string out = captured([] {
        pelk::BlueprintManager::getInstance().loadFile("no/such/file.xml");
        pelk::BlueprintManager::getInstance().getBlueprint("never loaded");
        pelk::Simulator* sim = pelk::createSimulator(pelk::Vec3(), 0.01F);
        sim->advance(-1.0F);
        delete sim;
    });

    EXPECT_EQ(out, "") << "a handler replaces the printing";
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0].severity, pelk::LOG_ERROR);
    EXPECT_EQ(records[0].origin, "pelk::BlueprintManager::loadFile");
    EXPECT_EQ(records[0].text, "Failed to load XML file: no/such/file.xml");
    EXPECT_EQ(records[1].severity, pelk::LOG_ERROR);
    EXPECT_EQ(records[1].origin, "pelk::BlueprintManager::getBlueprint");
    EXPECT_EQ(records[1].text, "Invalid blueprint requested");
    EXPECT_EQ(records[2].severity, pelk::LOG_WARNING);
    // For the time-step warning only severity and origin are checked, not its text.
    EXPECT_EQ(records[2].origin, "pelk::Simulator::advance");
}

TEST_F(LogHandlerTest, EmptyHandlerRestoresTheStandardOutputLines) {
    int calls = 0;
    pelk::setLogHandler([&](const pelk::LogRecord&) { ++calls; });
    // Passing nullptr installs the empty handler, so the counting handler set just before must
    // never run and calls stays 0.
    pelk::setLogHandler(nullptr);
    const std::string out = captured([] {
        pelk::BlueprintManager::getInstance().loadFile("no/such/file.xml");
        pelk::logWarning("pelk::Test::op", "careful");
    });
    EXPECT_EQ(calls, 0);
    // The default line is "Error in <origin>: <text>" or "Warning in <origin>: <text>", each
    // followed by a newline.
    EXPECT_EQ(out,
              "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: "
              "no/such/file.xml\n"
              "Warning in pelk::Test::op: careful\n");
}

TEST_F(LogHandlerTest, SettingAHandlerGivesBackTheOneItReplaces) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    // setLogHandler returns the handler it replaces. In a fresh test that is the empty handler,
    // which converts to false.
    EXPECT_FALSE(pelk::setLogHandler([&](const pelk::LogRecord& r) { first.push_back(r.text); }))
        << "the default is the empty handler";
    pelk::LogHandler replaced =
        pelk::setLogHandler([&](const pelk::LogRecord& r) { second.push_back(r.text); });
    pelk::logWarning("pelk::Test::op", "to the second");
    // Handing back the returned handler puts the first lambda in place again, so "to the second"
    // reached only the second vector.
    pelk::setLogHandler(std::move(replaced));
    pelk::logWarning("pelk::Test::op", "to the first again");
    EXPECT_EQ(first, std::vector<std::string>{"to the first again"});
    EXPECT_EQ(second, std::vector<std::string>{"to the second"});
}

TEST_F(LogHandlerTest, LocatedRecordsPrintTheSameLineAndReachHandlersWhole) {
    pelk::LogRecord record{pelk::LOG_WARNING, "pelk::Test::op", "careful"};
    record.file = "a.xml";
    record.line = 3;
    record.column = 7;
    record.elementPath = "PelkBlueprint[a]/Solid[b]";
    // Without a handler, file, line, column and element path do not show in the printed line; it
    // matches a record without a location.
    EXPECT_EQ(captured([&] { pelk::logRecord(record); }), "Warning in pelk::Test::op: careful\n");
    std::vector<pelk::LogRecord> records;
    pelk::setLogHandler([&](const pelk::LogRecord& r) { records.push_back(r); });
    pelk::logRecord(record);
    pelk::logError("pelk::Test::op", "plain");
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].file, "a.xml");
    EXPECT_EQ(records[0].line, 3);
    EXPECT_EQ(records[0].column, 7);
    EXPECT_EQ(records[0].elementPath, "PelkBlueprint[a]/Solid[b]");
    // A record made through logError carries an empty file and element path and a zero line and
    // column.
    EXPECT_EQ(records[1].file, "");
    EXPECT_EQ(records[1].line, 0);
    EXPECT_EQ(records[1].column, 0);
    EXPECT_EQ(records[1].elementPath, "");
}

TEST_F(LogHandlerTest, FormatGivesTheDefaultLine) {
    struct Case {
        pelk::LogRecord record;
        const char* line;
    };
    const Case cases[] = {
        {{pelk::LOG_ERROR, "pelk::A::b", "text"}, "Error in pelk::A::b: text"},
        {{pelk::LOG_WARNING, "pelk::A::b", "text"}, "Warning in pelk::A::b: text"},
        {{pelk::LOG_WARNING, "", ""}, "Warning in : "},
        {{static_cast<pelk::LogSeverity>(7), "x", "y"}, "Error in x: y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pelk::formatLogRecord(c.record), c.line);
    }
}

// The programs' message keeper: standard output unchanged, the newest
// messages kept in order, the oldest dropped beyond its capacity.
TEST_F(LogHandlerTest, RecentMessagesKeepsTheNewestAndStillPrintsEveryLine) {
    // install puts the keeper's handler in place. As the captured output shows, it still prints
    // every line the way the default does.
    RecentMessages messages;
    messages.install();
    // Logging CAPACITY + 5 messages drops the oldest five. The kept records then run from "5" to
    // CAPACITY + 4, while getTotal counts all CAPACITY + 5.
    const size_t extra = 5;
    const std::string out = captured([&] {
        for (size_t i = 0; i < RecentMessages::CAPACITY + extra; ++i) {
            pelk::logWarning("pelk::Test::op", std::to_string(i));
        }
    });
    std::string expected;
    for (size_t i = 0; i < RecentMessages::CAPACITY + extra; ++i) {
        expected += "Warning in pelk::Test::op: " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(out, expected);
    ASSERT_EQ(messages.getRecords().size(), RecentMessages::CAPACITY);
    EXPECT_EQ(messages.getTotal(), RecentMessages::CAPACITY + extra);
    EXPECT_EQ(messages.getRecords().front().text, std::to_string(extra));
    EXPECT_EQ(messages.getRecords().back().text,
              std::to_string(RecentMessages::CAPACITY + extra - 1));

    // After uninstall the keeper sees nothing more. Its total stays at CAPACITY + extra while the
    // default printing goes on.
    messages.uninstall();
    const std::string after = captured([] { pelk::logError("pelk::Test::op", "later"); });
    EXPECT_EQ(after, "Error in pelk::Test::op: later\n");
    EXPECT_EQ(messages.getTotal(), RecentMessages::CAPACITY + extra);
}

TEST_F(LogHandlerTest, RecentMessagesGivesTheDefaultBackWhenDestroyed) {
    {
        // Only install is called here. Leaving the block destroys the keeper, and the next message
        // must still print the default line.
        RecentMessages messages;
        messages.install();
    }
    const std::string out = captured([] { pelk::logError("pelk::Test::op", "still here"); });
    EXPECT_EQ(out, "Error in pelk::Test::op: still here\n");
}

}  // namespace
