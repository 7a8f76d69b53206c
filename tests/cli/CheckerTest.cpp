// The checker's interface in process, as the programs' error panel uses it:
// one call per file, text or blueprint returning the findings, nothing
// printed, nothing stored, the log handler left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/Diagnostic.h"
#include "pelk/log/Log.h"

namespace {

using pelk::Diagnostic;

// Starts gtest's stdout capture before the action and collects it afterwards, so the string holds
// only what the action itself wrote to standard output.
std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Every finding as the text pelk check prints.
std::string printed(const std::vector<Diagnostic>& findings) {
    // Builds one line per finding, plus an indented element-path line only when the finding has a
    // path. Two finding lists can then be compared as one string, and a failure shows them in
    // readable form.
    std::string text;
    for (const Diagnostic& d : findings) {
        text += pelk::formatDiagnostic(d) + "\n";
        if (!d.elementPath.empty()) {
            text += "  " + d.elementPath + "\n";
        }
    }
    return text;
}

TEST(Checker, TextInMemoryGivesWhatTheSameFileGives) {
    // Checking a file's contents as text under the file's own path must give the same printed
    // findings as checking the file on disk. The list includes files that are not XML, that are
    // empty and that are clean, so failures and the no-findings case are covered too.
    for (const char* name : {"unknown_names.xml", "joints.xml", "numbers.xml", "not_xml.xml",
                             "empty.xml", "clean.xml"}) {
        // The same path serves as the location passed to checkText and as the file read, so the
        // positions in both finding lists name the same file.
        const std::string path = clitest::kData + "/" + name;
        EXPECT_EQ(printed(pelk::BlueprintChecker::checkText(clitest::readFile(path), path)),
                  printed(pelk::BlueprintChecker::checkFile(path)))
            << name;
    }
}

TEST(Checker, PrintsNothingStoresNothingAndGivesTheHandlerBack) {
    int handled = 0;
    // A counting handler is installed before the check, so any reader message that went to the log
    // instead of into the findings would raise the count above zero.
    pelk::setLogHandler([&handled](const pelk::LogRecord&) { ++handled; });
    std::vector<Diagnostic> findings;
    const std::string out = captured(
        [&] { findings = pelk::BlueprintChecker::checkFile(clitest::kData + "/keywords.xml"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(handled, 0) << "the reader's messages go into the findings only";
    // keywords.xml does produce findings, so the zero count above shows they were returned rather
    // than logged.
    EXPECT_FALSE(findings.empty());

    // The counting handler must still be installed after the check: one warning raises the count
    // from 0 to 1.
    pelk::logWarning("pelk::Test::op", "after the check");
    EXPECT_EQ(handled, 1);
    // The test expects this lookup to log one message (count 2), which it reads as keywords.xml's
    // blueprint never having been stored by the check.
    pelk::BlueprintManager::getInstance().getBlueprint("keywords");
    EXPECT_EQ(handled, 2) << "the checked blueprint was not stored";
    // Resets the handler because the lambda refers to the local `handled`, which no longer exists
    // once this test returns.
    pelk::setLogHandler(nullptr);
}

// The totals count what the manager would keep: the first blueprint of a
// name, none that is empty.
TEST(Checker, TotalsCountWhatTheManagerWouldKeep) {
    // The first 'a' is kept with solids s and t and joint j. The second 'a' is a duplicate name
    // and 'empty' has nothing in it, so neither is counted. Adding 'c' with solid v gives 2
    // blueprints, 3 solids and 1 joint.
    const std::string file =
        "<Scene>"
        "<PelkBlueprint name='a'><Solid name='s'/><Solid name='t'/>"
        "<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/><Solids name1='s' name2='t'/>"
        "</Joint></PelkBlueprint>"
        "<PelkBlueprint name='a'><Solid name='u'/></PelkBlueprint>"
        "<PelkBlueprint name='empty'/>"
        "<PelkBlueprint name='c'><Solid name='v'/></PelkBlueprint>"
        "</Scene>";
    pelk::BlueprintChecker::Totals totals;
    pelk::BlueprintChecker::checkText(file, "t.xml", &totals);
    EXPECT_EQ(totals.blueprints, 2);
    EXPECT_EQ(totals.solids, 3);
    EXPECT_EQ(totals.joints, 1);

    // A file that cannot be used holds nothing.
    totals = pelk::BlueprintChecker::Totals{7, 7, 7};
    // Totals are preset to 7 so that the zero sum proves checkText resets all three fields for an
    // unclosed document, rather than leaving them as they were.
    pelk::BlueprintChecker::checkText("<Scene>", "broken.xml", &totals);
    EXPECT_EQ(totals.blueprints + totals.solids + totals.joints, 0);
}

TEST(Checker, HasTellsTheSeverities) {
    const std::vector<Diagnostic> warnings =
        pelk::BlueprintChecker::checkFile(clitest::kData + "/blueprints.xml");
    // blueprints.xml must give warnings but no errors, so one call proves has separates
    // severities. An empty list has no finding of any severity.
    EXPECT_TRUE(pelk::BlueprintChecker::has(warnings, pelk::DIAGNOSTIC_WARNING));
    EXPECT_FALSE(pelk::BlueprintChecker::has(warnings, pelk::DIAGNOSTIC_ERROR));
    const std::vector<Diagnostic> fatal =
        pelk::BlueprintChecker::checkFile(clitest::kData + "/no_blueprint.xml");
    EXPECT_TRUE(pelk::BlueprintChecker::has(fatal, pelk::DIAGNOSTIC_FATAL));
    EXPECT_FALSE(pelk::BlueprintChecker::has({}, pelk::DIAGNOSTIC_WARNING));
}

// Blueprints made in code meet what files cannot say: spaces of absent
// solids, values that are not finite, types out of range.
TEST(Checker, BlueprintMadeInCodeIsCheckedWithPathsFromItsNames) {
    // NaN goes into fields that parsed XML cannot hold, and each such field must produce its own
    // finding below.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pelk::Blueprint bp;
    bp.setName("code");

    pelk::SolidData ball;
    ball.name = "ball";
    ball.linearDamping = nan;
    pelk::ShapeData sphere;
    sphere.type = pelk::SPHERE_SHAPE;
    sphere.radius = nan;
    ball.shapes.push_back(sphere);
    pelk::ShapeData odd;
    // Type 9 lies outside the shape enumeration and can only be reached by a cast.
    odd.type = static_cast<pelk::ShapeType>(9);
    ball.shapes.push_back(odd);
    // No type is set; the expected finding calls it a Box shape, so a default ShapeData is a box.
    pelk::ShapeData box;
    box.dimensions = pelk::Vec3(1.0f, 1.0f, 1.0f);
    box.material.friction = nan;
    ball.shapes.push_back(box);
    bp.addSolid(ball);

    pelk::SolidData post;
    post.name = "post";
    post.isStatic = true;
    bp.addSolid(post);

    pelk::JointData hinge;
    hinge.name = "hinge";
    hinge.solid1Name = "ball";
    hinge.solid2Name = "post";
    hinge.anchor = pelk::Point3(nan, 0.0f, 0.0f);
    hinge.axes[0] = pelk::Vec3(nan, 1.0f, 0.0f);
    hinge.kd = nan;
    hinge.limitsEnabled[0] = true;
    hinge.limits[0].low = nan;
    bp.addJoint(hinge);
    // strange copies every NaN field of hinge, yet the expected output gives it a single finding
    // for its unknown type. A joint that is left out has its other values go unreported.
    pelk::JointData strange = hinge;
    strange.name = "strange";
    strange.type = static_cast<pelk::JointType>(17);
    bp.addJoint(strange);

    // Only 'gone' is missing. The finding names the space as 1 for this first space added, so
    // spaces are counted from 1.
    bp.addSpace({"ball", "gone"});

    // The order is solid fields, then shapes in insertion order, then joints, then spaces. Paths
    // are built from blueprint, solid and joint names; shapes carry no index, and the space
    // finding carries only the blueprint path.
    EXPECT_EQ(printed(pelk::BlueprintChecker::checkBlueprint(bp)),
              "warning: Solid 'ball': its linear damping is not finite; it is ignored\n"
              "  PelkBlueprint[code]/Solid[ball]\n"
              "error: Sphere shape of solid 'ball' has a negative or not finite size (radius "
              "nan); it is left out\n"
              "  PelkBlueprint[code]/Solid[ball]/Shape\n"
              "warning: Shape of solid 'ball' has an unknown type 9; it is left out\n"
              "  PelkBlueprint[code]/Solid[ball]/Shape\n"
              "error: Box shape of solid 'ball': its material is not finite; it is left out\n"
              "  PelkBlueprint[code]/Solid[ball]/Shape\n"
              "warning: Joint 'hinge': its anchor is not finite; the point midway between its "
              "solids is used\n"
              "  PelkBlueprint[code]/Joint[hinge]\n"
              "warning: Joint 'hinge': axis 0 (nan, 1, 0) has no direction; (1, 0, 0) is used\n"
              "  PelkBlueprint[code]/Joint[hinge]\n"
              "warning: Joint 'hinge': kd is not a number; it is ignored\n"
              "  PelkBlueprint[code]/Joint[hinge]\n"
              "warning: Joint 'hinge': the limits of axis 0 are not finite; they are ignored\n"
              "  PelkBlueprint[code]/Joint[hinge]\n"
              "error: Joint 'strange' has an unknown type 17; it is left out\n"
              "  PelkBlueprint[code]/Joint[strange]\n"
              "warning: Space 1 lists solid 'gone', which does not exist; it is ignored\n"
              "  PelkBlueprint[code]\n");
}

TEST(Checker, LayerMessagesBecomeFindings) {
    struct Case {
        pelk::LogRecord record;
        const char* line;
    };
    // The expected line collapses the run of tabs to one space. It also drops the trailing " in
    // a.xml", because that file is the record's own file and is already given in the location.
    pelk::LogRecord located{pelk::LOG_ERROR, "pelk::BlueprintManager::loadJoint",
                            "Direction element \t\t\t\t\t\t\t missing from Axis0 element in a.xml"};
    located.file = "a.xml";
    located.line = 4;
    located.column = 9;
    located.elementPath = "PelkBlueprint[b]/Joint[j]";
    // Here the message names b.xml while the record's file is a.xml, so the text is kept whole.
    // With no line number, the location is the file name alone.
    pelk::LogRecord elsewhere{pelk::LOG_WARNING, "pelk::Test::op", "Text in b.xml"};
    elsewhere.file = "a.xml";
    // A line without a column gives the form "a.xml:2:".
    pelk::LogRecord lineOnly{pelk::LOG_WARNING, "pelk::Test::op", "text"};
    lineOnly.file = "a.xml";
    lineOnly.line = 2;
    // The last case has no file, so no location prefix appears. Its leading and trailing spaces
    // are trimmed and the tab becomes one space.
    const Case cases[] = {
        {located, "a.xml:4:9: error: Direction element missing from Axis0 element"},
        {elsewhere, "a.xml: warning: Text in b.xml"},
        {lineOnly, "a.xml:2: warning: text"},
        {{pelk::LOG_WARNING, "pelk::Test::op", "  plain\ttext "}, "warning: plain text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pelk::formatDiagnostic(pelk::diagnosticFromLogRecord(c.record)), c.line);
    }
    // The element path passes through from record to diagnostic unchanged.
    EXPECT_EQ(pelk::diagnosticFromLogRecord(located).elementPath, "PelkBlueprint[b]/Joint[j]");
    EXPECT_STREQ(pelk::severityName(pelk::DIAGNOSTIC_FATAL), "fatal");
}

}  // namespace
