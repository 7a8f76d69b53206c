// The format reference (docs/blueprints.md) against the reader: every example
// it shows is loaded, built and run, and must say exactly what the reference
// says it does; the valid ones also pass the schema, and together they show
// every element and attribute the schema knows.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "DocsSupport.h"
#include "MarkdownExamples.h"
#include "support/WorldRun.h"

namespace {

using docs::MarkdownExample;

// The reference is read and split into examples once, on first use, and every instantiation and
// test below shares that one result. A function-local static is initialised the first time control
// reaches it, so the source file is read when the first ValuesIn list is built.
const docs::MarkdownExamples& reference() {
    static const docs::MarkdownExamples examples =
        docs::extractExamples(docs::readFile(docs::sourcePath("docs/blueprints.md")));
    return examples;
}

// Copies the examples of one kind, in document order: false gives the valid ones and true the
// broken ones. The copies become test parameters. An empty result gives the suite built from it no
// tests, which is why the well-formedness test below asks for at least ten valid examples and one
// broken one.
std::vector<MarkdownExample> examples(bool broken) {
    std::vector<MarkdownExample> chosen;
    for (const MarkdownExample& example : reference().examples) {
        if (example.broken == broken) {
            chosen.push_back(example);
        }
    }
    return chosen;
}

std::string testName(const testing::TestParamInfo<MarkdownExample>& info) {
    const std::vector<std::string> names = worldtest::blueprintNames(info.param.xml);
    std::string name = "line" + std::to_string(info.param.line);
    if (!names.empty()) {
        name += "_";
        for (char c : names.front()) {
            // The cast to unsigned char keeps isalnum defined for bytes above 127, which a plain
            // char may hold as negative values.
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
    }
    return name;
}

// One second of simulated time shows a world that falls apart at once.
constexpr float kRunSeconds = 1.0f;

class ValidExample : public testing::TestWithParam<MarkdownExample> {};

// A valid example must load, build and run for kRunSeconds with no output at all. It must also
// build at least one blueprint, and the report must call the run finite.
TEST_P(ValidExample, LoadsBuildsAndRunsWithoutAMessage) {
    docs::ScratchDir dir;
    const docs::BuildReport report =
        docs::loadBuildAndRun(dir.write("example.xml", GetParam().xml), kRunSeconds);
    EXPECT_EQ(report.output, "");
    EXPECT_GE(report.blueprints, 1);
    EXPECT_TRUE(report.finite);
}

TEST_P(ValidExample, PassesTheSchema) {
    docs::ScratchDir dir;
    const docs::SchemaVerdict verdict =
        docs::checkAgainstSchema(dir.write("example.xml", GetParam().xml));
    EXPECT_TRUE(verdict.valid()) << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(Reference, ValidExample, testing::ValuesIn(examples(false)), testName);

class BrokenExample : public testing::TestWithParam<MarkdownExample> {};

// The reader's whole output must equal the text block, newlines included. A broken example must
// still give a finite run.
TEST_P(BrokenExample, PrintsExactlyTheLinesShownBesideIt) {
    docs::ScratchDir dir;
    const docs::BuildReport report =
        docs::loadBuildAndRun(dir.write("example.xml", GetParam().xml), kRunSeconds);
    EXPECT_EQ(report.output, GetParam().expectedOutput);
    EXPECT_TRUE(report.finite);
}

INSTANTIATE_TEST_SUITE_P(Reference, BrokenExample, testing::ValuesIn(examples(true)), testName);

// Collects the examples that have a console block, whether valid or broken. Examples without one
// are left to the other suites.
std::vector<MarkdownExample> checkedExamples() {
    std::vector<MarkdownExample> chosen;
    for (const MarkdownExample& example : reference().examples) {
        if (!example.checkArguments.empty()) {
            chosen.push_back(example);
        }
    }
    return chosen;
}

// What the reference shows pelk check saying is what it says, byte for byte,
// on standard output and standard error together.
class CheckedExample : public testing::TestWithParam<MarkdownExample> {};

// The example is written as example.xml in a fresh scratch directory, and pelk runs with the
// arguments from the console line and that directory. The exit status must be 0 for a valid
// example and nonzero for a broken one.
TEST_P(CheckedExample, PelkCheckPrintsExactlyTheLinesShownBesideIt) {
    docs::ScratchDir dir;
    dir.write("example.xml", GetParam().xml);
    const docs::ToolRun run = docs::runPelk(GetParam().checkArguments, dir.path());
    EXPECT_EQ(run.output, GetParam().checkOutput);
    EXPECT_EQ(run.status == 0, !GetParam().broken) << "exit status " << run.status;
}

INSTANTIATE_TEST_SUITE_P(Reference, CheckedExample, testing::ValuesIn(checkedExamples()), testName);

TEST(Reference, ExamplesAreWellFormedAndOfBothKinds) {
    EXPECT_EQ(reference().problems, std::vector<std::string>());
    EXPECT_GE(examples(false).size(), 10u);
    EXPECT_GE(examples(true).size(), 1u);
    // Every broken example shows what pelk check says of it, and so does
    // the first world.
    for (const MarkdownExample& example : examples(true)) {
        EXPECT_FALSE(example.checkArguments.empty()) << "the example at line " << example.line;
    }
    // Asserting first stops the test before front() could be called on an empty list.
    ASSERT_FALSE(reference().examples.empty());
    EXPECT_FALSE(reference().examples.front().checkArguments.empty());
}

// The examples share one blueprint manager when the test program runs them in
// one process, which keeps the first blueprint of a name.
TEST(Reference, ExamplesUseBlueprintNamesOfTheirOwn) {
    // Maps each blueprint name to the line of the first example that uses it. When emplace finds
    // the name already present, it adds nothing and returns the earlier entry, so the message can
    // name both lines.
    std::map<std::string, int> firstLine;
    for (const MarkdownExample& example : reference().examples) {
        for (const std::string& name : worldtest::blueprintNames(example.xml)) {
            const auto [it, added] = firstLine.emplace(name, example.line);
            EXPECT_TRUE(added) << "blueprint " << name << " at line " << example.line
                               << " is also used at line " << it->second;
        }
    }
}

// Walks the subtree from element and records the element's own name, its attribute names, and
// those of every element below it. Only element children are followed, so text and comments add
// nothing.
void collectNames(const TiXmlElement* element, std::set<std::string>& elements,
                  std::set<std::string>& attributes) {
    elements.insert(element->Value());
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        attributes.insert(a->Name());
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        collectNames(child, elements, attributes);
    }
}

// The names the schema declares: elements and attributes of the format.
void schemaNames(const TiXmlElement* element, std::set<std::string>& elements,
                 std::set<std::string>& attributes) {
    // Only declarations with a name attribute count. An xs:element that uses ref instead is
    // skipped, so each element is counted once, where it is declared. The prefix must be exactly
    // "xs:".
    const std::string kind = element->Value();
    if (kind == "xs:element" && element->Attribute("name") != nullptr) {
        elements.insert(element->Attribute("name"));
    }
    if (kind == "xs:attribute" && element->Attribute("name") != nullptr) {
        attributes.insert(element->Attribute("name"));
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        schemaNames(child, elements, attributes);
    }
}

TEST(Reference, ValidExamplesShowEveryElementAndAttribute) {
    TiXmlDocument schema;
    ASSERT_TRUE(schema.LoadFile(docs::sourcePath("data/schema/blueprint.xsd").c_str()));
    std::set<std::string> declaredElements;
    std::set<std::string> declaredAttributes;
    schemaNames(schema.RootElement(), declaredElements, declaredAttributes);
    // If the schema used another prefix, nothing would be collected and the loops below would pass
    // without checking anything. This floor of 15 declared elements catches that case.
    ASSERT_GT(declaredElements.size(), 15u);

    std::set<std::string> shownElements;
    std::set<std::string> shownAttributes;
    // Only valid examples count towards coverage. An element shown only in a broken example does
    // not satisfy the schema check.
    for (const MarkdownExample& example : examples(false)) {
        TiXmlDocument doc;
        doc.Parse(example.xml.c_str());
        // Stops the whole test at the first valid example that does not parse, naming its line.
        ASSERT_NE(doc.RootElement(), nullptr) << "line " << example.line;
        collectNames(doc.RootElement(), shownElements, shownAttributes);
    }
    // A std::set holds each name at most once, so count is 0 or 1. Each declared element and
    // attribute must appear in some valid example.
    for (const std::string& name : declaredElements) {
        EXPECT_EQ(shownElements.count(name), 1u) << "no example shows the element " << name;
    }
    for (const std::string& name : declaredAttributes) {
        EXPECT_EQ(shownAttributes.count(name), 1u) << "no example shows the attribute " << name;
    }
}

// ------------------------------------------------------------- the extractor

struct ExtractCase {
    const char* name;
    const char* markdown;
    size_t examples;
    bool broken;
    const char* expectedOutput;
    size_t problems;
    // The defaults let the cases without a console block leave out the last two fields.
    std::vector<std::string> checkArguments{};
    const char* checkOutput = "";
};

void PrintTo(const ExtractCase& c, std::ostream* out) {
    *out << c.name;
}

class Extractor : public testing::TestWithParam<ExtractCase> {};

// Every case holds exactly one example whose body is "<A/>". The fence lines are dropped, but the
// body's own trailing newline is kept. The size is asserted first so that examples[0] is only read
// when it exists. The broken flag, expected output, check arguments and check output are compared
// only for that first example.
TEST_P(Extractor, FindsExamplesAndReportsMalformedOnes) {
    const ExtractCase& c = GetParam();
    const docs::MarkdownExamples found = docs::extractExamples(c.markdown);
    ASSERT_EQ(found.examples.size(), c.examples);
    EXPECT_EQ(found.problems.size(), c.problems);
    if (c.examples > 0) {
        EXPECT_EQ(found.examples[0].broken, c.broken);
        EXPECT_EQ(found.examples[0].expectedOutput, c.expectedOutput);
        EXPECT_EQ(found.examples[0].xml, "<A/>\n");
        EXPECT_EQ(found.examples[0].checkArguments, c.checkArguments);
        EXPECT_EQ(found.examples[0].checkOutput, c.checkOutput);
    }
}

// The ConsoleRunningSomethingElse case shows that a console line not running pelk check on
// example.xml costs the example and adds a problem. The ConsoleOnItsOwnIsNoExample case shows that
// a console block with no xml block before it is skipped without a problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, Extractor,
    testing::Values(
        ExtractCase{"Valid", "text\n```xml\n<A/>\n```\n", 1, false, "", 0},
        ExtractCase{"BrokenWithItsLines", "```xml broken\n<A/>\n```\nsays:\n```text\nE\nW\n```\n",
                    1, true, "E\nW\n", 0},
        ExtractCase{"OtherBlocksAreNoExamples", "```text\nx\n```\n```sh\ny\n```\n    <A/>\n", 0,
                    false, "", 0},
        ExtractCase{"BrokenWithoutLines", "```xml broken\n<A/>\n```\n", 0, false, "", 1},
        ExtractCase{"UnknownKind", "```xml brokn\n<A/>\n```\n", 0, false, "", 1},
        ExtractCase{"Unclosed", "```xml\n<A/>\n", 0, false, "", 1},
        ExtractCase{"ValidWithItsCheck",
                    "```xml\n<A/>\n```\n```console\n$ pelk check example.xml\nok\n```\n",
                    1,
                    false,
                    "",
                    0,
                    {"check", "example.xml"},
                    "ok\n"},
        ExtractCase{"BrokenWithItsCheckFirst",
                    "```xml broken\n<A/>\n```\n```console\n$ pelk check --werror "
                    "example.xml\nE1\n```\n```text\nE\n```\n",
                    1,
                    true,
                    "E\n",
                    0,
                    {"check", "--werror", "example.xml"},
                    "E1\n"},
        ExtractCase{"ConsoleRunningSomethingElse",
                    "```xml\n<A/>\n```\n```console\n$ pelk run example.xml\n```\n", 0, false, "",
                    1},
        ExtractCase{"ConsoleOnItsOwnIsNoExample", "```console\n$ ls\n```\n", 0, false, "", 0}),
    [](const testing::TestParamInfo<ExtractCase>& info) { return info.param.name; });

}  // namespace
