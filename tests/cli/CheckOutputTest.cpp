// pelk check on broken blueprint files: every finding with its exact file,
// line and column, its severity and message, the element path on the next
// line, and the exit status (0 clean or warnings only, 1 errors, 2 unusable).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliSupport.h"

namespace {

using clitest::kData;
using clitest::runPelk;

// Runs pelk check on prepared blueprint files in the data directory and compares each file's whole
// output, exit status and empty stderr with a table row. Each finding is a file:line:column line
// followed by its element path, indented by two spaces. A file without a position leaves out the
// line and column, and a clean file prints a one-line summary with its solid and joint counts.
// Further tests cover several files in one call, --quiet, --werror, and --json, whose findings
// must rebuild the same text.
struct CheckCase {
    const char* file;
    int status;
    const char* out;
};

// Each file under data/ with everything pelk check prints for it.
const CheckCase kCases[] = {
    {"unknown_names.xml", 0,
     R"(unknown_names.xml:4:31: warning: Unknown attribute 'author' on PelkBlueprint is ignored; it takes name
  PelkBlueprint[names]
unknown_names.xml:7:16: warning: Parameter 'lineardampin' is kept as a free parameter; did you mean 'lineardamping'?
  PelkBlueprint[names]/Solid[crate]/Params/Param
unknown_names.xml:8:34: warning: Only the first attribute of a Param counts; 'material' is ignored
  PelkBlueprint[names]/Solid[crate]/Params/Param
unknown_names.xml:9:16: warning: static='True' leaves the solid dynamic; only 'true' makes it static
  PelkBlueprint[names]/Solid[crate]/Params/Param
unknown_names.xml:12:7: warning: Only the first Offset in Solid is read; this one is ignored
  PelkBlueprint[names]/Solid[crate]/Offset
unknown_names.xml:14:39: warning: Attribute 'radius' is not read for a box shape; it takes x, y and z
  PelkBlueprint[names]/Solid[crate]/Shape/Dimensions
unknown_names.xml:15:65: warning: Unknown attribute 'densty' on Material; did you mean 'density'? Without it, density reads as 0, so the box shape of solid 'crate' adds no mass
  PelkBlueprint[names]/Solid[crate]/Shape/Material
unknown_names.xml:17:7: warning: Unknown element 'Shap' in Solid; did you mean 'Shape'?
  PelkBlueprint[names]/Solid[crate]/Shap
unknown_names.xml:18:7: warning: Unknown element 'Colour' in Solid is ignored; it holds Params, Offset and Shape
  PelkBlueprint[names]/Solid[crate]/Colour
unknown_names.xml:24:9: warning: A plane lies in world coordinates; its Offset is ignored
  PelkBlueprint[names]/Solid[floor]/Shape/Offset
unknown_names.xml:26:7: warning: Text in Solid is ignored
  PelkBlueprint[names]/Solid[floor]
unknown_names.xml:29:33: warning: Unknown element 'Point' in Anchor is ignored; Anchor holds no elements
  PelkBlueprint[names]/Joint[hinge]/Anchor/Point
unknown_names.xml:31:7: warning: Axis1 is not used by a hinge joint; it is ignored
  PelkBlueprint[names]/Joint[hinge]/Axis1
unknown_names.xml:35:3: warning: Unknown element 'PelkBluprint' in Scene; did you mean 'PelkBlueprint'?
  PelkBluprint[typo]
unknown_names.xml:37:1: warning: Only the first top-level element is read; 'Other' is ignored
  Other
)"},
    {"names_and_spaces.xml", 0,
     R"(names_and_spaces.xml:8:5: warning: Empty space will be ignored
  PelkBlueprint[named]/Space
names_and_spaces.xml:9:12: warning: Solid crate already exists in Blueprint named; ignoring Solid
  PelkBlueprint[named]/Solid[crate]
names_and_spaces.xml:10:5: warning: Missing attribute: name
  PelkBlueprint[named]/Solid
names_and_spaces.xml:11:5: warning: Missing attribute: name; it is empty, so the solid is another one without a name and is ignored
  PelkBlueprint[named]/Solid[]
names_and_spaces.xml:15:16: warning: Parameter 'mesh' is given again in this solid; the last one counts
  PelkBlueprint[named]/Solid[ball]/Params/Param
)"},
    {"joints.xml", 1,
     R"(joints.xml:18:28: error: Joint 'ghost' refers to solid 'gate', which does not exist; it is left out
  PelkBlueprint[joints]/Joint[ghost]/Solids
joints.xml:25:28: error: Joint 'self' joins solid 'door' to itself; it is left out
  PelkBlueprint[joints]/Joint[self]/Solids
joints.xml:29:7: error: Joint 'statics' joins two static solids; it is left out
  PelkBlueprint[joints]/Joint[statics]/Solids
joints.xml:35:7: error: Joint 'axle' is a hinge2 joint, which needs two dynamic solids; it is left out
  PelkBlueprint[joints]/Joint[axle]/Solids
joints.xml:37:5: error: Anchor element missing; the joint is left out
  PelkBlueprint[joints]/Joint[cut]
joints.xml:42:15: warning: Joint 'doorHinge': kd 1.5 is outside 0 to 1; 1 is used
  PelkBlueprint[joints]/Joint[doorHinge]/Params
joints.xml:42:24: warning: Joint 'doorHinge': ks -0.5 is outside 0 to 1; 0 is used
  PelkBlueprint[joints]/Joint[doorHinge]/Params
joints.xml:42:56: warning: Joint 'doorHinge' breaks at its first step: its break threshold is 0
  PelkBlueprint[joints]/Joint[doorHinge]/Params
joints.xml:44:14: warning: Joint 'doorHinge': axis 0 (0, 0, 0) has no direction; (1, 0, 0) is used
  PelkBlueprint[joints]/Joint[doorHinge]/Axis0/Direction
joints.xml:44:44: warning: Joint 'doorHinge': low limit 90 is above high limit -90 on axis 0; the limits are ignored
  PelkBlueprint[joints]/Joint[doorHinge]/Axis0/Limits
joints.xml:50:14: warning: Joint 'swivel': axes 0 and 1 are parallel; axis 1 is turned at right angles to axis 0
  PelkBlueprint[joints]/Joint[swivel]/Axis1/Direction
joints.xml:50:45: warning: Joint 'swivel': the limits of axis 1 are ignored, since axis 0 has none
  PelkBlueprint[joints]/Joint[swivel]/Axis1/Limits
)"},
    {"numbers.xml", 1,
     R"(numbers.xml:10:43: warning: Attribute x is not a finite number; using 0
  PelkBlueprint[numbers]/Solid[nan]/Offset/Transform
numbers.xml:10:51: warning: Attribute y is not a finite number; using 0
  PelkBlueprint[numbers]/Solid[nan]/Offset/Transform
numbers.xml:10:61: warning: Attribute z='1.5m' reads as 1.5; the rest is ignored
  PelkBlueprint[numbers]/Solid[nan]/Offset/Transform
numbers.xml:11:40: warning: Attribute radius='abc' is not a number; it reads as 0, so the sphere shape of solid 'nan' has zero size and adds no mass
  PelkBlueprint[numbers]/Solid[nan]/Shape/Dimensions
numbers.xml:14:43: error: Box shape of solid 'negative' has a negative or not finite size (1 x -1 x 1); it is left out
  PelkBlueprint[numbers]/Solid[negative]/Shape/Dimensions
numbers.xml:15:41: warning: Capsule shape of solid 'negative' has zero size (radius 0, length 1); it adds no mass
  PelkBlueprint[numbers]/Solid[negative]/Shape/Dimensions
numbers.xml:16:25: error: Ray shape of solid 'negative' has no usable origin and direction; it is left out
  PelkBlueprint[numbers]/Solid[negative]/Shape/Dimensions
numbers.xml:19:22: warning: Solid 'light' has negative linear damping -0.5; the engine uses 0
  PelkBlueprint[numbers]/Solid[light]/Params/Param
numbers.xml:19:70: warning: Solid 'light' has negative angular damping -1; the engine uses 0
  PelkBlueprint[numbers]/Solid[light]/Params/Param
numbers.xml:22:19: warning: Box shape of solid 'light': solidness 2 is outside 0 to 1
  PelkBlueprint[numbers]/Solid[light]/Shape/Material
numbers.xml:22:33: warning: Box shape of solid 'light': friction -1 is negative
  PelkBlueprint[numbers]/Solid[light]/Shape/Material
numbers.xml:22:47: warning: Box shape of solid 'light': bounciness 1.5 is outside 0 to 1
  PelkBlueprint[numbers]/Solid[light]/Shape/Material
numbers.xml:22:64: warning: Box shape of solid 'light' has density 0; it adds no mass
  PelkBlueprint[numbers]/Solid[light]/Shape/Material
numbers.xml:26:65: warning: Sphere shape of solid 'light' is too heavy for the engine (density 1e+30, radius 1e+30); it adds no mass
  PelkBlueprint[numbers]/Solid[light]/Shape/Material
numbers.xml:30:7: warning: Solid 'far' starts farther than 1e6 from the origin; it starts at the origin
  PelkBlueprint[numbers]/Solid[far]/Offset
numbers.xml:32:9: error: Box shape of solid 'far': its offset is not finite; it is left out
  PelkBlueprint[numbers]/Solid[far]/Shape/Offset
numbers.xml:38:9: error: Sphere shape of solid 'far' is offset farther than 1e6 from its solid; it is left out
  PelkBlueprint[numbers]/Solid[far]/Shape/Offset
)"},
    {"keywords.xml", 1,
     R"(keywords.xml:6:26: error: Invalid transform type 'rotat'; did you mean 'rotate'? The transform is skipped
  PelkBlueprint[keywords]/Solid[crate]/Offset/Transform
keywords.xml:7:14: error: Invalid shape type 'boxx'; did you mean 'box'? The shape becomes a box of size 0
  PelkBlueprint[keywords]/Solid[crate]/Shape
keywords.xml:8:14: error: Invalid shape type 'Sphere'; did you mean 'sphere'? The shape becomes a box of size 0
  PelkBlueprint[keywords]/Solid[crate]/Shape
keywords.xml:9:7: error: No shape type given; expected box, sphere, capsule, plane or ray; the shape becomes a box of size 0
  PelkBlueprint[keywords]/Solid[crate]/Shape
keywords.xml:10:14: error: Invalid shape type 'cylinder'; expected box, sphere, capsule, plane or ray; the shape becomes a box of size 0
  PelkBlueprint[keywords]/Solid[crate]/Shape
keywords.xml:11:7: error: Plane shape of solid 'crate', which is not static: a plane belongs to a static solid
  PelkBlueprint[keywords]/Solid[crate]/Shape
keywords.xml:15:27: error: Plane shape of solid 'ground' has no usable normal (a, b, c) or offset d; it is left out
  PelkBlueprint[keywords]/Solid[ground]/Shape/Dimensions
keywords.xml:17:21: error: Invalid joint type 'hinje'; did you mean 'hinge'? The joint is left out
  PelkBlueprint[keywords]/Joint[a]
keywords.xml:21:33: error: Invalid break mode 'treshold'; did you mean 'threshold'? The joint is left out
  PelkBlueprint[keywords]/Joint[b]/Params
)"},
    {"blueprints.xml", 0,
     R"(blueprints.xml:7:18: warning: Blueprint twice already exists; ignoring Blueprint
  PelkBlueprint[twice]
blueprints.xml:10:3: warning: Empty blueprint will be ignored
  PelkBlueprint[empty]
blueprints.xml:11:5: warning: Empty space will be ignored
  PelkBlueprint[empty]/Space
)"},
    {"not_xml.xml", 2,
     R"(not_xml.xml:4:3: error: Not well-formed XML (Error reading end tag.)
)"},
    {"empty.xml", 2,
     R"(empty.xml: error: Empty file: there is no XML in it
)"},
    {"no_blueprint.xml", 2,
     R"(no_blueprint.xml:2:1: error: No blueprint to use: the root element holds no PelkBlueprint element with a solid or a joint
  Scene
no_blueprint.xml:3:3: warning: Unknown element 'Blueprint' in Scene is ignored; it holds PelkBlueprint
  Blueprint[old]
)"},
    {"root_is_blueprint.xml", 2,
     R"(root_is_blueprint.xml:2:1: error: No blueprint to use: blueprints are read from the PelkBlueprint elements inside the root element, and this root element is itself one
  PelkBlueprint[root]
)"},
    {"clean.xml", 0, "clean.xml: 4 solids, 1 joint, no problems\n"},
    {"typos.xml", 1,
     R"(typos.xml:9:66: warning: Unknown attribute 'densty' on Material; did you mean 'density'? Without it, density reads as 0, so the box shape of solid 'crate' adds no mass
  PelkBlueprint[yard]/Solid[crate]/Shape/Material
typos.xml:19:29: error: Joint 'lidHinge' refers to solid 'lidd', which does not exist; it is left out
  PelkBlueprint[yard]/Joint[lidHinge]/Solids
)"},
    {"cascades.xml", 1,
     R"(cascades.xml:10:25: warning: Unknown element 'Dimension' in Shape; did you mean 'Dimensions'? Without it, x, y and z read as 0, so the box shape of solid 'crate' has zero size and adds no mass
  PelkBlueprint[cascades]/Solid[crate]/Shape/Dimension
cascades.xml:11:7: warning: Dimensions element missing; radius reads as 0, so the sphere shape of solid 'crate' has zero size and adds no mass
  PelkBlueprint[cascades]/Solid[crate]/Shape
cascades.xml:14:9: warning: Missing attribute: density; it reads as 0, so the box shape of solid 'crate' adds no mass
  PelkBlueprint[cascades]/Solid[crate]/Shape/Material
cascades.xml:16:7: error: No shape type given; expected box, sphere, capsule, plane or ray; the shape becomes a box of size 0
  PelkBlueprint[cascades]/Solid[crate]/Shape
cascades.xml:17:14: error: Unknown attribute 'typ' on Shape; did you mean 'type'? Without it, type is empty, so the shape becomes a box of size 0
  PelkBlueprint[cascades]/Solid[crate]/Shape
cascades.xml:18:40: warning: Attribute radius='0.5m' reads as 0.5; the rest is ignored
  PelkBlueprint[cascades]/Solid[crate]/Shape/Dimensions
cascades.xml:19:40: warning: Unknown attribute 'r' on Dimensions of a sphere shape; did you mean 'radius'? Without it, radius reads as 0, so the sphere shape of solid 'crate' has zero size and adds no mass
  PelkBlueprint[cascades]/Solid[crate]/Shape/Dimensions
cascades.xml:21:28: error: Unknown attribute 'typ' on Joint; did you mean 'type'? Without it, type is empty, so the joint is left out
  PelkBlueprint[cascades]/Joint[typeless]
cascades.xml:26:7: error: Unknown element 'Anchr' in Joint; did you mean 'Anchor'? Without it, the joint is left out
  PelkBlueprint[cascades]/Joint[anchorless]/Anchr
cascades.xml:31:14: error: Unknown element 'Directon' in Axis0; did you mean 'Direction'? Without it, the joint is left out
  PelkBlueprint[cascades]/Joint[pointless]/Axis0/Directon
cascades.xml:36:28: error: Unknown attribute 'nme2' on Solids; did you mean 'name2'? Without it, name2 is empty, so joint 'lonely' refers to no solid and is left out
  PelkBlueprint[cascades]/Joint[lonely]/Solids
cascades.xml:39:55: warning: Unknown attribute 'breakTresh' on Params; did you mean 'breakThresh'? Without it, breakThresh reads as 0, so joint 'fragile' breaks at its first step
  PelkBlueprint[cascades]/Joint[fragile]/Params
cascades.xml:44:7: error: No break mode given; expected unbreakable, threshold or accumulated; the joint is left out
  PelkBlueprint[cascades]/Joint[modeless]/Params
cascades.xml:51:31: warning: Unknown attribute 'yy' on Direction; did you mean 'y'? Without it, y reads as 0, so axes 0 and 1 of joint 'tilted' are parallel and axis 1 is turned at right angles to axis 0
  PelkBlueprint[cascades]/Joint[tilted]/Axis1/Direction
)"},
};

// One parameterised test per row. The rows show the status following the worst finding:
// unknown_names.xml has only warnings and exits 0, joints.xml has errors among warnings and exits
// 1, and not_xml.xml, empty.xml, no_blueprint.xml and root_is_blueprint.xml exit 2, even where a
// warning follows the fatal error.
class CheckFile : public testing::TestWithParam<CheckCase> {};

// Comparing the whole output, not a substring, also fixes the order of the findings: by line and
// column within each file, as the rows list them.
TEST_P(CheckFile, PrintsEveryFindingWhereItIsAndExitsByTheWorst) {
    const CheckCase& c = GetParam();
    const clitest::Outcome outcome = runPelk({"check", c.file});
    EXPECT_EQ(outcome.out, c.out);
    // Findings go to stdout, so stderr stays empty even for unusable files.
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, c.status);
}

// gtest names allow only letters, digits and underscores, so the name is cut at the first dot:
// unknown_names.xml becomes unknown_names. A name without a dot is kept whole, since find returns
// npos.
std::string caseName(const testing::TestParamInfo<CheckCase>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cli, CheckFile, testing::ValuesIn(kCases), caseName);

// A file without findings says so in one line, named as it was given, so
// that a clean file is told from one that was not checked at all.
TEST(Check, CleanFileSaysSoInOneLine) {
    // The shipped scene is echoed in the summary exactly as its path was passed.
    const clitest::Outcome shipped = runPelk({"check", clitest::kShippedScene});
    // 47 solids and 13 joints are that scene's counts, so any change to the scene changes this
    // line.
    EXPECT_EQ(shipped.out, clitest::kShippedScene + ": 47 solids, 13 joints, no problems\n");
    EXPECT_EQ(shipped.err, "");
    EXPECT_EQ(shipped.status, 0);

    // The blueprints the manager would keep, counted together.
    EXPECT_EQ(runPelk({"check", "./two_blueprints.xml"}).out,
              "./two_blueprints.xml: 3 solids, 1 joint, no problems\n");
    // The scratch file has one blueprint with one solid, which tests the singular 'solid' next to
    // the plural '0 joints'.
    clitest::Scratch dir;
    dir.write("one.xml",
              "<Scene><PelkBlueprint name='one'><Solid name='s'/></PelkBlueprint></Scene>");
    // The second argument runs pelk in the scratch directory, so the bare name resolves there and
    // is echoed bare.
    EXPECT_EQ(runPelk({"check", "one.xml"}, dir.path()).out,
              "one.xml: 1 solid, 0 joints, no problems\n");

    // With --quiet a clean file prints nothing, with or without --werror and with the option
    // before or after the file.
    for (const std::vector<std::string>& quiet :
         {std::vector<std::string>{"check", "--quiet", "clean.xml"},
          std::vector<std::string>{"check", "clean.xml", "--quiet", "--werror"}}) {
        // Each option list is a whole command line after the program name.
        const clitest::Outcome outcome = runPelk(quiet);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.status, 0);
    }
    // --quiet leaves the findings as they are.
    EXPECT_EQ(runPelk({"check", "--quiet", "blueprints.xml"}).out,
              runPelk({"check", "blueprints.xml"}).out);
}

// Several files print one after another, and the call exits with the worst status among them.
TEST(Check, SeveralFilesPrintInTurnAndExitByTheWorstOfThem) {
    const clitest::Outcome warnings = runPelk({"check", "clean.xml", "blueprints.xml"});
    EXPECT_EQ(warnings.status, 0);
    // Several files print exactly what each prints alone, joined in argument order.
    EXPECT_EQ(warnings.out,
              runPelk({"check", "clean.xml"}).out + runPelk({"check", "blueprints.xml"}).out);

    const clitest::Outcome errors = runPelk({"check", "joints.xml", "clean.xml"});
    // An error in the first file makes the whole call exit 1, although clean.xml follows it.
    EXPECT_EQ(errors.status, 1);

    const clitest::Outcome unusable =
        runPelk({"check", "empty.xml", "joints.xml", "blueprints.xml"});
    // empty.xml is unusable, so the call exits 2, yet the files after it are still read and
    // reported.
    EXPECT_EQ(unusable.status, 2);
    EXPECT_EQ(unusable.out, runPelk({"check", "empty.xml"}).out +
                                runPelk({"check", "joints.xml"}).out +
                                runPelk({"check", "blueprints.xml"}).out);
}

// For CI: with --werror a warning fails the check as an error does; what is
// printed stays the same, and a file that cannot be used still exits with 2.
TEST(Check, WerrorCountsWarningsAsErrors) {
    // The files to check and the expected status without and with --werror.
    struct Case {
        std::vector<std::string> files;
        int status;
        int statusWithWerror;
    };
    // Only the rows with warnings alone change, from 0 to 1. Errors stay at 1, and an unusable
    // file still gives 2, not 1.
    const Case cases[] = {
        {{"clean.xml"}, 0, 0},
        {{"blueprints.xml"}, 0, 1},
        {{"clean.xml", "unknown_names.xml"}, 0, 1},
        {{"joints.xml"}, 1, 1},
        {{"blueprints.xml", "empty.xml"}, 2, 2},
    };
    for (const Case& c : cases) {
        // Each case also runs with --json, so both output forms follow the same status rule.
        for (const bool json : {false, true}) {
            std::vector<std::string> plain = {"check"};
            if (json) {
                plain.emplace_back("--json");
            }
            plain.insert(plain.end(), c.files.begin(), c.files.end());
            std::vector<std::string> strict = plain;
            // --werror goes right after the subcommand, ahead of --json and the files.
            strict.insert(strict.begin() + 1, "--werror");
            const clitest::Outcome without = runPelk(plain);
            const clitest::Outcome with = runPelk(strict);
            EXPECT_EQ(without.status, c.status) << c.files.back() << (json ? " --json" : "");
            EXPECT_EQ(with.status, c.statusWithWerror) << c.files.back() << (json ? " --json" : "");
            // --werror must not change the output: warnings are still printed as warnings.
            EXPECT_EQ(with.out, without.out) << c.files.back();
            EXPECT_EQ(with.err, "");
        }
    }
}

// The JSON findings must rebuild the plain text exactly and mark which one made a file unusable.
TEST(Check, JsonHoldsTheSameFindingsAsTheText) {
    const clitest::Outcome text = runPelk({"check", "keywords.xml", "empty.xml"});
    const clitest::Outcome json = runPelk({"check", "--json", "keywords.xml", "empty.xml"});
    EXPECT_EQ(json.status, text.status);
    EXPECT_EQ(json.err, "");
    // parse throws on malformed JSON, which fails the test before any check runs.
    const nlohmann::json all = nlohmann::json::parse(json.out);
    ASSERT_TRUE(all.is_array());

    // The text again, from the JSON: the compiler line, then the path.
    std::string again;
    for (const nlohmann::json& d : all) {
        again += d.at("file").get<std::string>();
        if (d.at("line").get<int>() > 0) {
            again += ":" + std::to_string(d.at("line").get<int>()) + ":" +
                     std::to_string(d.at("column").get<int>());
        }
        again += ": " + d.at("severity").get<std::string>() + ": " +
                 d.at("message").get<std::string>() + "\n";
        // An empty element means there is no path line, as for the empty file.
        if (!d.at("element").get<std::string>().empty()) {
            again += "  " + d.at("element").get<std::string>() + "\n";
        }
    }
    // The rebuilt text must match the plain output byte for byte, order included.
    EXPECT_EQ(again, text.out);

    // keywords.xml's first finding is an error that still leaves the file usable, so fatal is
    // false; empty.xml, printed last, is the fatal one.
    EXPECT_EQ(all.front().at("severity"), "error");
    EXPECT_EQ(all.front().at("fatal"), false);
    EXPECT_EQ(all.back().at("file"), "empty.xml");
    EXPECT_EQ(all.back().at("fatal"), true);
    EXPECT_EQ(all.back().at("line"), 0);
}

TEST(Check, JsonOfACleanFileIsAnEmptyArray) {
    const clitest::Outcome json = runPelk({"check", "--json", "clean.xml"});
    // A clean file gives an empty array, not the one-line summary, so the output stays a list of
    // findings.
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(json.status, 0);
}

}  // namespace
