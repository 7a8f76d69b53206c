/*
 * Tests Blueprint, which keeps named solid and joint records plus a list of spaces, and the
 * BlueprintManager singleton, which stores blueprints by name. Two helpers build minimal SolidData
 * and JointData records that carry a marker value. The tests check key order, that the first
 * record or blueprint of a name wins while the later one prints a warning, that values are stored
 * and handed out as copies, and how empty or unknown blueprints are treated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"

namespace {

using bptest::captured;
using bptest::manager;
using pelk::Blueprint;
using pelk::JointData;
using pelk::SolidData;

// Builds a SolidData that has only a name. A non-empty mesh becomes a single 'mesh' parameter,
// which later tests read back as params[0] to tell two records apart.
SolidData solid(const std::string& name, const std::string& mesh = "") {
    SolidData s;
    s.name = name;
    if (!mesh.empty()) {
        s.params.emplace_back("mesh", mesh);
    }
    return s;
}

// Builds a JointData whose first solid name marks which of two same-named joints was kept.
JointData joint(const std::string& name, const std::string& first = "") {
    JointData j;
    j.name = name;
    j.solid1Name = first;
    return j;
}

TEST(Blueprint, StartsEmpty) {
    const Blueprint bp;
    EXPECT_EQ(bp.getName(), "");
    EXPECT_EQ(bp.getNumSolids(), 0);
    EXPECT_EQ(bp.getNumJoints(), 0);
    EXPECT_TRUE(bp.getSolids().empty());
    EXPECT_TRUE(bp.getJoints().empty());
    EXPECT_TRUE(bp.getSpaces().empty());
}

TEST(Blueprint, KeysFollowRecordNamesInByteOrder) {
    Blueprint bp;
    bp.setName("yard");
    // The names go in out of order, so the expected order must come from the container. Byte order
    // puts 'B' (0x42) before '_' (0x5F) before the lowercase names. 'ab' falls between 'a' and 'b'
    // because it shares the prefix and is longer.
    for (const char* name : {"b", "B", "a", "_", "ab"}) {
        bp.addSolid(solid(name));
        bp.addJoint(joint(name));
    }
    const std::vector<std::string> expected = {"B", "_", "a", "ab", "b"};
    std::vector<std::string> solidKeys;
    for (const auto& entry : bp.getSolids()) {
        EXPECT_EQ(entry.first, entry.second.name);
        solidKeys.push_back(entry.first);
    }
    std::vector<std::string> jointKeys;
    for (const auto& entry : bp.getJoints()) {
        EXPECT_EQ(entry.first, entry.second.name);
        jointKeys.push_back(entry.first);
    }
    EXPECT_EQ(solidKeys, expected);
    EXPECT_EQ(jointKeys, expected);
    EXPECT_EQ(bp.getNumSolids(), 5);
    EXPECT_EQ(bp.getNumJoints(), 5);
}

TEST(Blueprint, FirstOfANameWins) {
    Blueprint bp;
    bp.setName("yard");
    // The first solid and joint of each name go in silently; only the second of a name prints a
    // warning.
    EXPECT_EQ(captured([&] {
                  bp.addSolid(solid("crate", "first.mesh"));
                  bp.addJoint(joint("hinge", "first"));
              }),
              "");
    EXPECT_EQ(captured([&] { bp.addSolid(solid("crate", "second.mesh")); }),
              "Warning in pelk::Blueprint::addSolid: Solid crate already exists in Blueprint yard; "
              "ignoring Solid\n");
    EXPECT_EQ(captured([&] { bp.addJoint(joint("hinge", "second")); }),
              "Warning in pelk::Blueprint::addJoint: Joint hinge already exists in Blueprint yard; "
              "ignoring Joint\n");
    EXPECT_EQ(bp.getNumSolids(), 1);
    EXPECT_EQ(bp.getNumJoints(), 1);
    // The kept crate still carries first.mesh, which shows the second record was dropped rather
    // than written over the first.
    EXPECT_EQ(bp.getSolids().at("crate").params.at(0).second, "first.mesh");
    EXPECT_EQ(bp.getJoints().at("hinge").solid1Name, "first");
}

TEST(Blueprint, StoresACopyOfTheRecord) {
    Blueprint bp;
    SolidData s = solid("crate", "crate.mesh");
    bp.addSolid(s);
    // Changing the caller's record after addSolid must leave the stored record untouched.
    s.params[0].second = "changed";
    EXPECT_EQ(bp.getSolids().at("crate").params[0].second, "crate.mesh");
}

TEST(Blueprint, SpacesAreNotValidated) {
    Blueprint bp;
    bp.addSolid(solid("a"));
    // Duplicate names, a name that matches no solid ('ghost') and an empty list are all kept as
    // given, in order.
    bp.addSpace({"a", "ghost", "a"});
    bp.addSpace({"a"});
    bp.addSpace({});
    ASSERT_EQ(bp.getSpaces().size(), 3u);
    EXPECT_EQ(bp.getSpaces()[0], (std::vector<std::string>{"a", "ghost", "a"}));
    EXPECT_EQ(bp.getSpaces()[1], (std::vector<std::string>{"a"}));
    EXPECT_TRUE(bp.getSpaces()[2].empty());
}

TEST(Blueprint, CopiesShareNothing) {
    Blueprint original;
    original.setName("yard");
    original.addSolid(solid("a"));
    original.addJoint(joint("j"));
    original.addSpace({"a"});

    // Changes to the copy must not reach the original. Assignment below must give the same
    // independent state.
    Blueprint copy = original;
    copy.setName("other");
    copy.addSolid(solid("b"));
    copy.addJoint(joint("k"));
    copy.addSpace({"b"});

    EXPECT_EQ(original.getName(), "yard");
    EXPECT_EQ(original.getNumSolids(), 1);
    EXPECT_EQ(original.getNumJoints(), 1);
    EXPECT_EQ(original.getSpaces().size(), 1u);

    Blueprint assigned;
    assigned = original;
    EXPECT_EQ(assigned.getName(), "yard");
    EXPECT_EQ(assigned.getNumSolids(), 1);
    EXPECT_EQ(assigned.getSpaces().size(), 1u);
}

TEST(BlueprintManager, IsOneInstance) {
    // getInstance returns the same object on every call, so all tests here share one manager and
    // use distinct blueprint names.
    EXPECT_EQ(&pelk::BlueprintManager::getInstance(), &pelk::BlueprintManager::getInstance());
}

TEST(BlueprintManager, AddBlueprintRules) {
    struct Case {
        const char* name;
        bool withSolid;
        bool withJoint;
        std::string output;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"add_solid_only", true, false, "", true},
        {"add_joint_only", false, true, "", true},
        {"add_both", true, true, "", true},
        {"add_empty", false, false,
         "Warning in pelk::BlueprintManager::addBlueprint: Empty blueprint will be ignored\n",
         false},
    };
    for (const Case& c : cases) {
        Blueprint bp;
        bp.setName(c.name);
        // Every case adds a space, so add_empty shows that spaces alone do not make a blueprint
        // non-empty.
        bp.addSpace({"spaces do not count"});
        if (c.withSolid) {
            bp.addSolid(solid("s"));
        }
        if (c.withJoint) {
            bp.addJoint(joint("j"));
        }
        EXPECT_EQ(captured([&] { manager().addBlueprint(bp); }), c.output) << c.name;
        // A refused blueprint is not stored. Looking it up prints the invalid-blueprint error and
        // yields a blueprint whose name is empty.
        const std::string lookup = captured([&] {
            const Blueprint got = manager().getBlueprint(c.name);
            EXPECT_EQ(got.getName(), c.stored ? c.name : "") << c.name;
        });
        EXPECT_EQ(lookup, c.stored ? ""
                                   : "Error in pelk::BlueprintManager::getBlueprint: Invalid "
                                     "blueprint requested\n")
            << c.name;
    }
}

TEST(BlueprintManager, FirstBlueprintOfANameStays) {
    Blueprint first;
    first.setName("add_twice");
    first.addSolid(solid("one"));
    Blueprint second;
    second.setName("add_twice");
    second.addSolid(solid("two"));
    EXPECT_EQ(captured([&] { manager().addBlueprint(first); }), "");
    EXPECT_EQ(captured([&] { manager().addBlueprint(second); }),
              "Warning in pelk::BlueprintManager::addBlueprint: Blueprint add_twice already "
              "exists; ignoring Blueprint\n");
    // The first blueprint named add_twice stays: solid 'one' is present and 'two' is absent.
    const Blueprint got = manager().getBlueprint("add_twice");
    EXPECT_EQ(got.getSolids().count("one"), 1u);
    EXPECT_EQ(got.getSolids().count("two"), 0u);
}

TEST(BlueprintManager, UnknownNameGivesEmptyBlueprint) {
    Blueprint got;
    EXPECT_EQ(captured([&] { got = manager().getBlueprint("never_loaded"); }),
              "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n");
    EXPECT_EQ(got.getName(), "");
    EXPECT_EQ(got.getNumSolids(), 0);
    EXPECT_EQ(got.getNumJoints(), 0);
    EXPECT_TRUE(got.getSpaces().empty());
}

TEST(BlueprintManager, HandsOutCopies) {
    Blueprint bp;
    bp.setName("copies");
    bp.addSolid(solid("a", "a.mesh"));
    manager().addBlueprint(bp);
    // This solid is added after addBlueprint, so the stored blueprint must not contain it.
    bp.addSolid(solid("late"));  // the caller's blueprint is not the stored one

    Blueprint copy = manager().getBlueprint("copies");
    copy.addSolid(solid("b"));
    copy.setName("renamed");

    // Editing and renaming the copy from getBlueprint leaves the stored blueprint with its own
    // name and its single solid.
    const Blueprint again = manager().getBlueprint("copies");
    EXPECT_EQ(again.getName(), "copies");
    EXPECT_EQ(again.getNumSolids(), 1);
    EXPECT_EQ(again.getSolids().at("a").params.at(0).second, "a.mesh");
}

}  // namespace
