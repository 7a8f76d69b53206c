#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TestSupport.h"
#include "pelk/blueprint/Blueprint.h"

namespace {

using bptest::captured;
using bptest::loadText;
using bptest::manager;
using bptest::missingAttribute;
using bptest::ScratchDir;
using pelk::Blueprint;

const std::string kData = BLUEPRINT_TEST_DATA;

std::string loadError(const std::string& file) {
    return "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: " + file + "\n";
}
std::string emptySpace(const std::string& file) {
    return "Warning in pelk::BlueprintManager::loadFile: Empty space will be ignored in " + file +
           "\n";
}
std::string duplicateBlueprint(const std::string& name) {
    return "Warning in pelk::BlueprintManager::addBlueprint: Blueprint " + name +
           " already exists; ignoring Blueprint\n";
}
const std::string kEmptyBlueprint =
    "Warning in pelk::BlueprintManager::addBlueprint: Empty blueprint will be ignored\n";

// Looks a blueprint up without printing; empty when it is not stored.
Blueprint stored(const std::string& name) {
    Blueprint bp;
    captured([&] { bp = manager().getBlueprint(name); });
    return bp;
}

// Everything the sample file holds, checked field by field.
TEST(LoadFile, SampleYard) {
    const std::string file = kData + "/yard.xml";
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");

    const Blueprint yard = stored("yard");
    EXPECT_EQ(yard.getName(), "yard");
    ASSERT_EQ(yard.getNumSolids(), 5);
    ASSERT_EQ(yard.getNumJoints(), 2);
    ASSERT_EQ(yard.getSpaces().size(), 2u);
    EXPECT_EQ(yard.getSpaces()[0], (std::vector<std::string>{"crate", "lid"}));
    EXPECT_EQ(yard.getSpaces()[1], (std::vector<std::string>{"post", "seat"}));

    const pelk::SolidData& crate = yard.getSolids().at("crate");
    EXPECT_FALSE(crate.isStatic);
    EXPECT_FLOAT_EQ(crate.linearDamping, 0.05f);
    EXPECT_FLOAT_EQ(crate.angularDamping, 0.15f);
    EXPECT_EQ(crate.params, (std::vector<std::pair<std::string, std::string>>{
                                {"mesh", "crate.mesh"}, {"flammable", "true"}}));
    EXPECT_FLOAT_EQ(crate.transform.data()[13], 5.0f);
    EXPECT_NEAR(crate.transform.data()[0], 0.70710678f, 1e-6f);  // 45 degrees about y
    EXPECT_NEAR(crate.transform.data()[2], -0.70710678f, 1e-6f);
    ASSERT_EQ(crate.shapes.size(), 1u);
    EXPECT_FLOAT_EQ(crate.shapes[0].dimensions.y, 1.0f);

    const pelk::SolidData& lid = yard.getSolids().at("lid");
    EXPECT_FLOAT_EQ(lid.transform.data()[13], 5.6f);
    EXPECT_FLOAT_EQ(lid.shapes.at(0).material.density, pelk::defaultMaterial.density);

    const pelk::SolidData& post = yard.getSolids().at("post");
    EXPECT_TRUE(post.isStatic);
    EXPECT_EQ(post.shapes.at(0).type, pelk::CAPSULE_SHAPE);
    EXPECT_FLOAT_EQ(post.shapes.at(0).length, 4.0f);

    const pelk::SolidData& seat = yard.getSolids().at("seat");
    EXPECT_FLOAT_EQ(seat.angularDamping, 0.4f);
    ASSERT_EQ(seat.shapes.size(), 2u);
    EXPECT_EQ(seat.shapes[1].type, pelk::RAY_SHAPE);
    EXPECT_FLOAT_EQ(seat.shapes[1].direction.y, -1.0f);

    const pelk::SolidData& ground = yard.getSolids().at("ground");
    EXPECT_TRUE(ground.isStatic);
    EXPECT_EQ(ground.shapes.at(0).type, pelk::PLANE_SHAPE);
    EXPECT_FLOAT_EQ(ground.shapes.at(0).b, 1.0f);

    const pelk::JointData& hinge = yard.getJoints().at("lidHinge");
    EXPECT_EQ(hinge.type, pelk::HINGE_JOINT);
    EXPECT_EQ(hinge.breakMode, pelk::THRESHOLD_MODE);
    EXPECT_FLOAT_EQ(hinge.breakThresh, 200.0f);
    EXPECT_FLOAT_EQ(hinge.anchor.y, 5.5f);
    EXPECT_TRUE(hinge.limitsEnabled[0]);
    EXPECT_FLOAT_EQ(hinge.limits[0].high, 90.0f);
    EXPECT_EQ(hinge.solid1Name, "crate");
    EXPECT_EQ(hinge.solid2Name, "lid");

    const pelk::JointData& swing = yard.getJoints().at("swing");
    EXPECT_EQ(swing.type, pelk::BALL_JOINT);
    EXPECT_EQ(swing.breakMode, pelk::ACCUMULATED_MODE);
    EXPECT_FLOAT_EQ(swing.accumThresh, 50.0f);
    EXPECT_FALSE(swing.limitsEnabled[0]);
    EXPECT_FALSE(swing.limitsEnabled[1]);
    EXPECT_TRUE(swing.limitsEnabled[2]);
    EXPECT_FLOAT_EQ(swing.axes[1].y, 1.0f);

    const Blueprint parts = stored("yard_parts");
    EXPECT_EQ(parts.getNumSolids(), 0);
    EXPECT_EQ(parts.getNumJoints(), 1);
    EXPECT_EQ(parts.getJoints().at("weld").type, pelk::FIXED_JOINT);

    // A second load replaces what the first gave, without a word.
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");
    EXPECT_EQ(stored("yard").getNumSolids(), 5);
    EXPECT_EQ(stored("yard_parts").getNumJoints(), 1);
}

TEST(LoadFile, SampleWithEveryFault) {
    const std::string file = kData + "/faulty.xml";
    const std::string in = " in " + file + "\n";
    const std::string expected =
        emptySpace(file) + emptySpace(file) +
        "Error in pelk::BlueprintManager::loadShape: Invalid shape type requested" + in +
        missingAttribute("radius") +
        "Warning in pelk::Blueprint::addSolid: Solid box already exists in Blueprint faulty; "
        "ignoring Solid\n"
        "Error in pelk::BlueprintManager::loadOffset: Invalid transform type requested" +
        in +
        "Error in pelk::BlueprintManager::loadJoint: Direction element \t\t\t\t\t\t\t missing "
        "from Axis0 element" +
        in + "Error in pelk::BlueprintManager::loadJoint: Anchor element missing" + in +
        "Warning in pelk::Blueprint::addJoint: Joint early already exists in Blueprint faulty; "
        "ignoring Joint\n"
        "Error in pelk::BlueprintManager::loadJoint: Invalid joint type requested" +
        in;
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), expected);

    const Blueprint bp = stored("faulty");
    ASSERT_EQ(bp.getNumSolids(), 2);
    EXPECT_EQ(bp.getSolids().at("box").shapes.at(0).type, pelk::BOX_SHAPE);
    EXPECT_EQ(bp.getSpaces(), (std::vector<std::vector<std::string>>{{"box"}}));
    ASSERT_EQ(bp.getNumJoints(), 2);
    // Joints that stopped at an error are still added, without solid names.
    EXPECT_EQ(bp.getJoints().at("early").type, pelk::SLIDER_JOINT);
    EXPECT_EQ(bp.getJoints().at("early").solid1Name, "");
    EXPECT_EQ(bp.getJoints().at("odd").solid2Name, "");
}

// Whole files and what loading them prints; "%F" stands for the file's path.
struct FileCase {
    const char* name;
    std::string content;
    std::string output;
    std::vector<std::string> storedNames;
};

std::string withPath(std::string text, const std::string& path) {
    for (size_t at = text.find("%F"); at != std::string::npos; at = text.find("%F", at)) {
        text.replace(at, 2, path);
        at += path.size();
    }
    return text;
}

TEST(LoadFile, FileStructure) {
    const std::string loadErr =
        "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: %F\n";
    const std::string noRoot =
        "Error in pelk::BlueprintManager::loadFile: Missing root element in XML file: %F\n";
    const std::string empty =
        "Warning in pelk::BlueprintManager::loadFile: Empty space will be "
        "ignored in %F\n";
    const std::vector<FileCase> cases = {
        {"two blueprints",
         "<R><PelkBlueprint name='fs_a'><Solid name='s'/></PelkBlueprint>"
         "<PelkBlueprint name='fs_b'><Solid name='s'/></PelkBlueprint></R>",
         "",
         {"fs_a", "fs_b"}},
        {"same name twice",
         "<R><PelkBlueprint name='fs_c'><Solid name='first'/></PelkBlueprint>"
         "<PelkBlueprint name='fs_c'><Solid name='second'/></PelkBlueprint></R>",
         duplicateBlueprint("fs_c"),
         {"fs_c"}},
        {"only empty spaces",
         "<R><PelkBlueprint name='fs_d'><Space/><Space>text</Space></PelkBlueprint></R>",
         empty + empty + kEmptyBlueprint,
         {}},
        {"joint only",
         "<R><PelkBlueprint name='fs_e'><Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/>"
         "<Solids name1='a' name2='b'/></Joint></PelkBlueprint></R>",
         "",
         {"fs_e"}},
        {"root of any name",
         "<anything><PelkBlueprint name='fs_f'><Solid name='s'/></PelkBlueprint></anything>",
         "",
         {"fs_f"}},
        {"blueprint nested too deep",
         "<R><Group><PelkBlueprint name='fs_g'><Solid name='s'/></PelkBlueprint></Group></R>",
         "",
         {}},
        {"root named like a blueprint",
         "<PelkBlueprint name='fs_h'><Solid name='s'/></PelkBlueprint>",
         "",
         {}},
        {"only the first top-level element is the root",
         "<R/><R2><PelkBlueprint name='fs_i'><Solid name='s'/></PelkBlueprint></R2>",
         "",
         {}},
        {"declaration and comments around the root",
         "<?xml version='1.0'?>\n<!-- c -->\n<R><PelkBlueprint name='fs_j'><Solid name='s'/>"
         "</PelkBlueprint></R>\n<!-- after -->\n",
         "",
         {"fs_j"}},
        {"windows line ends",
         "<R>\r\n<PelkBlueprint\r\nname='fs_k'>\r<Solid name='s'/>\r\n</PelkBlueprint>\r\n</R>\r\n",
         "",
         {"fs_k"}},
        {"empty file", "", loadErr, {}},
        {"blank file", " \n\t\n", loadErr, {}},
        {"comment only", "<!-- <R><PelkBlueprint name='fs_l'/></R> -->", noRoot, {}},
        {"declaration only", "<?xml version='1.0'?>", noRoot, {}},
        {"not closed",
         "<R><PelkBlueprint name='fs_m'><Solid name='s'/></PelkBlueprint>",
         loadErr,
         {}},
        {"mismatched end tag",
         "<R><PelkBlueprint name='fs_n'><Solid name='s'/></Blueprint></R>",
         loadErr,
         {}},
        {"text only", "just some text", loadErr, {}},
        // Everything after a NUL byte is not part of the document.
        {"nul byte",
         "<R><PelkBlueprint name='fs_o'><Solid name='s'/></PelkBlueprint></R>" +
             std::string(1, '\0') + "<garbage",
         "",
         {"fs_o"}},
        {"nul byte inside",
         "<R><PelkBlueprint name='fs_p'>" + std::string(1, '\0') + "</PelkBlueprint></R>",
         loadErr,
         {}},
    };
    // Each in a file of its own: a file read again replaces what it gave.
    ScratchDir dir;
    int number = 0;
    for (const FileCase& c : cases) {
        std::string path;
        const std::string out =
            loadText(dir, c.content, &path, "case" + std::to_string(++number) + ".xml");
        EXPECT_EQ(out, withPath(c.output, path)) << c.name;
        for (const std::string& name : c.storedNames) {
            EXPECT_EQ(stored(name).getName(), name) << c.name;
        }
    }
    EXPECT_EQ(stored("fs_c").getSolids().count("first"), 1u);
    for (const char* never : {"fs_g", "fs_h", "fs_i", "fs_l", "fs_m", "fs_n", "fs_p", ""}) {
        EXPECT_EQ(stored(never).getName(), "") << never;
    }
}

// Only regular files are read: a directory, a device or a named pipe (which
// would block the reader for good) is reported like a missing file.
TEST(LoadFile, FilesThatCannotBeRead) {
    ScratchDir dir;
    const std::string pipe = dir.path() + "/pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {dir.path() + "/missing.xml", dir.path(),
                                    std::string("/dev/null"), std::string(""), pipe}) {
        EXPECT_EQ(captured([&] { manager().loadFile(path); }), loadError(path)) << path;
    }
}

// Within a blueprint: spaced solids first, then the others, then joints,
// whatever the order of the elements in the file.
TEST(LoadFile, LoadingOrder) {
    ScratchDir dir;
    std::string path;
    const std::string out = loadText(
        dir,
        "<R><PelkBlueprint name='order'>"
        "<Joint type='fixed'/>"
        "<Solid name='shared'><Params><Param origin='top level'/></Params></Solid>"
        "<Space><Solid name='shared'><Params><Param origin='first space'/></Params></Solid>"
        "<Solid name='x'/></Space>"
        "<Space><Solid name='shared'><Params><Param origin='second space'/></Params></Solid>"
        "</Space>"
        "<Solid/>"
        "</PelkBlueprint></R>",
        &path);
    const std::string addSolid =
        "Warning in pelk::Blueprint::addSolid: Solid shared already "
        "exists in Blueprint order; ignoring Solid\n";
    EXPECT_EQ(out, addSolid +                      // second space
                       addSolid +                  // top level
                       missingAttribute("name") +  // the nameless solid, after the spaced ones
                       missingAttribute("name") +  // the joint comes last
                       "Error in pelk::BlueprintManager::loadJoint: Anchor element missing in " +
                       path + "\n");
    const Blueprint bp = stored("order");
    EXPECT_EQ(bp.getSolids().at("shared").params.at(0).second, "first space");
    EXPECT_EQ(bp.getSpaces(), (std::vector<std::vector<std::string>>{{"shared", "x"}, {"shared"}}));
    EXPECT_EQ(bp.getNumSolids(), 3);  // shared, x and the nameless one
    EXPECT_EQ(bp.getNumJoints(), 1);
}

// A nameless blueprint warns before anything else is read. Whether it then
// counts as empty or as a second blueprint named "" depends on what was
// loaded before, since the manager keeps every name for good.
TEST(LoadFile, BlueprintWithoutName) {
    ScratchDir dir;
    std::string path;
    const std::string out = loadText(dir, "<R><PelkBlueprint><Space/></PelkBlueprint></R>", &path);
    const std::string head = missingAttribute("name") + emptySpace(path);
    EXPECT_TRUE(out == head + kEmptyBlueprint || out == head + duplicateBlueprint("")) << out;
}

// Only elements are children: comments or text named like an element add
// no blueprint, space, solid or joint.
TEST(LoadFile, CommentsAndTextAreNotElements) {
    ScratchDir dir;
    std::string path;
    const std::string out =
        loadText(dir,
                 "<R><!--PelkBlueprint-->PelkBlueprint"
                 "<PelkBlueprint name='comments'><!--Space--><!--Solid--><!--Joint-->Solid"
                 "<Space><!--Solid-->Solid</Space>"
                 "<Solid name='real'/></PelkBlueprint>"
                 "<PelkBlueprint name='only_comments'><!--Solid-->Joint</PelkBlueprint></R>",
                 &path);
    EXPECT_EQ(out, emptySpace(path) + kEmptyBlueprint);
    const Blueprint bp = stored("comments");
    EXPECT_EQ(bp.getNumSolids(), 1);
    EXPECT_EQ(bp.getSolids().count("real"), 1u);
    EXPECT_EQ(bp.getNumJoints(), 0);
    EXPECT_TRUE(bp.getSpaces().empty());
    EXPECT_EQ(stored("only_comments").getName(), "");
}

}  // namespace

namespace {

// One blueprint of that name with one sphere per solid name.
std::string blueprintOf(const std::string& name, const std::vector<std::string>& solids) {
    std::string xml = "<PelkBlueprint name='" + name + "'>";
    for (const std::string& solid : solids) {
        xml += "<Solid name='" + solid +
               "'><Shape type='sphere'><Dimensions radius='1'/></Shape></Solid>";
    }
    return xml + "</PelkBlueprint>";
}

std::string scene(const std::string& blueprints) {
    return "<Scene>" + blueprints + "</Scene>";
}

std::vector<std::string> solidNames(const Blueprint& bp) {
    std::vector<std::string> names;
    for (const auto& entry : bp.getSolids()) {
        names.push_back(entry.first);
    }
    return names;
}

// A file read again replaces every blueprint it gave before, whichever of
// them a program asked for: edited ones come back as they are now, removed
// ones go, new ones come. Only a genuine duplicate still warns.
TEST(LoadFile, FileReadAgainReplacesEveryBlueprintItGave) {
    ScratchDir dir;
    const std::string file = dir.write(
        "several.xml", scene(blueprintOf("re_kept", {"a"}) + blueprintOf("re_named", {"a"}) +
                             blueprintOf("re_dropped", {"a"})));
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");

    dir.write("several.xml",
              scene(blueprintOf("re_kept", {"a"}) + blueprintOf("re_named", {"b", "c"}) +
                    blueprintOf("re_new", {"d"})));
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");
    EXPECT_EQ(solidNames(stored("re_kept")), (std::vector<std::string>{"a"}));
    EXPECT_EQ(solidNames(stored("re_named")), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(solidNames(stored("re_new")), (std::vector<std::string>{"d"}));
    EXPECT_EQ(stored("re_dropped").getName(), "");

    // The same file by another spelling of its path is the same file.
    dir.write("several.xml", scene(blueprintOf("re_named", {"e"})));
    const std::string sameFile = dir.path() + "/./../" +
                                 std::filesystem::path(dir.path()).filename().string() +
                                 "/several.xml";
    EXPECT_EQ(captured([&] { manager().loadFile(sameFile); }), "");
    EXPECT_EQ(solidNames(stored("re_named")), (std::vector<std::string>{"e"}));
    EXPECT_EQ(stored("re_kept").getName(), "");

    // A file that no longer reads keeps what the last good reading gave.
    dir.write("several.xml", "<Scene><PelkBlueprint name='re_named'>");
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), loadError(file));
    EXPECT_EQ(solidNames(stored("re_named")), (std::vector<std::string>{"e"}));
    dir.write("several.xml", "<!-- nothing -->");
    captured([&] { manager().loadFile(file); });
    EXPECT_EQ(solidNames(stored("re_named")), (std::vector<std::string>{"e"}));

    // A file that reads but holds no blueprint any more takes them away.
    dir.write("several.xml", "<Scene/>");
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");
    EXPECT_EQ(stored("re_named").getName(), "");
}

// Two blueprints of one name stay a duplicate however often their files are
// read: from two files, the first file's stays; twice in one file, the first
// of the file stays, on every reading.
TEST(LoadFile, GenuineDuplicatesWarnOnEveryReading) {
    ScratchDir dir;
    const std::string first = dir.write("first.xml", scene(blueprintOf("dup_shared", {"a"})));
    const std::string second = dir.write("second.xml", scene(blueprintOf("dup_shared", {"b"})));
    EXPECT_EQ(captured([&] { manager().loadFile(first); }), "");
    for (int reading = 0; reading < 2; ++reading) {
        EXPECT_EQ(captured([&] { manager().loadFile(second); }), duplicateBlueprint("dup_shared"));
        EXPECT_EQ(solidNames(stored("dup_shared")), (std::vector<std::string>{"a"}));
        EXPECT_EQ(captured([&] { manager().loadFile(first); }), "");
    }

    const std::string twice = dir.write(
        "twice.xml", scene(blueprintOf("dup_twice", {"a"}) + blueprintOf("dup_twice", {"b"})));
    for (int reading = 0; reading < 2; ++reading) {
        EXPECT_EQ(captured([&] { manager().loadFile(twice); }), duplicateBlueprint("dup_twice"));
        EXPECT_EQ(solidNames(stored("dup_twice")), (std::vector<std::string>{"a"}));
    }
}

// A blueprint made in code belongs to no file: reading files never replaces
// it, and a file's blueprint of its name is a duplicate.
TEST(LoadFile, BlueprintMadeInCodeStaysWhenFilesAreRead) {
    ScratchDir dir;
    Blueprint made;
    made.setName("code_made");
    pelk::SolidData solid;
    solid.name = "made";
    captured([&] {
        made.addSolid(solid);
        manager().addBlueprint(made);
    });
    const std::string file = dir.write("code.xml", scene(blueprintOf("code_made", {"read"})));
    for (int reading = 0; reading < 2; ++reading) {
        EXPECT_EQ(captured([&] { manager().loadFile(file); }), duplicateBlueprint("code_made"));
        EXPECT_EQ(solidNames(stored("code_made")), (std::vector<std::string>{"made"}));
    }
    manager().removeBlueprint("code_made");
}

// A blueprint removed by name comes back from its file read again; a name
// never stored is no problem.
TEST(LoadFile, RemovedBlueprintComesBackFromTheFileReadAgain) {
    ScratchDir dir;
    const std::string file = dir.write("again.xml", scene(blueprintOf("again", {"a"})));
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");
    manager().removeBlueprint("again");
    EXPECT_EQ(captured([&] { manager().getBlueprint("again"); }),
              "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n");
    EXPECT_EQ(captured([&] { manager().loadFile(file); }), "");
    EXPECT_EQ(solidNames(stored("again")), (std::vector<std::string>{"a"}));
    EXPECT_EQ(captured([&] { manager().removeBlueprint("never there"); }), "");
    manager().removeBlueprint("again");
}

}  // namespace
