// Where the reader's messages and records come from: every message about a
// file carries the file, line, column and element path to any log handler,
// every record read keeps the line and column of its element, and the
// printed lines stay what they always were.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/log/Log.h"
#include "pelk/world/Simulator.h"

namespace {

using bptest::captured;
using bptest::ScratchDir;

// The sample files yard.xml and faulty.xml come from this build-supplied directory, and the
// expected lines and columns below are positions in those files.
const std::string kData = BLUEPRINT_TEST_DATA;

// The records reported while `action` runs, nothing printed.
std::vector<pelk::LogRecord> recordsOf(const std::function<void()>& action) {
    // Records are collected here rather than printed; resetting the handler to nullptr afterwards
    // lets the captured() calls of other tests see printed text again.
    std::vector<pelk::LogRecord> records;
    pelk::setLogHandler([&](const pelk::LogRecord& r) { records.push_back(r); });
    action();
    pelk::setLogHandler(nullptr);
    return records;
}

// One expected record, compared field by field against a LogRecord.
struct Located {
    std::string origin;
    std::string text;  // without the " in <file>" of some lines
    int line;
    int column;
    std::string path;
};

// The record count is asserted first so the loop cannot index past either vector; the records are
// then matched in order, so the order of reports matters as much as their content.
void expectLocated(const std::vector<pelk::LogRecord>& records, const std::string& file,
                   const std::vector<Located>& expected) {
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const pelk::LogRecord& r = records[i];
        const Located& e = expected[i];
        SCOPED_TRACE("record " + std::to_string(i) + ": " + r.text);
        EXPECT_EQ(r.origin, e.origin);
        EXPECT_TRUE(r.text == e.text || r.text == e.text + " in " + file) << r.text;
        EXPECT_EQ(r.file, file);
        EXPECT_EQ(r.line, e.line);
        EXPECT_EQ(r.column, e.column);
        EXPECT_EQ(r.elementPath, e.path);
    }
}

const std::string kReader = "pelk::BlueprintManager::";

TEST(Location, EveryReaderMessageOfTheFaultySampleSaysWhereItArises) {
    const std::string file = kData + "/faulty.xml";
    // readFile only reads; nothing is stored, so no addBlueprint message can appear among these
    // records.
    const auto records = recordsOf([&] { pelk::BlueprintManager::getInstance().readFile(file); });
    const std::string bp = "PelkBlueprint[faulty]";
    expectLocated(
        records, file,
        {
            {kReader + "loadFile", "Empty space will be ignored", 10, 5, bp + "/Space"},
            {kReader + "loadFile", "Empty space will be ignored", 11, 5, bp + "/Space"},
            {kReader + "loadShape", "Invalid shape type requested", 12, 30,
             bp + "/Space/Solid[box]/Shape"},
            // No "Dimensions": the shape that lacks it.
            {kReader + "getAttribute", "Missing attribute: radius", 13, 23,
             bp + "/Solid[box]/Shape"},
            {"pelk::Blueprint::addSolid",
             "Solid box already exists in Blueprint faulty; ignoring Solid", 13, 5,
             bp + "/Solid[box]"},
            {kReader + "loadOffset", "Invalid transform type requested", 15, 15,
             bp + "/Solid[shifted]/Offset/Transform"},
            // Whatever cuts a joint short is reported at the joint.
            {kReader + "loadJoint", "Direction element \t\t\t\t\t\t\t missing from Axis0 element",
             5, 5, bp + "/Joint[early]"},
            {kReader + "loadJoint", "Anchor element missing", 17, 5, bp + "/Joint[early]"},
            {"pelk::Blueprint::addJoint",
             "Joint early already exists in Blueprint faulty; ignoring Joint", 17, 5,
             bp + "/Joint[early]"},
            {kReader + "loadJoint", "Invalid joint type requested", 18, 5, bp + "/Joint[odd]"},
        });
}

TEST(Location, AttributeProblemsPointAtTheAttributeOrItsElement) {
    ScratchDir dir;
    const std::string file =
        dir.write("attrs.xml",
                  "<S>\n"
                  "  <PelkBlueprint name='a'>\n"
                  "    <Solid name='s'>\n"
                  "      <Shape type='box'><Dimensions x='1'\n"
                  "          y='1e999'/></Shape>\n"
                  "    </Solid>\n"
                  "    <Solid><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>\n"
                  "  </PelkBlueprint>\n"
                  "</S>\n");
    const auto records = recordsOf([&] { pelk::BlueprintManager::getInstance().readFile(file); });
    const std::string bp = "PelkBlueprint[a]";
    // A value too large to be finite is reported at the attribute's own position and replaced with
    // 0. A missing attribute has no position of its own, so it is reported at its element. The
    // nameless solid's path is plain "/Solid", without a bracketed name.
    expectLocated(records, file,
                  {
                      {kReader + "getAttribute", "Attribute y is not a finite number; using 0", 5,
                       11, bp + "/Solid[s]/Shape/Dimensions"},
                      {kReader + "getAttribute", "Missing attribute: z", 4, 25,
                       bp + "/Solid[s]/Shape/Dimensions"},
                      {kReader + "getAttribute", "Missing attribute: name", 7, 5, bp + "/Solid"},
                  });
}

TEST(Location, FileProblemsNameTheFileAndXmlErrorsTheirPlace) {
    ScratchDir dir;
    const std::string broken = dir.write("broken.xml", "<S>\n  <PelkBlueprint name='a'>\n</S>\n");
    const std::string missing = dir.path() + "/missing.xml";
    const auto records = recordsOf([&] {
        pelk::BlueprintManager::getInstance().readFile(broken);
        pelk::BlueprintManager::getInstance().readFile(missing);
        pelk::BlueprintManager::getInstance().readFile(dir.path());
    });
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "Failed to load XML file: " + broken);
    EXPECT_EQ(records[0].file, broken);
    EXPECT_EQ(records[0].line, 3);
    EXPECT_EQ(records[0].column, 1);
    EXPECT_EQ(records[1].file, missing);
    // A file that cannot be opened has no place inside it, so its line is 0.
    EXPECT_EQ(records[1].line, 0);
    EXPECT_EQ(records[2].file, dir.path());
    EXPECT_EQ(records[2].elementPath, "");
}

// The locations recorded on read records must match the element positions in yard.xml.
TEST(Location, RecordsKeepTheirElementsLineAndColumn) {
    const std::vector<pelk::Blueprint> read =
        pelk::BlueprintManager::getInstance().readFile(kData + "/yard.xml");
    ASSERT_EQ(read.size(), 2u);
    const pelk::Blueprint& yard = read[0];
    EXPECT_EQ(yard.getName(), "yard");
    EXPECT_EQ(yard.getSourceFile(), kData + "/yard.xml");
    // Each case pairs a recorded location with the line and column of its element in yard.xml.
    const struct {
        pelk::SourceLocation where;
        int line;
        int column;
    } cases[] = {
        {yard.getSourceLocation(), 4, 3},
        {yard.getSolids().at("crate").source, 6, 7},
        {yard.getSolids().at("crate").shapes.at(0).source, 16, 9},
        {yard.getSolids().at("seat").shapes.at(1).source, 36, 9},
        {yard.getSolids().at("ground").source, 41, 5},
        {yard.getJoints().at("lidHinge").source, 45, 5},
        {read[1].getSourceLocation(), 63, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.where.line, c.line);
        EXPECT_EQ(c.where.column, c.column);
    }
    // Made in code: nowhere.
    EXPECT_EQ(pelk::SolidData().source.line, 0);
    EXPECT_EQ(pelk::Blueprint().getSourceFile(), "");
}

// readFile keeps repeated names: both zeta blueprints are returned in document order, and read[2]
// starting with solid "c" shows the second zeta is a record of its own.
TEST(Location, ReadFileGivesTheBlueprintsInDocumentOrderAndStoresNone) {
    ScratchDir dir;
    const std::string file =
        dir.write("order.xml",
                  "<S><PelkBlueprint name='zeta'><Solid name='a'/></PelkBlueprint>"
                  "<PelkBlueprint name='alpha'><Solid name='b'/></PelkBlueprint>"
                  "<PelkBlueprint name='zeta'><Solid name='c'/></PelkBlueprint></S>");
    std::vector<pelk::Blueprint> read;
    EXPECT_EQ(captured([&] { read = pelk::BlueprintManager::getInstance().readFile(file); }), "")
        << "a repeated name is the store's business, not the reader's";
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].getName(), "zeta");
    EXPECT_EQ(read[1].getName(), "alpha");
    EXPECT_EQ(read[2].getSolids().begin()->first, "c");
    // The store is untouched by readFile, so asking the store for a blueprint just read still
    // fails.
    EXPECT_EQ(captured([] { pelk::BlueprintManager::getInstance().getBlueprint("alpha"); }),
              "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n");
}

TEST(Location, StoreMessagesPointAtTheBlueprintElement) {
    ScratchDir dir;
    const std::string file = dir.write("store.xml",
                                       "<S>\n <PelkBlueprint name='storeOnce'><Solid name='a'/>"
                                       "</PelkBlueprint>\n <PelkBlueprint name='storeOnce'>"
                                       "<Solid name='b'/></PelkBlueprint>\n"
                                       " <PelkBlueprint name='empty'/>\n</S>");
    // loadFile both reads and stores. The store's messages are located at the PelkBlueprint
    // element, whose column is 2 because of the one-space indent.
    const auto records = recordsOf([&] { pelk::BlueprintManager::getInstance().loadFile(file); });
    expectLocated(
        records, file,
        {
            {kReader + "addBlueprint", "Blueprint storeOnce already exists; ignoring Blueprint", 3,
             2, "PelkBlueprint[storeOnce]"},
            {kReader + "addBlueprint", "Empty blueprint will be ignored", 4, 2,
             "PelkBlueprint[empty]"},
        });
}

// Records read earlier keep their place, so faults found only when they are instantiated are still
// reported at the element that made them.
TEST(Location, InstantiationMessagesCarryTheRecordsPlace) {
    ScratchDir dir;
    const std::string file =
        dir.write("build.xml",
                  "<S>\n<PelkBlueprint name='b'>\n"
                  "  <Solid name='s'>\n"
                  "    <Shape type='sphere'><Dimensions radius='-1'/></Shape>\n"
                  "  </Solid>\n"
                  "  <Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/>"
                  "<Solids name1='s' name2='gone'/></Joint>\n"
                  "</PelkBlueprint>\n</S>\n");
    const std::vector<pelk::Blueprint> read = pelk::BlueprintManager::getInstance().readFile(file);
    ASSERT_EQ(read.size(), 1u);
    std::unique_ptr<pelk::Simulator> sim(pelk::createSimulator(pelk::Vec3(), 0.01f));
    const auto records = recordsOf([&] { sim->instantiateBlueprint(read[0]); });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].origin, "pelk::ODESolid::addSphere");
    EXPECT_EQ(records[0].file, file);
    EXPECT_EQ(records[0].line, 4);
    EXPECT_EQ(records[0].column, 5);
    EXPECT_EQ(records[1].origin, "pelk::Simulator::instantiateBlueprint");
    EXPECT_EQ(records[1].line, 6);
    EXPECT_EQ(records[1].column, 3);
    // Outside the instantiation nothing is located any more.
    const auto later = recordsOf([&] { sim->advance(-1.0f); });
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].file, "");
    EXPECT_EQ(later[0].line, 0);
}

TEST(Location, PrintedLinesNeverShowTheLocation) {
    ScratchDir dir;
    const std::string file = dir.write("printed.xml",
                                       "<S><PelkBlueprint name='printedOnce'><Solid name='s'>"
                                       "<Shape type='cube'/></Solid></PelkBlueprint></S>");
    EXPECT_EQ(captured([&] { pelk::BlueprintManager::getInstance().loadFile(file); }),
              "Error in pelk::BlueprintManager::loadShape: Invalid shape type requested in " +
                  file + "\n");
}

}  // namespace
