// Debug drawing of real scenes: each scene of the table must give exactly the
// primitives that show it, in the colours that say what they are.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "debug/RecordingDraw.h"
#include "pelk/debug/DebugDrawFlags.h"
#include "pelk/joints/Joint.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::at;
using pelktest::makeQuietSimulator;
using pelktest::RecordingDraw;

namespace {

// Builds small scenes, runs the simulator's debugDraw into a RecordingDraw sink with chosen flags,
// and checks the lines, points and texts it receives by count, position and colour. Each DrawCase
// pairs a scene builder with the flags to draw and a check function, and one parameterised test
// runs them all in the same order: make the simulator, turn on contact recording, build, draw,
// check. The build returns a Scene whose solids and joints the check reads by index, so a builder
// and its check must agree on that order. Separate tests cover unknown flags, all flags at once,
// text labels and the sink's default point drawing.
constexpr float kEps = 1e-4f;
constexpr float kPi = 3.14159265f;

float distance3(const Point3& a, const Point3& b) {
    return distance(a, b);
}

Vec3 between(const Point3& from, const Point3& to) {
    return Vec3(to.x - from.x, to.y - from.y, to.z - from.z);
}

// Reads m as column-major, with the three axis columns in elements 0–10 and the translation in
// 12–14. For example, a pure translation to (1, 2, 3) maps the local origin to (1, 2, 3).
Point3 posed(const Matrix44& m, float x, float y, float z) {
    return Point3(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                  m[2] * x + m[6] * y + m[10] * z + m[14]);
}

// Starts from the translation and then rotates, and the checks rely on the centre staying at (x,
// y, z). For example, checkTurnedBounds expects its turned cube's bounds around (4, 1, 0).
Matrix44 turned(float x, float y, float z, float degrees, float ax, float ay, float az) {
    Matrix44 m = at(x, y, z);
    m.rotate(degrees, ax, ay, az);
    return m;
}

// The box gets an identity offset, so its centre is the solid's origin and its corners are ±dims/2
// in the solid's frame.
Solid* addBoxSolid(Simulator& sim, bool isStatic, const Matrix44& pose, const Vec3& dims) {
    Solid* s = sim.createSolid(isStatic, pose);
    s->addBox(dims, Matrix44(), defaultMaterial);
    return s;
}

// The plane is {0, 1, 0, height}. checkPlanePatch relies on height 2 giving a surface at y = 2
// with an upward normal.
Solid* addGround(Simulator& sim, float height = 0.0f) {
    Solid* ground = sim.createSolid(true, Matrix44());
    float plane[4] = {0.0f, 1.0f, 0.0f, height};
    ground->addPlane(plane, defaultMaterial);
    return ground;
}

// Every line's two ends, counted per distinct point.
std::map<std::string, int> endpointCounts(const std::vector<RecordingDraw::Line>& lines) {
    // Points are keyed by their text, rounded to three decimals, so endpoints that differ only by
    // float noise share one key.
    std::map<std::string, int> counts;
    auto key = [](const Point3& p) {
        char text[96];
        // Adding 0.0f turns -0.0 into +0.0, so a coordinate of zero prints the same whichever sign
        // it carries.
        std::snprintf(text, sizeof(text), "%.3f %.3f %.3f", p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
        return std::string(text);
    };
    for (const auto& l : lines) {
        ++counts[key(l.from)];
        ++counts[key(l.to)];
    }
    return counts;
}

// What the scenes of the table keep for their checks.
struct Scene {
    // Solids in the order the builder made them; checks read them by index, for example solids[0]
    // as the bob in hingeScene.
    std::vector<Solid*> solids;
    std::vector<Joint*> joints;
};

// The name is used both as the gtest case name and by PrintTo. The flags go straight to debugDraw.
struct DrawCase {
    const char* name;
    std::function<Scene(Simulator&)> build;
    unsigned int flags;
    std::function<void(const RecordingDraw&, const Scene&)> check;
};

// Shared by boxScene and checkBoxEdges, so the check can recompute the posed corners of the same
// box.
const Matrix44 kBoxPose = turned(1.0f, 2.0f, 3.0f, 30.0f, 0.0f, 1.0f, 0.0f);
const Vec3 kBoxSize(1.0f, 2.0f, 3.0f);

void checkBoxEdges(const RecordingDraw& d, const Scene&) {
    // A dynamic, awake box with DRAW_SHAPES gives only its outline, all in the AWAKE colour.
    ASSERT_EQ(d.lines.size(), 12u);
    EXPECT_EQ(d.linesOf(DebugColour::AWAKE).size(), 12u);
    // The eight posed corners, each the end of three edges.
    const auto counts = endpointCounts(d.lines);
    ASSERT_EQ(counts.size(), 8u);
    // Bits 0, 1 and 2 of i choose the sign of the half-extents in x, y and z. For example, i = 5
    // gives the local corner (+0.5, -1.0, +1.5). The key text must match endpointCounts' format
    // exactly.
    for (int i = 0; i < 8; ++i) {
        const Point3 corner =
            posed(kBoxPose, (i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.5f : -1.5f);
        char text[96];
        std::snprintf(text, sizeof(text), "%.3f %.3f %.3f", corner.x + 0.0f, corner.y + 0.0f,
                      corner.z + 0.0f);
        ASSERT_EQ(counts.count(text), 1u) << "corner " << text;
        EXPECT_EQ(counts.at(text), 3);
    }
    // Four edges of each side length.
    std::map<int, int> lengths;
    for (const auto& l : d.lines) {
        // Edge lengths are scaled by ten and rounded, so the 1, 2 and 3 sides count as 10, 20 and
        // 30.
        ++lengths[static_cast<int>(std::lround(distance3(l.from, l.to) * 10.0f))];
    }
    EXPECT_EQ(lengths, (std::map<int, int>{{10, 4}, {20, 4}, {30, 4}}));
}

void checkSphereCircles(const RecordingDraw& d, const Scene& scene) {
    const Point3 centre = scene.solids[0]->getPosition();
    // Every endpoint must lie on the 0.5 radius about the solid's position, whatever the pose's
    // tilt.
    ASSERT_EQ(d.lines.size(), 72u) << "three circles of 24 segments";
    for (const auto& l : d.lines) {
        EXPECT_NEAR(distance3(l.from, centre), 0.5f, kEps);
        EXPECT_NEAR(distance3(l.to, centre), 0.5f, kEps);
    }
    // Three closed loops, which cross each other at the six points on the
    // pose's axes: every point ends two segments, those six end four.
    int crossings = 0;
    for (const auto& [point, count] : endpointCounts(d.lines)) {
        EXPECT_TRUE(count == 2 || count == 4) << point;
        crossings += count == 4 ? 1 : 0;
    }
    EXPECT_EQ(crossings, 6);
}

// The capsule lies along its pose's z axis: every drawn point is one radius
// from the core segment, and the outline reaches the tips.
void checkCapsuleOutline(const RecordingDraw& d, const Scene& scene) {
    const Matrix44& pose = scene.solids[0]->getTransform();
    // The core ends sit at local z = ±1, half of the 2.0 length passed to addCapsule.
    const Point3 a = posed(pose, 0.0f, 0.0f, -1.0f);
    const Point3 b = posed(pose, 0.0f, 0.0f, 1.0f);
    const Vec3 ab = between(a, b);
    // Projects p onto the core segment a–b, clamps t to [0, 1] so points past the ends measure to
    // the end caps' centres, and returns the distance to that nearest core point.
    auto fromCore = [&](const Point3& p) {
        const Vec3 ap = between(a, p);
        float t =
            (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / (ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
        t = std::min(1.0f, std::max(0.0f, t));
        return distance3(p, Point3(a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t));
    };
    ASSERT_FALSE(d.lines.empty());
    float farthest = 0.0f;
    for (const auto& l : d.lines) {
        EXPECT_NEAR(fromCore(l.from), 0.25f, kEps);
        EXPECT_NEAR(fromCore(l.to), 0.25f, kEps);
        // The farthest drawn point from the centre must be a tip: 1 (half the core) plus 0.25 (the
        // radius) gives 1.25.
        farthest = std::max({farthest, distance3(l.from, scene.solids[0]->getPosition()),
                             distance3(l.to, scene.solids[0]->getPosition())});
    }
    EXPECT_NEAR(farthest, 1.25f, kEps) << "half the length plus the radius";
}

void checkPlanePatch(const RecordingDraw& d, const Scene&) {
    // A static plane draws everything in STATIC, so the filtered list must equal the whole list.
    const auto lines = d.linesOf(DebugColour::STATIC);
    ASSERT_EQ(lines.size(), d.lines.size());
    ASSERT_EQ(lines.size(), 23u) << "11 grid lines each way and the normal";
    int onPlane = 0;
    for (const auto& l : lines) {
        // The grid lines are the ones with both ends on y = 2, and each is 50 long. The normal is
        // the one line that leaves the plane.
        if (std::fabs(l.from.y - 2.0f) < kEps && std::fabs(l.to.y - 2.0f) < kEps) {
            ++onPlane;
            EXPECT_NEAR(distance3(l.from, l.to), 50.0f, kEps);
        }
    }
    EXPECT_EQ(onPlane, 22);
    // This relies on the normal being the last line drawn.
    const auto& normal = lines.back();
    EXPECT_NEAR(normal.to.y - normal.from.y, 1.0f, kEps) << "the normal points up";
}

void checkRaySegment(const RecordingDraw& d, const Scene&) {
    ASSERT_EQ(d.lines.size(), 1u);
    // The segment runs from the solid's origin (1, 2, 3) along +z for the ray length 3, ending at
    // (1, 2, 6).
    EXPECT_NEAR(distance3(d.lines[0].from, Point3(1.0f, 2.0f, 3.0f)), 0.0f, kEps);
    EXPECT_NEAR(distance3(d.lines[0].to, Point3(1.0f, 2.0f, 6.0f)), 0.0f, kEps);
    ASSERT_EQ(d.points.size(), 1u) << "a marker where the ray starts";
    EXPECT_EQ(d.lines[0].colour, DebugColour::STATIC);
}

// A unit cube turned 45 degrees about z: its bounds are sqrt(2) wide in x and
// y and 1 deep in z, around its centre.
void checkTurnedBounds(const RecordingDraw& d, const Scene&) {
    // DRAW_BOUNDS alone must give the 12 box edges of the bounds in BOUNDS, and no shape outline.
    const auto lines = d.linesOf(DebugColour::BOUNDS);
    ASSERT_EQ(lines.size(), 12u);
    ASSERT_EQ(d.lines.size(), 12u) << "bounds only, no outline";
    // The ±1e9 starting values are replaced by the first endpoint seen.
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& l : lines) {
        for (const Point3& p : {l.from, l.to}) {
            const float c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], c[i]);
                high[i] = std::max(high[i], c[i]);
            }
        }
    }
    // half is about 0.7071, so x must span about 3.293 to 4.707 and y about 0.293 to 1.707.
    const float half = std::sqrt(2.0f) * 0.5f;
    EXPECT_NEAR(low[0], 4.0f - half, 1e-3f);
    EXPECT_NEAR(high[0], 4.0f + half, 1e-3f);
    EXPECT_NEAR(low[1], 1.0f - half, 1e-3f);
    EXPECT_NEAR(high[1], 1.0f + half, 1e-3f);
    EXPECT_NEAR(low[2], -0.5f, 1e-3f);
    EXPECT_NEAR(high[2], 0.5f, 1e-3f);
}

void checkRestingContacts(const RecordingDraw& d, const Scene&) {
    // Marker i is paired with normal i, so both lists must come out in the same contact order.
    const auto markers = d.pointsOf(DebugColour::CONTACT);
    ASSERT_EQ(markers.size(), 4u);
    const auto normals = d.linesOf(DebugColour::CONTACT_NORMAL);
    ASSERT_EQ(normals.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Each marker sits under a bottom corner of the unit box: y ≈ 0, |x| ≈ 0.5, |z| ≈ 0.5.
        EXPECT_NEAR(markers[i].at.y, 0.0f, 0.01f) << "on the ground";
        EXPECT_NEAR(std::fabs(markers[i].at.x), 0.5f, 0.01f) << "under a corner";
        EXPECT_NEAR(std::fabs(markers[i].at.z), 0.5f, 0.01f) << "under a corner";
        EXPECT_NEAR(distance3(normals[i].from, markers[i].at), 0.0f, kEps);
        const Vec3 n = between(normals[i].from, normals[i].to);
        EXPECT_NEAR(n.y, 0.5f, kEps) << "upward, half a unit";
        EXPECT_NEAR(n.x, 0.0f, kEps);
        EXPECT_NEAR(n.z, 0.0f, kEps);
    }
    // Besides the four normals, each contact gives one depth line, for 8 lines in all. Markers are
    // points and are not counted here.
    EXPECT_EQ(d.linesOf(DebugColour::CONTACT_DEPTH).size(), 4u);
    EXPECT_EQ(d.lines.size(), 8u) << "contacts only";
}

void checkHingeAnchorAndAxis(const RecordingDraw& d, const Scene& scene) {
    const auto anchors = d.pointsOf(DebugColour::JOINT);
    ASSERT_EQ(anchors.size(), 1u);
    // The anchor is the hinge's creation point (0, 3, 0), and the axis line runs one unit from it
    // along +z.
    EXPECT_NEAR(distance3(anchors[0].at, Point3(0.0f, 3.0f, 0.0f)), 0.0f, kEps);
    const auto axes = d.linesOf(DebugColour::JOINT_AXIS);
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_NEAR(distance3(axes[0].from, Point3(0.0f, 3.0f, 0.0f)), 0.0f, kEps);
    EXPECT_NEAR(distance3(axes[0].to, Point3(0.0f, 3.0f, 1.0f)), 0.0f, kEps);
    // Lines from the anchor to each solid.
    const auto links = d.linesOf(DebugColour::JOINT);
    ASSERT_EQ(links.size(), 2u);
    // The link lines are expected in solid order: the first ends at the bob, the second at the
    // block.
    EXPECT_NEAR(distance3(links[0].to, scene.solids[0]->getPosition()), 0.0f, kEps);
    EXPECT_NEAR(distance3(links[1].to, scene.solids[1]->getPosition()), 0.0f, kEps);
    EXPECT_TRUE(d.linesOf(DebugColour::JOINT_LIMIT).empty()) << "no limits set";
}

// The limits (-45, 30) about +z, drawn from the moving solid 1 hanging
// straight down from the anchor: the low end 45 degrees clockwise of it seen
// from +z, the high end 30 degrees counter-clockwise.
void checkHingeLimits(const RecordingDraw& d, const Scene&) {
    // Spokes are the limit lines that start at the anchor, and arc segments are the others.
    const auto limits = d.linesOf(DebugColour::JOINT_LIMIT);
    ASSERT_GE(limits.size(), 3u);
    const Point3 anchor(0.0f, 3.0f, 0.0f);
    std::vector<float> ends;
    for (const auto& l : limits) {
        if (distance3(l.from, anchor) < kEps) {
            EXPECT_NEAR(distance3(l.from, l.to), 0.6f, kEps);
            // atan2(dx, -dy) measures from straight down, positive toward +x. For example, a spoke
            // end at (0.3, 3 - 0.52) gives atan2(0.3, 0.52) ≈ 30 degrees.
            ends.push_back(std::atan2(l.to.x - anchor.x, -(l.to.y - anchor.y)) * 180.0f / kPi);
        }
    }
    ASSERT_EQ(ends.size(), 2u) << "a line to each end of the arc";
    std::sort(ends.begin(), ends.end());
    EXPECT_NEAR(ends[0], -45.0f, 0.1f);
    EXPECT_NEAR(ends[1], 30.0f, 0.1f);
    // The arc spans 75 degrees at radius 0.6.
    float arc = 0.0f;
    for (const auto& l : limits) {
        if (distance3(l.from, anchor) > kEps) {
            EXPECT_NEAR(distance3(l.from, anchor), 0.6f, kEps);
            // The summed chord lengths approximate the arc: 0.6 × 75 × π / 180 ≈ 0.785, checked to
            // within 0.01.
            arc += distance3(l.from, l.to);
        }
    }
    EXPECT_NEAR(arc, 0.6f * 75.0f * kPi / 180.0f, 0.01f);
}

void checkSleepColours(const RecordingDraw& d, const Scene&) {
    // The static, sleeping and awake boxes of sleepScene each give 12 edges in their own colour,
    // with nothing else drawn.
    EXPECT_EQ(d.linesOf(DebugColour::STATIC).size(), 12u);
    EXPECT_EQ(d.linesOf(DebugColour::ASLEEP).size(), 12u);
    EXPECT_EQ(d.linesOf(DebugColour::AWAKE).size(), 12u);
    EXPECT_EQ(d.lines.size(), 36u);
}

// Used both with zero flags and with flags that have nothing to show, so any line, point or text
// fails it.
void checkNothing(const RecordingDraw& d, const Scene&) {
    EXPECT_TRUE(d.lines.empty());
    EXPECT_TRUE(d.points.empty());
    EXPECT_TRUE(d.texts.empty());
}

Scene boxScene(Simulator& sim) {
    return {{addBoxSolid(sim, false, kBoxPose, kBoxSize)}, {}};
}

Scene sphereScene(Simulator& sim) {
    Solid* s = sim.createSolid(false, turned(2.0f, 1.0f, -1.0f, 20.0f, 0.6f, 0.8f, 0.0f));
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    return {{s}, {}};
}

Scene capsuleScene(Simulator& sim) {
    Solid* s = sim.createSolid(false, turned(0.0f, 3.0f, 0.0f, 60.0f, 1.0f, 0.0f, 0.0f));
    s->addCapsule(0.25f, 2.0f, Matrix44(), defaultMaterial);
    return {{s}, {}};
}

Scene planeScene(Simulator& sim) {
    return {{addGround(sim, 2.0f)}, {}};
}

Scene rayScene(Simulator& sim) {
    Solid* s = sim.createSolid(true, at(1.0f, 2.0f, 3.0f));
    s->addRay(Point3(), Vec3(0.0f, 0.0f, 1.0f), 3.0f, Matrix44(), defaultMaterial);
    return {{s}, {}};
}

Scene turnedBoxScene(Simulator& sim) {
    return {{addBoxSolid(sim, false, turned(4.0f, 1.0f, 0.0f, 45.0f, 0.0f, 0.0f, 1.0f),
                         Vec3(1.0f, 1.0f, 1.0f))},
            {}};
}

// A box sunk a little into the ground, stepped once.
Scene restingBoxScene(Simulator& sim) {
    addGround(sim);
    Solid* box = addBoxSolid(sim, false, at(0.0f, 0.499f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
    sim.advance(sim.getStepSize());
    return {{box}, {}};
}

// A bob hanging from a fixed block by a hinge about z at (0, 3, 0).
Scene hingeScene(Simulator& sim, bool withLimits) {
    // The bob hangs one unit below the anchor, and the static block sits above it, so the bob is
    // the moving side of the hinge.
    Solid* bob = addBoxSolid(sim, false, at(0.0f, 2.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Solid* block = addBoxSolid(sim, true, at(0.0f, 3.5f, 0.0f), Vec3(0.5f, 0.5f, 0.5f));
    Joint* hinge =
        sim.createHingeJoint(bob, block, Point3(0.0f, 3.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    if (withLimits) {
        // The limits are in degrees on axis 0 and match what checkHingeLimits expects: -45 and 30.
        hinge->setAxisLimits(-45.0f, 30.0f, 0);
    }
    return {{bob, block}, {hinge}};
}

// The solids are pushed in the order static, asleep, awake.
Scene sleepScene(Simulator& sim) {
    Scene scene;
    scene.solids.push_back(addBoxSolid(sim, true, at(-3.0f, 0.0f, 0.0f), Vec3(1, 1, 1)));
    Solid* sleeper = addBoxSolid(sim, false, at(0.0f, 0.0f, 0.0f), Vec3(1, 1, 1));
    sleeper->setAsleep(true);
    scene.solids.push_back(sleeper);
    scene.solids.push_back(addBoxSolid(sim, false, at(3.0f, 0.0f, 0.0f), Vec3(1, 1, 1)));
    return scene;
}

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const DrawCase& c, std::ostream* out) {
    *out << c.name;
}

class DebugDrawTableTest : public testing::TestWithParam<DrawCase> {};

TEST_P(DebugDrawTableTest, SceneGivesItsPrimitives) {
    const DrawCase& c = GetParam();
    auto sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
    // Recording is turned on before build, because restingBoxScene steps inside its builder and
    // only a recording step keeps the contacts for drawing.
    sim->setContactRecording(true);
    const Scene scene = c.build(*sim);
    RecordingDraw draw;
    const std::string output = pelktest::captured([&] { sim->debugDraw(draw, c.flags); });
    // Known flags must draw without writing any warning.
    EXPECT_EQ(output, "");
    c.check(draw, scene);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DebugDrawTableTest,
    testing::Values(
        DrawCase{"BoxGivesItsTwelveEdges", boxScene, DRAW_SHAPES, checkBoxEdges},
        DrawCase{"SphereGivesThreeCircles", sphereScene, DRAW_SHAPES, checkSphereCircles},
        DrawCase{"CapsuleOutlineKeepsOneRadiusFromItsCore", capsuleScene, DRAW_SHAPES,
                 checkCapsuleOutline},
        DrawCase{"PlaneGivesAPatchOfItself", planeScene, DRAW_SHAPES, checkPlanePatch},
        DrawCase{"RayGivesItsSegment", rayScene, DRAW_SHAPES, checkRaySegment},
        DrawCase{"TurnedBoxGivesTheEnginesBounds", turnedBoxScene, DRAW_BOUNDS, checkTurnedBounds},
        DrawCase{"BoxRestingOnAPlaneGivesFourContactsWithUpwardNormals", restingBoxScene,
                 DRAW_CONTACTS, checkRestingContacts},
        DrawCase{"HingeGivesItsAnchorAndAxis", [](Simulator& s) { return hingeScene(s, false); },
                 DRAW_JOINTS, checkHingeAnchorAndAxis},
        DrawCase{"HingeLimitsGiveAnArcFromTheMovingSolid",
                 [](Simulator& s) { return hingeScene(s, true); }, DRAW_JOINTS, checkHingeLimits},
        DrawCase{"SleepingSolidsAreTintedApart", sleepScene, DRAW_SHAPES, checkSleepColours},
        DrawCase{"NoFlagsDrawNothing", sleepScene, 0u, checkNothing},
        DrawCase{"ContactsOfAStillWorldAreNone", boxScene, DRAW_CONTACTS | DRAW_JOINTS,
                 checkNothing}),
    [](const testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

TEST(DebugDrawFlagsTest, UnknownFlagsAreReportedAndTheRestIsDrawn) {
    auto sim = makeQuietSimulator();
    boxScene(*sim);
    RecordingDraw draw;
    const std::string output =
        pelktest::captured([&] { sim->debugDraw(draw, DRAW_SHAPES | 0x100u | 0x40u); });
    EXPECT_EQ(output,
              "Warning in pelk::Simulator::debugDraw: Unknown debug draw flags 0x140 ignored\n");
    EXPECT_EQ(draw.lines.size(), 12u);
}

TEST(DebugDrawFlagsTest, AllFlagsTogetherGiveEveryKind) {
    auto sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
    sim->setContactRecording(true);
    addGround(*sim);
    addBoxSolid(*sim, false, at(0.0f, 0.499f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
    hingeScene(*sim, true);
    sim->advance(sim->getStepSize());
    RecordingDraw draw;
    sim->debugDraw(draw, DRAW_ALL);
    EXPECT_FALSE(draw.linesOf(DebugColour::STATIC).empty());
    EXPECT_FALSE(draw.linesOf(DebugColour::AWAKE).empty());
    // The box, bob and block give 12 bounds lines each. The ground plane gives none.
    EXPECT_EQ(draw.linesOf(DebugColour::BOUNDS).size(), 36u) << "three solids with bounds";
    EXPECT_EQ(draw.pointsOf(DebugColour::CONTACT).size(), 4u);
    EXPECT_EQ(draw.pointsOf(DebugColour::JOINT).size(), 1u);
    EXPECT_FALSE(draw.linesOf(DebugColour::JOINT_LIMIT).empty());
}

TEST(DebugDrawTextTest, LabelsGoOnlyToSinksThatWantThem) {
    auto sim = makeQuietSimulator();
    sim->setContactRecording(true);
    addGround(*sim);
    addBoxSolid(*sim, false, at(0.0f, 0.499f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
    Matrix44 slid = at(5.0f, 5.0f, 0.0f);
    Solid* rider = addBoxSolid(*sim, false, slid, Vec3(0.2f, 0.2f, 0.2f));
    Solid* rail = addBoxSolid(*sim, true, at(6.0f, 5.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    // The rider at x = 5 and the rail at x = 6 are joined by a slider along +x. It is made before
    // the hinge, so its label comes first.
    sim->createSliderJoint(rider, rail, Vec3(1.0f, 0.0f, 0.0f));
    hingeScene(*sim, false);
    sim->advance(sim->getStepSize());

    RecordingDraw silent(false);
    // A sink made with false gets no labels, even though the same scene gives six to a sink that
    // wants them.
    sim->debugDraw(silent, DRAW_CONTACTS | DRAW_JOINTS);
    EXPECT_TRUE(silent.texts.empty());

    RecordingDraw talking(true);
    sim->debugDraw(talking, DRAW_CONTACTS | DRAW_JOINTS);
    std::vector<std::string> texts;
    for (const auto& t : talking.texts) {
        texts.push_back(t.text);
    }
    // Contact depth labels come first, then the joint labels in creation order.
    ASSERT_EQ(texts.size(), 6u) << "four contact depths and two joints";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].size(), 6u) << texts[i];
        // The depth is near 0.001, so each of the four depth labels is six characters beginning
        // "0.0".
        EXPECT_EQ(texts[i].substr(0, 3), "0.0") << "a depth of about a millimetre";
    }
    EXPECT_EQ(texts[4], "slider 0.000");
    EXPECT_EQ(texts[5], "hinge 0.0 deg");
}

// A sink that draws lines only gets points as three crossed lines.
class LinesOnly : public DebugDraw {
public:
    // Only drawLine is overridden, so drawPoint and wantsText come from DebugDraw's own defaults.
    void drawLine(const Point3& from, const Point3& to, const DebugColour& colour) override {
        lines.push_back({from, to, colour});
    }
    std::vector<RecordingDraw::Line> lines;
};

TEST(DebugDrawDefaultsTest, PointsBecomeThreeCrossedLines) {
    LinesOnly draw;
    // With size 0.2, the default gives three lines of length 0.2, each centred on the point and
    // drawn in the point's colour.
    draw.drawPoint(Point3(1.0f, 2.0f, 3.0f), 0.2f, DebugColour::CONTACT);
    ASSERT_EQ(draw.lines.size(), 3u);
    for (const auto& l : draw.lines) {
        EXPECT_NEAR(distance3(l.from, l.to), 0.2f, kEps);
        const Point3 middle((l.from.x + l.to.x) / 2, (l.from.y + l.to.y) / 2,
                            (l.from.z + l.to.z) / 2);
        EXPECT_NEAR(distance3(middle, Point3(1.0f, 2.0f, 3.0f)), 0.0f, kEps);
        EXPECT_EQ(l.colour, DebugColour::CONTACT);
    }
    EXPECT_FALSE(draw.wantsText());
}

}  // namespace
