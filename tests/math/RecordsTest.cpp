/*
 * These tests pin down the default values, enumeration numbering and copy behaviour of the plain
 * data records: points and vectors, materials, and the shape, solid and joint descriptions.
 * Defaults are compared exactly, or with EXPECT_FLOAT_EQ for fractions. The copy tests change a
 * copy deeply (strings, nested vectors, array elements, a matrix) and then verify that the
 * original kept every value. A shape built during static initialisation checks that the shared
 * default material already holds its values by then.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "pelk/blueprint/JointData.h"
#include "pelk/blueprint/ShapeData.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"

namespace {

using pelk::JointData;
using pelk::Material;
using pelk::ShapeData;
using pelk::SolidData;

// The parameters come in the order solidness, friction, bounciness, density, which is also the
// order the Material constructor takes, as the field-order test shows.
void expectMaterial(const Material& m, float solidness, float friction, float bounciness,
                    float density) {
    EXPECT_FLOAT_EQ(m.solidness, solidness);
    EXPECT_FLOAT_EQ(m.friction, friction);
    EXPECT_FLOAT_EQ(m.bounciness, bounciness);
    EXPECT_FLOAT_EQ(m.density, density);
}

bool isIdentity(const pelk::Matrix44& m) {
    for (int i = 0; i < 16; ++i) {
        // The test i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal of a 16-element matrix.
        // The comparison is exact, so a nearly-identity matrix does not count.
        if (m.data()[i] != (i % 5 == 0 ? 1.0f : 0.0f)) {
            return false;
        }
    }
    return true;
}

TEST(Vectors, DefaultToZero) {
    const pelk::Point3 p;
    const pelk::Vec3 v;
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    const pelk::Vec3 w(1, 2, 3);
    EXPECT_EQ(w.z, 3.0f);
}

TEST(Material, DefaultsAndFieldOrder) {
    // A default-constructed Material has every field at 0.5, while defaultMaterial, which new
    // shapes receive, has other values; the two are distinct.
    expectMaterial(Material(), 0.5f, 0.5f, 0.5f, 0.5f);
    expectMaterial(Material(0.1f, 0.2f, 0.3f, 0.4f), 0.1f, 0.2f, 0.3f, 0.4f);
    expectMaterial(pelk::defaultMaterial, 0.8f, 1.0f, 0.15f, 0.2f);
}

// Records are built during static initialisation too; the default material
// must already be in place then.
const ShapeData kStaticShape;
// kStaticShape is built at namespace scope, before main. Its material must already match
// defaultMaterial's values, which holds only if that global was initialised before the shape read
// it.
TEST(Material, DefaultMaterialIsReadyDuringStaticInitialisation) {
    expectMaterial(kStaticShape.material, 0.8f, 1.0f, 0.15f, 0.2f);
}

TEST(Enumerations, ValuesAndStorage) {
    // These static_asserts stop the build, not just the test, if an enumeration's storage is not
    // 32 bits.
    static_assert(sizeof(pelk::ShapeType) == sizeof(std::int32_t), "32-bit storage");
    static_assert(sizeof(pelk::JointType) == sizeof(std::int32_t), "32-bit storage");
    static_assert(sizeof(pelk::JointBreakMode) == sizeof(std::int32_t), "32-bit storage");
    // Each pair is (enumerator, expected integer). Shape, joint and break-mode numbering each
    // starts at 0 and counts up without gaps.
    const std::vector<std::pair<int, int>> values = {
        {pelk::BOX_SHAPE, 0},       {pelk::SPHERE_SHAPE, 1},     {pelk::CAPSULE_SHAPE, 2},
        {pelk::PLANE_SHAPE, 3},     {pelk::RAY_SHAPE, 4},        {pelk::HINGE_JOINT, 0},
        {pelk::UNIVERSAL_JOINT, 1}, {pelk::BALL_JOINT, 2},       {pelk::SLIDER_JOINT, 3},
        {pelk::HINGE2_JOINT, 4},    {pelk::FIXED_JOINT, 5},      {pelk::UNBREAKABLE_MODE, 0},
        {pelk::THRESHOLD_MODE, 1},  {pelk::ACCUMULATED_MODE, 2},
    };
    for (const auto& v : values) {
        EXPECT_EQ(v.first, v.second);
    }
}

TEST(ShapeData, DefaultIsEmptyBoxWithDefaultMaterial) {
    const ShapeData s;
    EXPECT_EQ(s.type, pelk::BOX_SHAPE);
    // Every numeric field a shape type might use starts at zero, whatever the type.
    for (float v :
         {s.dimensions.x, s.dimensions.y, s.dimensions.z, s.radius, s.length, s.a, s.b, s.c, s.d,
          s.origin.x, s.origin.y, s.origin.z, s.direction.x, s.direction.y, s.direction.z}) {
        EXPECT_EQ(v, 0.0f);
    }
    // The shape's offset starts as an exact identity matrix.
    EXPECT_TRUE(isIdentity(s.offset));
    expectMaterial(s.material, 0.8f, 1.0f, 0.15f, 0.2f);
}

TEST(SolidData, Defaults) {
    const SolidData s;
    EXPECT_TRUE(s.name.empty());
    EXPECT_TRUE(isIdentity(s.transform));
    EXPECT_FALSE(s.isStatic);
    // Both dampings default to 0.15, a non-zero value.
    EXPECT_FLOAT_EQ(s.linearDamping, 0.15f);
    EXPECT_FLOAT_EQ(s.angularDamping, 0.15f);
    EXPECT_TRUE(s.shapes.empty());
    EXPECT_TRUE(s.params.empty());
}

TEST(SolidData, CopyIsIndependent) {
    SolidData original;
    original.name = "crate";
    ShapeData box;
    box.dimensions = pelk::Vec3(1, 2, 3);
    ShapeData ball;
    ball.type = pelk::SPHERE_SHAPE;
    ball.radius = 0.5f;
    original.shapes = {box, ball};
    // params is a vector of name/value pairs, so order and repeated names survive, as
    // RepeatedParamNamesStayInOrder checks.
    original.params = {{"mesh", "crate.mesh"}, {"material", "Wood"}, {"flammable", "true"}};

    SolidData copy = original;
    copy.name = "other";
    copy.shapes[0].dimensions.x = 9.0f;
    copy.shapes[1].material.density = 7.0f;
    // pop_back shrinks only the copy's vector; the original still holds two shapes.
    copy.shapes.pop_back();
    copy.params[0].second = "changed.mesh";
    copy.params.emplace_back("burning", "true");
    // translate changes the copy's matrix, and the original's transform must remain an exact
    // identity.
    copy.transform.translate(1, 1, 1);

    EXPECT_EQ(original.name, "crate");
    ASSERT_EQ(original.shapes.size(), 2u);
    EXPECT_EQ(original.shapes[0].dimensions.x, 1.0f);
    EXPECT_FLOAT_EQ(original.shapes[1].material.density, 0.2f);
    ASSERT_EQ(original.params.size(), 3u);
    EXPECT_EQ(original.params[0].second, "crate.mesh");
    EXPECT_TRUE(isIdentity(original.transform));

    SolidData assigned;
    assigned = original;
    // Assignment duplicates params just as copy construction does, so clearing the assigned vector
    // leaves the original's three entries.
    assigned.params.clear();
    EXPECT_EQ(original.params.size(), 3u);
}

TEST(SolidData, RepeatedParamNamesStayInOrder) {
    SolidData s;
    s.params.emplace_back("mesh", "a.mesh");
    s.params.emplace_back("mesh", "b.mesh");
    ASSERT_EQ(s.params.size(), 2u);
    EXPECT_EQ(s.params[0], std::make_pair(std::string("mesh"), std::string("a.mesh")));
    EXPECT_EQ(s.params[1], std::make_pair(std::string("mesh"), std::string("b.mesh")));
}

TEST(JointData, Defaults) {
    const JointData j;
    EXPECT_TRUE(j.name.empty());
    EXPECT_TRUE(j.solid1Name.empty());
    EXPECT_TRUE(j.solid2Name.empty());
    EXPECT_FLOAT_EQ(j.kd, 0.5f);
    EXPECT_FLOAT_EQ(j.ks, 0.5f);
    EXPECT_EQ(j.anchor.x, 0.0f);
    EXPECT_EQ(j.anchor.y, 0.0f);
    EXPECT_EQ(j.anchor.z, 0.0f);
    // axes, limitsEnabled and limits are indexed 0 to 2, and every entry defaults to zero or
    // disabled.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(j.axes[i].x, 0.0f);
        EXPECT_EQ(j.axes[i].y, 0.0f);
        EXPECT_EQ(j.axes[i].z, 0.0f);
        EXPECT_FALSE(j.limitsEnabled[i]);
        EXPECT_EQ(j.limits[i].low, 0.0f);
        EXPECT_EQ(j.limits[i].high, 0.0f);
    }
    // A default joint never breaks, and both thresholds are 0.
    EXPECT_EQ(j.breakMode, pelk::UNBREAKABLE_MODE);
    EXPECT_EQ(j.breakThresh, 0.0f);
    EXPECT_EQ(j.accumThresh, 0.0f);
}

TEST(JointData, CopyIsIndependent) {
    JointData original;
    original.name = "hinge";
    original.solid1Name = "a";
    original.axes[1] = pelk::Vec3(0, 1, 0);
    original.limitsEnabled[1] = true;
    original.limits[1].low = -10;
    original.limits[1].high = 20;

    JointData copy = original;
    copy.name = "other";
    copy.solid1Name = "b";
    // The arrays are copied element by element, so changing entry 1 of the copy leaves the
    // original's axis, flag and limits as they were.
    copy.axes[1].y = 5;
    copy.limitsEnabled[1] = false;
    copy.limits[1].high = 99;

    EXPECT_EQ(original.name, "hinge");
    EXPECT_EQ(original.solid1Name, "a");
    EXPECT_EQ(original.axes[1].y, 1.0f);
    EXPECT_TRUE(original.limitsEnabled[1]);
    EXPECT_EQ(original.limits[1].low, -10.0f);
    EXPECT_EQ(original.limits[1].high, 20.0f);
}

}  // namespace
