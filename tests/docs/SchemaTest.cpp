// The schema (data/schema/blueprint.xsd) against the reader, both ways: the
// shipped blueprint files pass it; every file it refuses is one the reader
// reports on, or one where the schema is deliberately stricter (each such case
// says why); and the files it cannot refuse, which the reader does report on,
// are listed so that its known gaps stay known.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DocsSupport.h"

namespace {

// ------------------------------------------------------------ shipped files

class ShippedFile : public testing::TestWithParam<const char*> {};

// Each path is relative to the source tree, and sourcePath resolves it. On failure, xmllint's
// output is printed so the offending line can be found.
TEST_P(ShippedFile, PassesTheSchema) {
    // Only the schema runs here. The shipped files are not loaded by the reader in this test.
    const docs::SchemaVerdict verdict = docs::checkAgainstSchema(docs::sourcePath(GetParam()));
    EXPECT_TRUE(verdict.valid()) << verdict.output;
}

// Each test is named after the file's base name without its extension. Two shipped files with the
// same base name in different folders would give clashing names, and gtest refuses clashing names.
INSTANTIATE_TEST_SUITE_P(
    Files, ShippedFile,
    testing::Values("data/physics/vostrel.xml", "data/physics/examples/dominoes.xml",
                    "data/physics/examples/cradle.xml", "data/physics/examples/bridge.xml",
                    "data/physics/examples/car.xml", "data/physics/examples/chain.xml",
                    "data/physics/examples/demolition.xml"),
    [](const testing::TestParamInfo<const char*>& info) {
        // Takes the part after the last slash. For "data/physics/examples/cradle.xml" that is
        // "cradle.xml". With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole
        // path is kept.
        std::string name = info.param;
        name = name.substr(name.rfind('/') + 1);
        // Cuts at the first dot, so "cradle.xml" becomes "cradle". A name with no dot is kept
        // whole, because substr with npos takes the rest.
        return name.substr(0, name.find('.'));
    });

// ------------------------------------------------------------- small files

// One small blueprint file. In `xml` and `reader`, {bp} stands for a
// blueprint name of the case's own; `reader` is everything loading the file,
// building its blueprints and running them for a second prints, the file
// being called example.xml.
struct FileCase {
    // The name is both the gtest name and part of the blueprint name. It must therefore be
    // letters, digits or underscores, and unique within its suite.
    const char* name;
    // What xmllint's complaint about the file says, in part (refused files).
    const char* schemaSays;
    // The file's text, with {bp} still in place. run() substitutes it before anything is written.
    const char* xml;
    // The expected output is compared exactly, so every line and its trailing newline count.
    // ShapeWithoutDimensions, for example, expects three warnings in x, y, z order. An empty
    // string means the reader must print nothing.
    const char* reader;
    // Why the schema refuses a file that the reader takes silently; empty
    // where the reader reports the file.
    const char* stricterBecause = "";
};

// When gtest shows a failing parameter, it prints the case name rather than the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

// Gives each instantiated test the case's own name, such as "NegativeRadius".
std::string caseName(const testing::TestParamInfo<FileCase>& info) {
    return info.param.name;
}

// The file written and read for a case, with its output.
struct CaseRun {
    // xmllint's judgement of the written file: its exit status and what it printed.
    docs::SchemaVerdict verdict;
    // Everything the reader printed while loading, building and running the file.
    std::string readerOutput;
    // The case's expected reader output, with {bp} given the same name as in the file. Messages
    // that quote the blueprint, such as SolidNameTaken's, can then match.
    std::string expectedOutput;
};

// Writes one case to disk and puts the same file through both the schema and the reader, so both
// judge identical bytes. Only strings come back, so nothing depends on the scratch directory after
// it goes out of scope at the return.
CaseRun run(const FileCase& c, const std::string& prefix) {
    // The prefix keeps the names of refused cases apart from those of accepted cases, for example
    // "refused-SolidNameTaken" and "accepted-SameSolidTwice". Because case names are unique within
    // a suite, each case gets a blueprint name that no other case in this file uses.
    const std::string blueprint = prefix + "-" + c.name;
    docs::ScratchDir dir;
    // The file is always called example.xml, because the reader's messages name it and the
    // expected outputs quote that name.
    const std::string file = dir.write("example.xml", docs::replaceAll(c.xml, "{bp}", blueprint));
    CaseRun result;
    result.verdict = docs::checkAgainstSchema(file);
    // Runs for one second of simulated time, the same span the FileCase comment promises and the
    // reference test uses.
    result.readerOutput = docs::loadBuildAndRun(file, 1.0f).output;
    result.expectedOutput = docs::replaceAll(c.reader, "{bp}", blueprint);
    return result;
}

class RefusedFile : public testing::TestWithParam<FileCase> {};

// Every refused file must fall into exactly one of two groups. In the first, the reader reports
// the file, so the reason is left empty and the output must be non-empty. In the second, the
// reader stays silent, so a reason must be given and the output must be empty.
TEST_P(RefusedFile, IsOneTheReaderReportsOnOrSaysWhyNot) {
    const FileCase& c = GetParam();
    // All refused cases share the "refused" prefix. The ReaderReports and SchemaStricter cases
    // still get distinct blueprint names because their case names differ.
    const CaseRun r = run(c, "refused");
    // The message carries xmllint's exit status and output, so a case the schema lets through
    // shows what xmllint said.
    EXPECT_TRUE(r.verdict.rejected())
        << "xmllint status " << r.verdict.status << ": " << r.verdict.output;
    // schemaSays only has to be a substring of xmllint's output. A stable fragment such as "The
    // attribute 'y' is required" is enough, without the file name or line number.
    EXPECT_NE(r.verdict.output.find(c.schemaSays), std::string::npos) << r.verdict.output;
    // The reader's output must match the case's text exactly. A reworded or added reader message
    // changes the expected text of every case that triggers it.
    EXPECT_EQ(r.readerOutput, r.expectedOutput);
    // The reason is a C string, so it is wrapped in std::string to test for emptiness.
    if (std::string(c.stricterBecause).empty()) {
        EXPECT_NE(r.readerOutput, "") << "the reader takes this file silently: say why the "
                                         "schema refuses it";
    } else {
        // If the reader starts reporting one of the SchemaStricter files, this check fails. That
        // case then belongs in ReaderReports, with the reader's message and without a reason.
        EXPECT_EQ(r.readerOutput, "") << "the reader reports this file: no reason needed";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReaderReports, RefusedFile, testing::Values(
    FileCase{"NotWellFormed", "Opening and ending tag mismatch",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: example.xml\n"
        "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n"},
    FileCase{"NoElementAtAll", "Start tag expected",
        "<?xml version='1.0'?>\n<!-- nothing here -->\n",
        "Error in pelk::BlueprintManager::loadFile: Missing root element in XML file: example.xml\n"},
    FileCase{"BlueprintWithoutName", "Element 'PelkBlueprint': The attribute 'name' is required",
        "<Scene><PelkBlueprint><Solid name='s'/></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: name\n"},
    FileCase{"SolidWithEmptyName", "Element 'Solid', attribute 'name'",
        "<Scene><PelkBlueprint name='{bp}'><Solid name=''/></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: name\n"},
    FileCase{"UnknownTransformType", "The value 'shift' is not an element of the set",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='shift' x='1' y='0' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadOffset: Invalid transform type requested in example.xml\n"},
    FileCase{"TransformWithoutY", "The attribute 'y' is required",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='1' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: y\n"},
    FileCase{"UnknownShapeType", "The value 'cylinder' is not an element of the set",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='true'/></Params>"
        "<Shape type='cylinder'><Dimensions radius='1' length='1'/></Shape></Solid></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadShape: Invalid shape type requested in example.xml\n"},
    FileCase{"ShapeWithoutDimensions", "Element 'Shape': Missing child element(s)",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='true'/></Params>"
        "<Shape type='box'/></Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: x\n"
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: y\n"
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: z\n"},
    FileCase{"MaterialWithoutDensity", "The attribute 'density' is required",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='true'/></Params>"
        "<Shape type='sphere'><Dimensions radius='1'/>"
        "<Material solidness='1' friction='1' bounciness='0'/></Shape></Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: density\n"},
    FileCase{"InfiniteNumber", "'inf' is not a valid value",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='inf' y='0' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Attribute x is not a finite number; using 0\n"},
    FileCase{"NumberBeyondAFloat", "The value '1e39' must be less than",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='0' y='1e39' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Attribute y is not a finite number; using 0\n"},
    FileCase{"NegativeSize", "attribute 'y': [facet 'minInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'>"
        "<Shape type='box'><Dimensions x='1' y='-1' z='1'/></Shape></Solid></PelkBlueprint></Scene>",
        "Error in pelk::ODESolid::addBox: Shape size must be a finite, non-negative number; ignoring Shape\n"},
    FileCase{"NegativeRadius", "attribute 'radius': [facet 'minInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'>"
        "<Shape type='sphere'><Dimensions radius='-0.5'/></Shape></Solid></PelkBlueprint></Scene>",
        "Error in pelk::ODESolid::addSphere: Shape size must be a finite, non-negative number; ignoring Shape\n"},
    FileCase{"EmptySpace", "Element 'Space': Missing child element(s)",
        "<Scene><PelkBlueprint name='{bp}'><Space/><Solid name='s'/></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::loadFile: Empty space will be ignored in example.xml\n"},
    FileCase{"EmptyBlueprint", "Element 'PelkBlueprint': Missing child element(s)",
        "<Scene><PelkBlueprint name='{bp}'/></Scene>",
        "Warning in pelk::BlueprintManager::addBlueprint: Empty blueprint will be ignored\n"
        "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n"},
    FileCase{"SolidNameTaken", "Duplicate key-sequence ['s'] in key identity-constraint 'solidName'",
        "<Scene><PelkBlueprint name='{bp}'><Space><Solid name='s'/></Space><Solid name='s'/>"
        "</PelkBlueprint></Scene>",
        "Warning in pelk::Blueprint::addSolid: Solid s already exists in Blueprint {bp}; ignoring Solid\n"},
    FileCase{"JointNameTaken", "Duplicate key-sequence ['j'] in unique identity-constraint 'jointName'",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/><Solids name1='b' name2='a'/></Joint>"
        "</PelkBlueprint></Scene>",
        "Warning in pelk::Blueprint::addJoint: Joint j already exists in Blueprint {bp}; ignoring Joint\n"},
    FileCase{"BlueprintNameTaken", "in unique identity-constraint 'blueprintName'",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/></PelkBlueprint>"
        "<PelkBlueprint name='{bp}'><Solid name='b'/></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::addBlueprint: Blueprint {bp} already exists; ignoring Blueprint\n"},
    FileCase{"JointToMissingSolid", "No match found for key-sequence ['b'] of keyref 'secondSolid'",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint>"
        "</PelkBlueprint></Scene>",
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"UnknownJointType", "The value 'weld' is not an element of the set",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='weld'><Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint>"
        "</PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadJoint: Invalid joint type requested in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"UnknownBreakMode", "The value 'brittle' is not an element of the set",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='fixed'>"
        "<Params kd='0.5' ks='0.5' breakMode='brittle' breakThresh='1' accumThresh='0'/>"
        "<Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadJoint: Invalid joint break mode requested in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"JointParamsWithoutKd", "The attribute 'kd' is required",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='fixed'>"
        "<Params ks='0.5' breakMode='unbreakable' breakThresh='0' accumThresh='0'/>"
        "<Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: kd\n"},
    FileCase{"JointWithoutAnchor", "Element 'Joint': Missing child element(s)",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='fixed'><Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadJoint: Anchor element missing in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"JointWithoutSolids", "Element 'Joint': Missing child element(s)",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/></Joint></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadJoint: Solids element missing in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"AxisWithoutDirection", "Element 'Axis0': Missing child element(s)",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><Axis0><Limits low='0' high='1'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadJoint: Direction element \t\t\t\t\t\t\t missing from Axis0 "
        "element in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"DirectionWithoutZ", "The attribute 'z' is required",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><Axis0><Direction x='0' y='1'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: z\n"},
    FileCase{"LimitsWithoutHigh", "The attribute 'high' is required",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/>"
        "<Axis0><Direction x='0' y='1' z='0'/><Limits low='-10'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: high\n"},
    FileCase{"StiffnessAboveOne", "attribute 'kd': [facet 'maxInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'>"
        "<Params kd='1.5' ks='0.5' breakMode='unbreakable' breakThresh='0' accumThresh='0'/>"
        "<Anchor x='0' y='0' z='0'/><Axis0><Direction x='0' y='1' z='0'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Warning in pelk::ODEHingeJoint::setKd: Stop stiffness 1.5 is outside 0 to 1; using 1\n"}),
    caseName);

// Every case here gives "" as the reader output, so the test requires that loading, building and
// running the file prints nothing. The last field holds the reason the schema refuses the file
// anyway. These cases cover unknown elements and attributes, child order, numbers written in forms
// the reader reads silently, and ranges the reader and engine take unchecked.
INSTANTIATE_TEST_SUITE_P(SchemaStricter, RefusedFile, testing::Values(
    FileCase{"RootNotScene", "Element 'World': No matching global declaration",
        "<World><PelkBlueprint name='{bp}'><Solid name='s'/></PelkBlueprint></World>", "",
        "the reader takes any root element; the schema names one so that editors know how a "
        "blueprint file starts"},
    FileCase{"NoBlueprint", "Element 'Scene': Missing child element(s)", "<Scene/>", "",
        "a file without blueprints gives nothing and says nothing"},
    FileCase{"BlueprintNotUnderTheRoot", "Element 'Group': This element is not expected",
        "<Scene><Group><PelkBlueprint name='{bp}'><Solid name='s'/></PelkBlueprint></Group></Scene>", "",
        "the reader reads only the root's own PelkBlueprint children and ignores this one silently"},
    FileCase{"MisspeltElement", "Element 'Ofset': This element is not expected",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Ofset>"
        "<Transform type='translate' x='0' y='5' z='0'/></Ofset></Solid></PelkBlueprint></Scene>", "",
        "the reader ignores unknown elements silently, and what they hold is lost"},
    FileCase{"UnknownAttribute", "The attribute 'w' is not allowed",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='0' y='5' z='0' w='1'/></Offset></Solid></PelkBlueprint></Scene>",
        "",
        "the reader ignores unknown attributes silently (the command-line checker warns about "
        "them); they are mostly misspelt ones"},
    FileCase{"SolidChildrenOutOfOrder", "Element 'Offset': This element is not expected",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'>"
        "<Shape type='sphere'><Dimensions radius='1'/></Shape>"
        "<Offset><Transform type='translate' x='0' y='5' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "",
        "one order for a solid's children (Params, Offset, Shapes) lets editors offer the next "
        "one; the reader takes any order"},
    FileCase{"SecondOffset", "Element 'Offset': This element is not expected",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'>"
        "<Offset><Transform type='translate' x='0' y='5' z='0'/></Offset>"
        "<Offset><Transform type='translate' x='0' y='9' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "",
        "the reader reads the first Offset and ignores the second silently"},
    FileCase{"NumberWithAUnit", "'1.5m' is not a valid value",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='0' y='1.5m' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "",
        "the reader takes the number at the start of the text and drops the rest silently"},
    FileCase{"TextForANumber", "'high' is not a valid value",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='0' y='high' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "", "the reader reads text that is no number as 0, silently"},
    FileCase{"HexadecimalNumber", "'0x10' is not a valid value",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Offset>"
        "<Transform type='translate' x='0' y='0x10' z='0'/></Offset></Solid></PelkBlueprint></Scene>",
        "", "the reader reads 0x10 as 16, which few readers of the file would expect"},
    FileCase{"CapitalTrue", "The value 'True' is not an element of the set",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='True'/></Params>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid></PelkBlueprint></Scene>",
        "", "only true switches a flag on: True leaves the solid dynamic, silently"},
    FileCase{"NegativeDensity", "attribute 'density': [facet 'minInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='true'/></Params>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/>"
        "<Material solidness='1' friction='1' bounciness='0' density='-2'/></Shape>"
        "</Solid></PelkBlueprint></Scene>",
        "", "a static solid's density is never used, so the reader does not check it; a negative "
        "one is a mistake all the same"},
    FileCase{"BouncinessAboveOne", "attribute 'bounciness': [facet 'maxInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='true'/></Params>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/>"
        "<Material solidness='1' friction='1' bounciness='2' density='1'/></Shape>"
        "</Solid></PelkBlueprint></Scene>",
        "", "contacts would gain energy; the reader and the engine take the value unchecked"},
    FileCase{"NegativeDamping", "attribute 'lineardamping': [facet 'minInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param lineardamping='-1'/></Params>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid></PelkBlueprint></Scene>",
        "", "negative damping speeds a solid up; the reader takes it unchecked"},
    FileCase{"NegativeThreshold", "attribute 'breakThresh': [facet 'minInclusive']",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='fixed'>"
        "<Params kd='0.5' ks='0.5' breakMode='threshold' breakThresh='-5' accumThresh='0'/>"
        "<Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "", "a negative threshold breaks the joint at once, as 0 does; the reader takes it unchecked"}),
    caseName);
// clang-format on

class AcceptedFile : public testing::TestWithParam<FileCase> {};

// XML Schema cannot follow these rules (they tie one value to another), so
// only the reader reports such files.
TEST_P(AcceptedFile, IsReportedByTheReaderAlone) {
    // These files must pass the schema, and the reader must report on them. Each case's schemaSays
    // is "" because this test never looks at it.
    const FileCase& c = GetParam();
    // The "accepted" prefix keeps these blueprint names apart from the refused cases, even where a
    // case name is shared.
    const CaseRun r = run(c, "accepted");
    // If the schema learns to refuse one of these files, this check fails. The case then moves to
    // ReaderReports with the fragment of xmllint's message that refuses it.
    EXPECT_TRUE(r.verdict.valid()) << r.verdict.output;
    // The expected text includes every follow-on message. For example, a joint the reader drops is
    // later reported again by instantiateBlueprint as referring to a missing Solid.
    EXPECT_EQ(r.readerOutput, r.expectedOutput);
    // A case whose expected reader output was "" would pass the previous check and show nothing.
    // This check requires that the reader actually reports the file.
    EXPECT_NE(r.readerOutput, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SchemaLooser, AcceptedFile, testing::Values(
    FileCase{"HingeWithoutAxis", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint>"
        "</PelkBlueprint></Scene>",
        "Error in pelk::BlueprintManager::loadJoint: Axis0 element missing in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to a nonexistant Solid\n"},
    FileCase{"BoxWithARadius", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param static='true'/></Params>"
        "<Shape type='box'><Dimensions radius='1'/></Shape></Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: x\n"
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: y\n"
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: z\n"},
    FileCase{"AngularDampingWithoutValue", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'><Params><Param angulardamping='0.3'/></Params>"
        "</Solid></PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::getAttribute: Missing attribute: value\n"},
    FileCase{"SameSolidTwice", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/><Solids name1='a' name2='a'/></Joint>"
        "</PelkBlueprint></Scene>",
        "Warning in pelk::BlueprintManager::loadJoint: Joint j refers to the same Solid twice in example.xml\n"
        "Error in pelk::Simulator::instantiateBlueprint: Joint j refers to the same Solid twice\n"},
    FileCase{"LowLimitAboveHigh", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/>"
        "<Axis0><Direction x='0' y='1' z='0'/><Limits low='30' high='-30'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Warning in pelk::ODEHingeJoint::setAxisLimits: Low limit 30 is above high limit -30 on axis 0; "
        "limits unchanged\n"},
    FileCase{"ZeroLengthDirection", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'/><Solid name='b'/>"
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><Axis0><Direction x='0' y='0' z='0'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Warning in pelk::Joint::Joint: Axis 0 has zero length; using (1, 0, 0)\n"},
    FileCase{"PlaneOnADynamicSolid", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'>"
        "<Shape type='plane'><Dimensions a='0' b='1' c='0' d='0'/></Shape></Solid></PelkBlueprint></Scene>",
        "Error in pelk::ODESolid::addPlane: Plane shape added to a non-static \t\t\t\t\t solid\n"},
    FileCase{"ZeroDensityOnADynamicSolid", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='s'>"
        "<Shape type='box'><Dimensions x='1' y='1' z='1'/>"
        "<Material solidness='1' friction='1' bounciness='0' density='0'/></Shape>"
        "</Solid></PelkBlueprint></Scene>",
        "Warning in pelk::ODESolid::addMass: Shape without a valid mass (zero size or density); the "
        "body keeps its mass\n"},
    FileCase{"JointBetweenStaticSolids", "",
        "<Scene><PelkBlueprint name='{bp}'>"
        "<Solid name='a'><Params><Param static='true'/></Params></Solid>"
        "<Solid name='b'><Params><Param static='true'/></Params></Solid>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/><Solids name1='a' name2='b'/></Joint>"
        "</PelkBlueprint></Scene>",
        "Error in pelk::ODESimulator::createFixedJoint: A joint between two static solids constrains "
        "nothing; no joint created\n"},
    FileCase{"Hinge2OnAStaticSolid", "",
        "<Scene><PelkBlueprint name='{bp}'><Solid name='a'><Params><Param static='true'/></Params></Solid>"
        "<Solid name='b'/><Joint name='j' type='hinge2'><Anchor x='0' y='0' z='0'/>"
        "<Axis0><Direction x='0' y='1' z='0'/></Axis0><Axis1><Direction x='0' y='0' z='1'/></Axis1>"
        "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></Scene>",
        "Error in pelk::ODESimulator::createHinge2Joint: A hinge-2 joint needs two dynamic solids; no "
        "joint created\n"}),
    caseName);
// clang-format on

}  // namespace
