/*
 * Checks how the blueprint manager reads Offset, Shape, Solid and Joint elements into matrices and
 * data records, and the exact messages it prints along the way. Each test parses a small XML text
 * with Snippet, passes its root to a manager() loader inside captured, and compares the printed
 * text with messages built from the helpers below. Geometry checks go through transform and
 * isIdentity, which read the matrix's sixteen floats directly. Shape parameters are flattened into
 * one fixed order, so a whole record can be compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"

namespace {

using bptest::captured;
using bptest::kFile;
using bptest::manager;
using bptest::missingAttribute;
using bptest::Snippet;
using pelk::JointData;
using pelk::Matrix44;
using pelk::Point3;
using pelk::ShapeData;
using pelk::SolidData;

// Every message from the loaders ends with " in " and the file name passed to them, so all
// expected messages share this suffix.
const std::string kIn = " in " + kFile;

// Expected text when a Transform's type is not an exact, case-sensitive match for a known keyword;
// the bad Transform is then skipped.
std::string offsetError() {
    return "Error in pelk::BlueprintManager::loadOffset: Invalid transform type requested" + kIn +
           "\n";
}
// Expected text when a Shape's type is not recognised; the shape then keeps BOX_SHAPE and zero
// parameters.
std::string shapeError() {
    return "Error in pelk::BlueprintManager::loadShape: Invalid shape type requested" + kIn + "\n";
}
// Expected text for a loadJoint error; the text argument is the part that changes from case to
// case.
std::string jointError(const std::string& text) {
    return "Error in pelk::BlueprintManager::loadJoint: " + text + kIn + "\n";
}

// Applies m to p as a column vector with w = 1, with the matrix read column-major, so elements 12
// to 14 hold the translation. For a translate of (1, 2, 3), the origin maps to (e[12], e[13],
// e[14]) = (1, 2, 3).
Point3 transform(const Matrix44& m, const Point3& p) {
    const float* e = m.data();
    return Point3(e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12],
                  e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
                  e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]);
}

// Indices where i % 5 == 0 (0, 5, 10 and 15) are the diagonal of a 4x4 matrix, so they must be 1
// and all other elements must be 0.
bool isIdentity(const Matrix44& m) {
    for (int i = 0; i < 16; ++i) {
        if (m.data()[i] != (i % 5 == 0 ? 1.0f : 0.0f)) {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ offsets

struct OffsetCase {
    // Offset XML, a point to transform, where the point must land, and the exact text the loader
    // must print.
    const char* xml;
    Point3 in;
    Point3 out;
    std::string output;
};

// Cases in order: the empty offset, single transforms, rotation order inside one rotate, the order
// between transforms, bad types, missing attributes, and ignored content.
TEST(LoadOffset, ComposesTransformsInDocumentOrder) {
    const std::vector<OffsetCase> cases = {
        {"<Offset/>", {1, 2, 3}, {1, 2, 3}, ""},
        {"<Offset><Transform type='translate' x='1' y='2' z='3'/></Offset>",
         {0, 0, 0},
         {1, 2, 3},
         ""},
        {"<Offset><Transform type='rotate' x='90' y='0' z='0'/></Offset>",
         {0, 1, 0},
         {0, 0, 1},
         ""},
        // Within one rotate: about x first, then y, then z.
        {"<Offset><Transform type='rotate' x='90' y='90' z='0'/></Offset>",
         {0, 1, 0},
         {1, 0, 0},
         ""},
        {"<Offset><Transform type='rotate' x='0' y='90' z='90'/></Offset>",
         {0, 0, 1},
         {0, 1, 0},
         ""},
        {"<Offset><Transform type='translate' x='1' y='0' z='0'/>"
         "<Transform type='rotate' x='0' y='0' z='90'/></Offset>",
         {1, 0, 0},
         {1, 1, 0},
         ""},
        {"<Offset><Transform type='rotate' x='0' y='0' z='90'/>"
         "<Transform type='translate' x='1' y='0' z='0'/></Offset>",
         {1, 0, 0},
         {0, 2, 0},
         ""},
        {"<Offset><Transform type='scale' x='2' y='2' z='2'/></Offset>",
         {1, 2, 3},
         {1, 2, 3},
         offsetError()},
        {"<Offset><Transform type='Translate' x='2' y='2' z='2'/></Offset>",
         {1, 2, 3},
         {1, 2, 3},
         offsetError()},
        {"<Offset><Transform x='2' y='2' z='2'/></Offset>",
         {1, 2, 3},
         {1, 2, 3},
         missingAttribute("type") + offsetError()},
        // A bad transform is skipped; the others still apply.
        {"<Offset><Transform type='bad'/><Transform type='translate' x='1' y='1' z='1'/>"
         "</Offset>",
         {0, 0, 0},
         {1, 1, 1},
         offsetError()},
        {"<Offset><Transform type='translate' x='5'/></Offset>",
         {0, 0, 0},
         {5, 0, 0},
         missingAttribute("y") + missingAttribute("z")},
        {"<Offset><Transform type='translate' x='1' y='0' z='0'/>extra text"
         "<Other type='translate' x='9' y='9' z='9'/></Offset>",
         {0, 0, 0},
         {1, 0, 0},
         ""},
    };
    // Each case builds a fresh matrix, so a case whose loader reads nothing still compares against
    // the point it started with.
    for (const OffsetCase& c : cases) {
        const Snippet s(c.xml);
        Matrix44 m;
        // captured runs the load and returns what it printed; m is assigned inside the lambda so
        // the printed text and the result come from the same call.
        const std::string out = captured([&] { m = manager().loadOffset(s.root(), kFile); });
        EXPECT_EQ(out, c.output) << c.xml;
        // Rotations go through trigonometry and give values such as 6e-8 where 0 is expected, so
        // coordinates are compared within 1e-5. In the case "translate 1, then rotate z 90", the
        // later rotate acts on the point first: (1,0,0) becomes (0,1,0), then (1,1,0).
        const Point3 p = transform(m, c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-5f) << c.xml;
        EXPECT_NEAR(p.y, c.out.y, 1e-5f) << c.xml;
        EXPECT_NEAR(p.z, c.out.z, 1e-5f) << c.xml;
    }
}

// ------------------------------------------------------------------ shapes

// All shape parameters in one fixed order: dimensions (3), radius, length,
// a, b, c, d, origin (3), direction (3).
std::vector<float> parameters(const ShapeData& s) {
    // Index 3 is radius, 4 length, 5 to 8 are a to d, 9 to 11 the origin and 12 to 14 the
    // direction; params below uses the same indices.
    return {s.dimensions.x,
            s.dimensions.y,
            s.dimensions.z,
            s.radius,
            s.length,
            s.a,
            s.b,
            s.c,
            s.d,
            s.origin.x,
            s.origin.y,
            s.origin.z,
            s.direction.x,
            s.direction.y,
            s.direction.z};
}

// Builds the 15-slot vector that parameters returns, with every slot 0 except the given (index,
// value) pairs; for example {{3, 0.5f}} sets only radius.
std::vector<float> params(const std::vector<std::pair<int, float>>& set) {
    std::vector<float> all(15, 0.0f);
    for (const auto& p : set) {
        all[static_cast<size_t>(p.first)] = p.second;
    }
    return all;
}

struct ShapeCase {
    const char* xml;
    pelk::ShapeType type;
    std::vector<float> parameters;
    std::string output;
};

TEST(LoadShape, ReadsTheParametersOfItsType) {
    // An empty expected output, meaning the load prints nothing.
    const std::string none;
    // Each shape type reads only its own Dimensions attributes, and each absent one prints a
    // message and stays 0. An unknown or missing type keeps BOX_SHAPE with all parameters 0, even
    // when Dimensions is present. In the plane case, index 6 is b and 8 is d; in the ray case, 13
    // is direction.y and 4 is length.
    const std::vector<ShapeCase> cases = {
        {"<Shape type='box'><Dimensions x='1' y='2' z='3'/></Shape>", pelk::BOX_SHAPE,
         params({{0, 1}, {1, 2}, {2, 3}}), none},
        {"<Shape type='sphere'><Dimensions radius='0.5'/></Shape>", pelk::SPHERE_SHAPE,
         params({{3, 0.5f}}), none},
        {"<Shape type='capsule'><Dimensions radius='0.3' length='2'/></Shape>", pelk::CAPSULE_SHAPE,
         params({{3, 0.3f}, {4, 2}}), none},
        {"<Shape type='plane'><Dimensions a='0' b='1' c='0' d='-2'/></Shape>", pelk::PLANE_SHAPE,
         params({{6, 1}, {8, -2}}), none},
        {"<Shape type='ray'><Dimensions originx='1' originy='2' originz='3' dirx='0' diry='-1' "
         "dirz='0' length='50'/></Shape>",
         pelk::RAY_SHAPE, params({{9, 1}, {10, 2}, {11, 3}, {13, -1}, {4, 50}}), none},
        // Values are stored as read, however odd.
        {"<Shape type='box'><Dimensions x='-1' y='0' z='1e-3'/></Shape>", pelk::BOX_SHAPE,
         params({{0, -1}, {2, 1e-3f}}), none},
        // Attributes of other types are not read.
        {"<Shape type='sphere'><Dimensions x='1' y='2' z='3' radius='4' length='5'/></Shape>",
         pelk::SPHERE_SHAPE, params({{3, 4}}), none},
        // Only the first Dimensions counts.
        {"<Shape type='sphere'><Dimensions radius='1'/><Dimensions radius='2'/></Shape>",
         pelk::SPHERE_SHAPE, params({{3, 1}}), none},
        {"<Shape type='sphere'/>", pelk::SPHERE_SHAPE, params({}), missingAttribute("radius")},
        {"<Shape type='box'/>", pelk::BOX_SHAPE, params({}),
         missingAttribute("x") + missingAttribute("y") + missingAttribute("z")},
        {"<Shape type='capsule'><Dimensions length='2'/></Shape>", pelk::CAPSULE_SHAPE,
         params({{4, 2}}), missingAttribute("radius")},
        {"<Shape type='plane'/>", pelk::PLANE_SHAPE, params({}),
         missingAttribute("a") + missingAttribute("b") + missingAttribute("c") +
             missingAttribute("d")},
        {"<Shape type='ray'/>", pelk::RAY_SHAPE, params({}),
         missingAttribute("originx") + missingAttribute("originy") + missingAttribute("originz") +
             missingAttribute("dirx") + missingAttribute("diry") + missingAttribute("dirz") +
             missingAttribute("length")},
        {"<Shape type='cube'><Dimensions x='1' y='2' z='3'/></Shape>", pelk::BOX_SHAPE, params({}),
         shapeError()},
        {"<Shape type='Box'><Dimensions x='1' y='2' z='3'/></Shape>", pelk::BOX_SHAPE, params({}),
         shapeError()},
        {"<Shape><Dimensions x='1' y='2' z='3'/></Shape>", pelk::BOX_SHAPE, params({}),
         missingAttribute("type") + shapeError()},
    };
    // Besides the listed values, every case must leave the offset at identity and the material at
    // the default, since none of them has an Offset or a Material.
    for (const ShapeCase& c : cases) {
        const Snippet s(c.xml);
        ShapeData shape;
        const std::string out = captured([&] { shape = manager().loadShape(s.root(), kFile); });
        EXPECT_EQ(out, c.output) << c.xml;
        EXPECT_EQ(shape.type, c.type) << c.xml;
        EXPECT_EQ(parameters(shape), c.parameters) << c.xml;
        EXPECT_TRUE(isIdentity(shape.offset)) << c.xml;
        EXPECT_FLOAT_EQ(shape.material.density, pelk::defaultMaterial.density) << c.xml;
    }
}

// Text placed inside a sphere Shape after its Dimensions, the material expected, and the expected
// output.
struct MaterialCase {
    const char* inner;
    pelk::Material expected;
    std::string output;
};

TEST(LoadShape, Material) {
    // Without a Material element the default is used; with one, every absent attribute prints a
    // message and reads 0 rather than its default value. Only the first of two Material elements
    // is read.
    const std::vector<MaterialCase> cases = {
        {"", pelk::defaultMaterial, ""},
        {"<Material solidness='0.1' friction='0.2' bounciness='0.3' density='0.4'/>",
         {0.1f, 0.2f, 0.3f, 0.4f},
         ""},
        // A partial material does not fall back to the default.
        {"<Material friction='0.5'/>",
         {0, 0.5f, 0, 0},
         missingAttribute("solidness") + missingAttribute("bounciness") +
             missingAttribute("density")},
        {"<Material/>",
         {0, 0, 0, 0},
         missingAttribute("solidness") + missingAttribute("friction") +
             missingAttribute("bounciness") + missingAttribute("density")},
        {"<Material solidness='1' friction='1' bounciness='0' density='0'/>"
         "<Material solidness='0.5' friction='0.5' bounciness='0.5' density='0.5'/>",
         {1, 1, 0, 0},
         ""},
    };
    // Each case wraps its text in a valid sphere, so any output comes from the material alone.
    for (const MaterialCase& c : cases) {
        const std::string xml =
            std::string("<Shape type='sphere'><Dimensions radius='1'/>") + c.inner + "</Shape>";
        const Snippet s(xml);
        ShapeData shape;
        EXPECT_EQ(captured([&] { shape = manager().loadShape(s.root(), kFile); }), c.output) << xml;
        EXPECT_FLOAT_EQ(shape.material.solidness, c.expected.solidness) << xml;
        EXPECT_FLOAT_EQ(shape.material.friction, c.expected.friction) << xml;
        EXPECT_FLOAT_EQ(shape.material.bounciness, c.expected.bounciness) << xml;
        EXPECT_FLOAT_EQ(shape.material.density, c.expected.density) << xml;
    }
}

// An unrecognised type prints one error but does not stop the rest of the shape from being read:
// Dimensions are ignored, while Offset and Material still apply.
TEST(LoadShape, UnknownTypeStillReadsOffsetAndMaterial) {
    const Snippet s(
        "<Shape type='cylinder'><Dimensions radius='1' length='2'/>"
        "<Offset><Transform type='translate' x='0' y='3' z='0'/></Offset>"
        "<Material solidness='0.1' friction='0.2' bounciness='0.3' density='0.4'/></Shape>");
    ShapeData shape;
    EXPECT_EQ(captured([&] { shape = manager().loadShape(s.root(), kFile); }), shapeError());
    EXPECT_EQ(shape.type, pelk::BOX_SHAPE);
    EXPECT_EQ(parameters(shape), params({}));
    // Element 13 of the column-major matrix is the y translation, which is 3 here.
    EXPECT_FLOAT_EQ(shape.offset.data()[13], 3.0f);
    EXPECT_FLOAT_EQ(shape.material.density, 0.4f);
}

// ------------------------------------------------------------------ solids

struct ParamCase {
    // The Param elements to place inside Params, the expected static flag and dampings, the
    // name/value pairs expected in the free list, and the expected output.
    const char* params;
    bool isStatic;
    float linearDamping;
    float angularDamping;
    std::vector<std::pair<std::string, std::string>> free;
    std::string output;
};

TEST(LoadSolid, Params) {
    // Damping default used when no Param sets it.
    const float d = 0.15f;
    // Only the exact value 'true' sets static, and a later 'false' or 'no' leaves it set. Only a
    // Param's first attribute decides what it is, so 'static' after 'mesh' is never read.
    // lineardamping reads its own value, and text such as 'slow' becomes 0 silently.
    // angulardamping takes its number from a separate 'value' attribute. Any other first attribute
    // is kept in order in the free list, with its case and whitespace as written.
    const std::vector<ParamCase> cases = {
        {"", false, d, d, {}, ""},
        {"<Param static='true'/>", true, d, d, {}, ""},
        {"<Param static='True'/>", false, d, d, {}, ""},
        {"<Param static='false'/><Param static='true'/><Param static='no'/>", true, d, d, {}, ""},
        // Only the first attribute names the parameter.
        {"<Param static='true' mesh='crate.mesh'/>", true, d, d, {}, ""},
        {"<Param mesh='crate.mesh' static='true'/>", false, d, d, {{"mesh", "crate.mesh"}}, ""},
        {"<Param mesh='a.mesh'/><Param mesh='b.mesh'/>",
         false,
         d,
         d,
         {{"mesh", "a.mesh"}, {"mesh", "b.mesh"}},
         ""},
        {"<Param lineardamping='0.05'/>", false, 0.05f, d, {}, ""},
        {"<Param lineardamping='slow'/>", false, 0.0f, d, {}, ""},
        {"<Param lineardamping='nan'/>", false, 0.0f, d, {}, bptest::notFinite("lineardamping")},
        {"<Param angulardamping='0.7'/>", false, d, 0.0f, {}, missingAttribute("value")},
        {"<Param angulardamping='0.7' value='0.3'/>", false, d, 0.3f, {}, ""},
        {"<Param angulardamping='ignored' value='0.3'/>", false, d, 0.3f, {}, ""},
        {"<Param/><Param/>", false, d, d, {}, ""},
        {"<Param flammable='true'/><Param burning='false'/><Param material=' Wood/Oak '/>",
         false,
         d,
         d,
         {{"flammable", "true"}, {"burning", "false"}, {"material", " Wood/Oak "}},
         ""},
        {"<Param Static='true'/>", false, d, d, {{"Static", "true"}}, ""},
        {"<Param mesh=''/>", false, d, d, {{"mesh", ""}}, ""},
    };
    for (const ParamCase& c : cases) {
        // Each case wraps its Params in a Solid named crate, so the name check holds for every
        // case.
        const std::string xml =
            std::string("<Solid name='crate'><Params>") + c.params + "</Params></Solid>";
        const Snippet s(xml);
        SolidData solid;
        EXPECT_EQ(captured([&] { solid = manager().loadSolid(s.root(), kFile); }), c.output) << xml;
        EXPECT_EQ(solid.name, "crate");
        EXPECT_EQ(solid.isStatic, c.isStatic) << xml;
        EXPECT_FLOAT_EQ(solid.linearDamping, c.linearDamping) << xml;
        EXPECT_FLOAT_EQ(solid.angularDamping, c.angularDamping) << xml;
        EXPECT_EQ(solid.params, c.free) << xml;
    }
}

// A second Params element is not read at all: its mesh is not stored and its static='true' has no
// effect.
TEST(LoadSolid, OnlyTheFirstParamsElementCounts) {
    const Snippet s(
        "<Solid name='a'><Params><Param mesh='first'/></Params>"
        "<Params><Param mesh='second'/><Param static='true'/></Params></Solid>");
    const SolidData solid = manager().loadSolid(s.root(), kFile);
    ASSERT_EQ(solid.params.size(), 1u);
    EXPECT_EQ(solid.params[0].second, "first");
    EXPECT_FALSE(solid.isStatic);
}

// The first Offset directly under the Solid sets its transform (y = 5, not 9), even though it
// comes after a shape. Shapes keep their document order, and an Offset inside a Shape changes only
// that shape's offset.
TEST(LoadSolid, OffsetAndShapesInOrder) {
    const Snippet s(
        "<Solid name='stack'>"
        "<Shape type='sphere'><Dimensions radius='1'/></Shape>"
        "<Offset><Transform type='translate' x='0' y='5' z='0'/></Offset>"
        "<Offset><Transform type='translate' x='9' y='9' z='9'/></Offset>"
        "<Shape type='box'><Dimensions x='1' y='2' z='3'/>"
        "<Offset><Transform type='translate' x='0' y='1' z='0'/></Offset></Shape>"
        "<Shape type='capsule'><Dimensions radius='0.2' length='1'/></Shape>"
        "</Solid>");
    SolidData solid;
    EXPECT_EQ(captured([&] { solid = manager().loadSolid(s.root(), kFile); }), "");
    EXPECT_EQ(solid.name, "stack");
    EXPECT_FLOAT_EQ(solid.transform.data()[13], 5.0f);
    EXPECT_FLOAT_EQ(solid.transform.data()[12], 0.0f);
    ASSERT_EQ(solid.shapes.size(), 3u);
    EXPECT_EQ(solid.shapes[0].type, pelk::SPHERE_SHAPE);
    EXPECT_EQ(solid.shapes[1].type, pelk::BOX_SHAPE);
    EXPECT_FLOAT_EQ(solid.shapes[1].offset.data()[13], 1.0f);
    EXPECT_EQ(solid.shapes[2].type, pelk::CAPSULE_SHAPE);
}

// A Solid with no content reports only the missing name and leaves every other field at its
// default, including the 0.15 linear damping.
TEST(LoadSolid, BareSolid) {
    const Snippet s("<Solid/>");
    SolidData solid;
    EXPECT_EQ(captured([&] { solid = manager().loadSolid(s.root(), kFile); }),
              missingAttribute("name"));
    EXPECT_EQ(solid.name, "");
    EXPECT_TRUE(isIdentity(solid.transform));
    EXPECT_TRUE(solid.shapes.empty());
    EXPECT_FLOAT_EQ(solid.linearDamping, 0.15f);
}

// ------------------------------------------------------------------ joints

std::string axisXml(int i, bool direction = true, bool limits = true) {
    // For axis i the direction is (i + 1, 0, 1) and the limits are low -10(i + 1) and high 20(i +
    // 1); for i = 1 that gives x = 2, low -20 and high 40, which expectAxes checks.
    const std::string n = std::to_string(i);
    std::string xml = "<Axis" + n + ">";
    if (direction) {
        xml += "<Direction x='" + std::to_string(i + 1) + "' y='0' z='1'/>";
    }
    if (limits) {
        xml += "<Limits low='-" + std::to_string(10 * (i + 1)) + "' high='" +
               std::to_string(20 * (i + 1)) + "'/>";
    }
    return xml + "</Axis" + n + ">";
}

// A complete joint: all three axes with limits, whatever the type needs.
std::string jointXml(const std::string& type, const std::string& skip = "") {
    // skip names one part to leave out: "Params", "Anchor", "Axis0" to "Axis2", "Direction0" to
    // "Direction2" or "Solids". A DirectionN skip keeps that axis element and its Limits and drops
    // only the Direction.
    std::string xml = "<Joint name='j' type='" + type + "'>";
    if (skip != "Params") {
        xml +=
            "<Params kd='0.2' ks='0.3' breakMode='threshold' breakThresh='200' accumThresh='5'/>";
    }
    if (skip != "Anchor") {
        xml += "<Anchor x='1' y='2' z='3'/>";
    }
    // All three axes are written whatever the type, so types that read fewer axes must ignore the
    // others.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Axis" + std::to_string(i);
        if (skip == name) {
            continue;
        }
        xml += axisXml(i, skip != "Direction" + std::to_string(i));
    }
    if (skip != "Solids") {
        xml += "<Solids name1='a' name2='b'/>";
    }
    return xml + "</Joint>";
}

// How many axes a joint read; its other axes stay at their defaults.
void expectAxes(const JointData& j, int count, const std::string& where) {
    // An axis that was read has x = i + 1, z = 1, limits enabled and axisXml's limit values; an
    // axis that was not read keeps zeros with its limits disabled. where and i are added to
    // failure messages to tell cases apart.
    for (int i = 0; i < 3; ++i) {
        const bool read = i < count;
        EXPECT_FLOAT_EQ(j.axes[i].x, read ? static_cast<float>(i + 1) : 0.0f) << where << i;
        EXPECT_FLOAT_EQ(j.axes[i].z, read ? 1.0f : 0.0f) << where << i;
        EXPECT_EQ(j.limitsEnabled[i], read) << where << i;
        EXPECT_FLOAT_EQ(j.limits[i].low, read ? -10.0f * static_cast<float>(i + 1) : 0.0f)
            << where << i;
        EXPECT_FLOAT_EQ(j.limits[i].high, read ? 20.0f * static_cast<float>(i + 1) : 0.0f)
            << where << i;
    }
}

struct JointTypeCase {
    const char* keyword;
    pelk::JointType type;
    int axes;
};

// The number of axes each joint type reads, in the order Axis0, Axis1, Axis2.
const std::vector<JointTypeCase> kJointTypes = {
    {"hinge", pelk::HINGE_JOINT, 1},   {"universal", pelk::UNIVERSAL_JOINT, 2},
    {"ball", pelk::BALL_JOINT, 3},     {"slider", pelk::SLIDER_JOINT, 1},
    {"hinge2", pelk::HINGE2_JOINT, 2}, {"fixed", pelk::FIXED_JOINT, 0},
};

// Every type reads the same Params, Anchor and Solids; only the count of axes read changes, as
// given in kJointTypes.
TEST(LoadJoint, EachTypeReadsItsAxes) {
    for (const JointTypeCase& c : kJointTypes) {
        const Snippet s(jointXml(c.keyword));
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), "") << c.keyword;
        EXPECT_EQ(j.name, "j");
        EXPECT_EQ(j.type, c.type) << c.keyword;
        EXPECT_FLOAT_EQ(j.kd, 0.2f);
        EXPECT_FLOAT_EQ(j.ks, 0.3f);
        EXPECT_EQ(j.breakMode, pelk::THRESHOLD_MODE);
        EXPECT_FLOAT_EQ(j.breakThresh, 200.0f);
        EXPECT_FLOAT_EQ(j.accumThresh, 5.0f);
        EXPECT_FLOAT_EQ(j.anchor.x, 1.0f);
        EXPECT_FLOAT_EQ(j.anchor.y, 2.0f);
        EXPECT_FLOAT_EQ(j.anchor.z, 3.0f);
        expectAxes(j, c.axes, c.keyword);
        EXPECT_EQ(j.solid1Name, "a");
        EXPECT_EQ(j.solid2Name, "b");
    }
}

// With Params absent and no Limits, the loader prints nothing and keeps its defaults: kd and ks
// 0.5, unbreakable, both thresholds 0, and limits disabled.
TEST(LoadJoint, MinimalJointsNeedOnlyTheirElements) {
    const std::vector<std::string> xmls = {
        "<Joint name='h' type='hinge'><Anchor x='0' y='0' z='0'/>"
        "<Axis0><Direction x='0' y='0' z='1'/></Axis0><Solids name1='a' name2='b'/></Joint>",
        "<Joint name='f' type='fixed'><Anchor x='0' y='0' z='0'/>"
        "<Solids name1='a' name2='b'/></Joint>",
    };
    for (const std::string& xml : xmls) {
        const Snippet s(xml);
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), "") << xml;
        EXPECT_FALSE(j.limitsEnabled[0]) << xml;
        EXPECT_FLOAT_EQ(j.kd, 0.5f);
        EXPECT_FLOAT_EQ(j.ks, 0.5f);
        EXPECT_EQ(j.breakMode, pelk::UNBREAKABLE_MODE);
        EXPECT_EQ(j.breakThresh, 0.0f);
        EXPECT_EQ(j.accumThresh, 0.0f);
        EXPECT_EQ(j.solid2Name, "b");
    }
}

// Each break-mode keyword maps to its enum value; a fixed joint is used so that no axes are
// needed.
TEST(LoadJoint, BreakModes) {
    const std::vector<std::pair<const char*, pelk::JointBreakMode>> modes = {
        {"unbreakable", pelk::UNBREAKABLE_MODE},
        {"threshold", pelk::THRESHOLD_MODE},
        {"accumulated", pelk::ACCUMULATED_MODE},
    };
    for (const auto& m : modes) {
        const Snippet s(std::string("<Joint name='j' type='fixed'><Params kd='1' ks='2' "
                                    "breakMode='") +
                        m.first +
                        "' breakThresh='3' accumThresh='4'/><Anchor x='0' y='0' z='0'/>"
                        "<Solids name1='a' name2='b'/></Joint>");
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), "") << m.first;
        EXPECT_EQ(j.breakMode, m.second) << m.first;
    }
}

// Where reading stops, and what the record holds by then.
struct StopCase {
    // The joint XML and the expected output; the flags and axis count below are checked by
    // expectAxes and the kd, thresholds and anchor checks.
    std::string xml;
    std::string output;
    // what was read before the stop
    bool params;
    bool anchor;
    int axes;
};

// Reading goes in a fixed order: type, Params, Anchor, each axis the type needs, then Solids, and
// it stops at the first failure, leaving every later field at its default. An invalid type stops
// before Params is read even when Params is present. A bad break mode stops after kd and the
// thresholds are read but before the Anchor. Solid names are always empty here because Solids is
// read last.
TEST(LoadJoint, StopsAtTheFirstMissingPart) {
    // These expected texts must match loadJoint's messages exactly, the whitespace inside them
    // included.
    const std::string direction0 = "Direction element \t\t\t\t\t\t\t missing from Axis0 element";
    const std::string direction1 = "Direction element \t\t\t\t\t\t\t\tmissing from Axis1 element";
    const std::string direction2 = "Direction element \t\t\t\t\t\t\t\t\tmissing from Axis2 element";
    const std::vector<StopCase> cases = {
        {jointXml("hinge3"), jointError("Invalid joint type requested"), false, false, 0},
        {jointXml("Hinge"), jointError("Invalid joint type requested"), false, false, 0},
        {"<Joint name='j'><Anchor x='1' y='1' z='1'/></Joint>",
         missingAttribute("type") + jointError("Invalid joint type requested"), false, false, 0},
        {"<Joint name='j' type='hinge'><Params kd='0.2' ks='0.3' breakMode='Threshold' "
         "breakThresh='200' accumThresh='5'/><Anchor x='1' y='2' z='3'/></Joint>",
         jointError("Invalid joint break mode requested"), true, false, 0},
        {"<Joint name='j' type='hinge'><Params kd='0.2' ks='0.3' breakThresh='200' "
         "accumThresh='5'/><Anchor x='1' y='2' z='3'/></Joint>",
         missingAttribute("breakMode") + jointError("Invalid joint break mode requested"), true,
         false, 0},
        {jointXml("ball", "Anchor"), jointError("Anchor element missing"), true, false, 0},
        {jointXml("hinge", "Axis0"), jointError("Axis0 element missing"), true, true, 0},
        {jointXml("slider", "Direction0"), jointError(direction0), true, true, 0},
        {jointXml("universal", "Axis1"), jointError("Axis1 element missing"), true, true, 1},
        {jointXml("hinge2", "Direction1"), jointError(direction1), true, true, 1},
        {jointXml("ball", "Axis2"), jointError("Axis2 element missing"), true, true, 2},
        {jointXml("ball", "Direction2"), jointError(direction2), true, true, 2},
        {jointXml("ball", "Solids"), jointError("Solids element missing"), true, true, 3},
        {jointXml("fixed", "Solids"), jointError("Solids element missing"), true, true, 0},
    };
    // Every case keeps the name "j", so the name is read before any step that can stop.
    for (const StopCase& c : cases) {
        const Snippet s(c.xml);
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), c.output) << c.xml;
        EXPECT_EQ(j.name, "j");
        EXPECT_FLOAT_EQ(j.kd, c.params ? 0.2f : 0.5f) << c.xml;
        EXPECT_FLOAT_EQ(j.breakThresh, c.params ? 200.0f : 0.0f) << c.xml;
        EXPECT_FLOAT_EQ(j.accumThresh, c.params ? 5.0f : 0.0f) << c.xml;
        EXPECT_FLOAT_EQ(j.anchor.y, c.anchor ? 2.0f : 0.0f) << c.xml;
        expectAxes(j, c.axes, c.xml);
        EXPECT_EQ(j.solid1Name, "") << c.xml;
        EXPECT_EQ(j.solid2Name, "") << c.xml;
    }
}

// An empty Params reports its attributes in the order kd, ks, breakThresh, accumThresh and
// breakMode; the missing mode then stops the load. kd and ks become 0 instead of the 0.5 default,
// and the Anchor, axes and solids are never read.
TEST(LoadJoint, ParamsWithoutAttributes) {
    const Snippet s(
        "<Joint name='j' type='hinge'><Params/><Anchor x='1' y='2' z='3'/>"
        "<Axis0><Direction x='0' y='0' z='1'/></Axis0><Solids name1='a' name2='b'/></Joint>");
    JointData j;
    EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }),
              missingAttribute("kd") + missingAttribute("ks") + missingAttribute("breakThresh") +
                  missingAttribute("accumThresh") + missingAttribute("breakMode") +
                  jointError("Invalid joint break mode requested"));
    EXPECT_EQ(j.type, pelk::HINGE_JOINT);
    EXPECT_EQ(j.kd, 0.0f);
    EXPECT_EQ(j.ks, 0.0f);
    EXPECT_EQ(j.anchor.x, 0.0f);
    EXPECT_EQ(j.axes[0].z, 0.0f);
    EXPECT_EQ(j.solid1Name, "");
}

TEST(LoadJoint, SolidNames) {
    struct Case {
        const char* solids;
        const char* first;
        const char* second;
        std::string output;
    };
    // Printed when both names are equal, compared case-sensitively; it is a warning, and both
    // names are still stored.
    const std::string same =
        "Warning in pelk::BlueprintManager::loadJoint: Joint j refers to the same Solid twice"
        " in " +
        kFile + "\n";
    // An absent name is stored as an empty string. When both are absent the two empty names are
    // equal, so the same-solid warning also appears; 'a' and 'A' count as different.
    const std::vector<Case> cases = {
        {"<Solids name1='a' name2='b'/>", "a", "b", ""},
        {"<Solids name1='a' name2='a'/>", "a", "a", same},
        {"<Solids name1='a'/>", "a", "", missingAttribute("name2")},
        {"<Solids/>", "", "", missingAttribute("name1") + missingAttribute("name2") + same},
        {"<Solids name1='a' name2='A'/>", "a", "A", ""},
    };
    // A fixed joint reads no axes, so the Solids element is reached right after the Anchor.
    for (const Case& c : cases) {
        const std::string xml =
            std::string("<Joint name='j' type='fixed'><Anchor x='0' y='0' z='0'/>") + c.solids +
            "</Joint>";
        const Snippet s(xml);
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), c.output) << xml;
        EXPECT_EQ(j.solid1Name, c.first) << xml;
        EXPECT_EQ(j.solid2Name, c.second) << xml;
        EXPECT_EQ(j.type, pelk::FIXED_JOINT);
    }
}

// Axis elements a type does not read have no effect, limits included.
TEST(LoadJoint, UnreadAxesAreIgnored) {
    // A hinge reads only Axis0, so the direction and Limits in Axis1 and Axis2 are never read, and
    // Axis0 without Limits leaves its limits disabled.
    const Snippet s(
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/>"
        "<Axis0><Direction x='1' y='0' z='0'/></Axis0>"
        "<Axis1><Direction x='0' y='1' z='0'/><Limits low='-5' high='5'/></Axis1>"
        "<Axis2><Limits low='-5' high='5'/></Axis2>"
        "<Solids name1='a' name2='b'/></Joint>");
    JointData j;
    EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), "");
    EXPECT_FLOAT_EQ(j.axes[0].x, 1.0f);
    EXPECT_FALSE(j.limitsEnabled[0]);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(j.axes[i].y, 0.0f);
        EXPECT_FALSE(j.limitsEnabled[i]);
        EXPECT_EQ(j.limits[i].low, 0.0f);
    }
}

// A Limits element turns limits on even when an attribute is absent; the absent low reads 0 while
// high keeps 45.
TEST(LoadJoint, LimitsWithMissingValues) {
    const Snippet s(
        "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/>"
        "<Axis0><Direction x='1' y='0' z='0'/><Limits high='45'/></Axis0>"
        "<Solids name1='a' name2='b'/></Joint>");
    JointData j;
    EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), missingAttribute("low"));
    EXPECT_TRUE(j.limitsEnabled[0]);
    EXPECT_EQ(j.limits[0].low, 0.0f);
    EXPECT_EQ(j.limits[0].high, 45.0f);
}

// ------------------------------------------------------- comments and text

// Only elements are children: a comment or text whose content is an element
// name never stands in for that element.
TEST(ElementReaders, CommentsAndTextAreNotElements) {
    {
        // The first Dimensions element is found past a comment and text with that name, and so is
        // the Material.
        const Snippet s(
            "<Shape type='box'><!--Dimensions-->Dimensions<Dimensions x='1' y='2' z='3'/>"
            "<!--Material--><Material solidness='0' friction='0' bounciness='0' density='9'/>"
            "</Shape>");
        ShapeData shape;
        EXPECT_EQ(captured([&] { shape = manager().loadShape(s.root(), kFile); }), "");
        EXPECT_EQ(shape.dimensions.z, 3.0f);
        EXPECT_EQ(shape.material.density, 9.0f);
    }
    {
        // A comment named Material does not count as a Material, so the default material stays.
        const Snippet s("<Shape type='box'><!--Material--><Dimensions x='1' y='1' z='1'/></Shape>");
        ShapeData shape;
        EXPECT_EQ(captured([&] { shape = manager().loadShape(s.root(), kFile); }), "");
        EXPECT_FLOAT_EQ(shape.material.density, pelk::defaultMaterial.density);
    }
    {
        // Text named Param is not a Param, and the comment and text named Offset or Shape add no
        // offset or shape.
        const Snippet s(
            "<Solid name='a'><!--Params--><Params><!--Param-->Param<Param mesh='m'/></Params>"
            "<!--Offset--><!--Shape-->Shape</Solid>");
        SolidData solid;
        EXPECT_EQ(captured([&] { solid = manager().loadSolid(s.root(), kFile); }), "");
        EXPECT_EQ(solid.params, (std::vector<std::pair<std::string, std::string>>{{"mesh", "m"}}));
        EXPECT_TRUE(solid.shapes.empty());
        EXPECT_TRUE(isIdentity(solid.transform));
    }
    {
        const Snippet s("<Offset><!--Transform-->Transform</Offset>");
        Matrix44 m;
        EXPECT_EQ(captured([&] { m = manager().loadOffset(s.root(), kFile); }), "");
        EXPECT_TRUE(isIdentity(m));
    }
    {
        // Only a comment and text carry the name Anchor, so the Anchor is reported missing, and kd
        // keeps its 0.5 default because Params is also only a comment.
        const Snippet s(
            "<Joint name='j' type='hinge'><!--Params--><!--Anchor-->Anchor"
            "<Axis0><Direction x='1' y='0' z='0'/></Axis0><Solids name1='a' name2='b'/></Joint>");
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }),
                  jointError("Anchor element missing"));
        EXPECT_FLOAT_EQ(j.kd, 0.5f);
    }
    {
        // Comments next to each real element change nothing, and a comment named Limits does not
        // turn the limits on.
        const Snippet s(
            "<Joint name='j' type='hinge'><Anchor x='0' y='0' z='0'/><!--Axis0-->"
            "<Axis0><!--Direction--><Direction x='1' y='0' z='0'/><!--Limits--></Axis0>"
            "<!--Solids--><Solids name1='a' name2='b'/></Joint>");
        JointData j;
        EXPECT_EQ(captured([&] { j = manager().loadJoint(s.root(), kFile); }), "");
        EXPECT_FLOAT_EQ(j.axes[0].x, 1.0f);
        EXPECT_FALSE(j.limitsEnabled[0]);
        EXPECT_EQ(j.solid2Name, "b");
    }
}

// Non-finite numbers never reach a record.
TEST(ElementReaders, NonFiniteNumbersReadAsZero) {
    // 1e999 and 1e40 are both larger than the biggest float, so like nan, inf and -inf they are
    // not finite. Each of them prints a message and reads as 0, while y = 1 is a normal value.
    const Snippet s(
        "<Shape type='box'><Dimensions x='nan' y='inf' z='1e999'/>"
        "<Offset><Transform type='translate' x='-inf' y='1' z='1e40'/></Offset></Shape>");
    ShapeData shape;
    // Messages come in reading order: the Dimensions x, y and z first, then the translate x and z.
    EXPECT_EQ(captured([&] { shape = manager().loadShape(s.root(), kFile); }),
              bptest::notFinite("x") + bptest::notFinite("y") + bptest::notFinite("z") +
                  bptest::notFinite("x") + bptest::notFinite("z"));
    EXPECT_EQ(parameters(shape), params({}));
    // Translation elements 12 to 14 become (0, 1, 0): the two non-finite values read as 0, and the
    // finite y is kept.
    EXPECT_EQ(shape.offset.data()[12], 0.0f);
    EXPECT_EQ(shape.offset.data()[13], 1.0f);
    EXPECT_EQ(shape.offset.data()[14], 0.0f);
}

}  // namespace
