// Long runs: a blueprint with every shape type, every joint kind and nested
// spaces, and the delivered demo blueprint, each for 60 simulated seconds.

#include <cmath>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/joints/Joint.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

ShapeData shape(ShapeType type) {
    // Only the type is set; every other field keeps its default.
    ShapeData s;
    s.type = type;
    return s;
}

SolidData solid(const std::string& name, float x, float y, float z, bool isStatic = false) {
    SolidData d;
    d.name = name;
    d.isStatic = isStatic;
    d.transform.translate(x, y, z);
    return d;
}

// Adds a cube of the given side to the solid.
SolidData withBox(SolidData d, float side) {
    ShapeData s = shape(BOX_SHAPE);
    s.dimensions = Vec3(side, side, side);
    d.shapes.push_back(s);
    return d;
}

JointData joint(const std::string& name, JointType type, const std::string& s1,
                const std::string& s2, const Point3& anchor) {
    JointData j;
    j.name = name;
    j.type = type;
    j.solid1Name = s1;
    j.solid2Name = s2;
    j.anchor = anchor;
    // These are default axes for every joint kind. The slider and hinge2 joints override the ones
    // they need.
    j.axes[0] = Vec3(0, 0, 1);
    j.axes[1] = Vec3(1, 0, 0);
    j.axes[2] = Vec3(0, 1, 0);
    return j;
}

// There are 16 named solids plus 4 stack boxes, for 20 in all. There are 6 joints and 2 spaces,
// matching the counts the test expects.
Blueprint everythingBlueprint() {
    Blueprint bp;
    SolidData ground = solid("ground", 0, 0, 0, true);
    ShapeData plane = shape(PLANE_SHAPE);
    plane.b = 1;
    ground.shapes.push_back(plane);
    bp.addSolid(ground);

    SolidData ramp = withBox(solid("ramp", 0, 0.5f, -6, true), 1);
    ShapeData tilted = shape(BOX_SHAPE);
    tilted.dimensions = Vec3(6, 0.2f, 3);
    tilted.offset.rotate(20, 0, 0, 1);
    tilted.offset.translate(0, 1, 0);
    ramp.shapes.push_back(tilted);
    bp.addSolid(ramp);

    SolidData ball = solid("ball", 1, 5, -6);
    ShapeData sphere = shape(SPHERE_SHAPE);
    sphere.radius = 0.4f;
    ball.shapes.push_back(sphere);
    bp.addSolid(ball);

    SolidData pill = solid("pill", -1, 4, -6);
    ShapeData capsule = shape(CAPSULE_SHAPE);
    capsule.radius = 0.3f;
    capsule.length = 1.0f;
    capsule.offset.rotate(90, 1, 0, 0);
    pill.shapes.push_back(capsule);
    ShapeData feeler = shape(RAY_SHAPE);
    feeler.direction = Vec3(0, -1, 0);
    feeler.length = 2.0f;
    pill.shapes.push_back(feeler);
    bp.addSolid(pill);

    // A little scene for every joint kind, spread along x.
    bp.addSolid(withBox(solid("post", 0, 3, 0, true), 0.4f));
    bp.addSolid(withBox(solid("door", 1, 3, 0), 0.8f));
    bp.addJoint(joint("hinge", HINGE_JOINT, "door", "post", Point3(0.3f, 3, 0)));
    bp.addSolid(withBox(solid("cross", 3, 3, 0), 0.5f));
    bp.addSolid(withBox(solid("crossArm", 3, 2, 0), 0.5f));
    bp.addJoint(joint("universal", UNIVERSAL_JOINT, "cross", "crossArm", Point3(3, 2.5f, 0)));
    bp.addSolid(withBox(solid("hanger", 6, 5, 0, true), 0.4f));
    bp.addSolid(withBox(solid("pendulum", 6, 3, 0), 0.6f));
    JointData ball3 = joint("ball", BALL_JOINT, "pendulum", "hanger", Point3(6, 5, 0));
    ball3.limitsEnabled[0] = ball3.limitsEnabled[1] = ball3.limitsEnabled[2] = true;
    ball3.limits[0] = ball3.limits[1] = ball3.limits[2] = {-30, 30};
    bp.addJoint(ball3);
    bp.addSolid(withBox(solid("rail", 9, 1, 0, true), 0.4f));
    bp.addSolid(withBox(solid("carriage", 9, 2, 0), 0.5f));
    JointData slider = joint("slider", SLIDER_JOINT, "carriage", "rail", Point3());
    slider.axes[0] = Vec3(0, 1, 0);
    slider.limitsEnabled[0] = true;
    slider.limits[0] = {-0.5f, 0.5f};
    bp.addJoint(slider);
    bp.addSolid(withBox(solid("chassis", 12, 2, 0), 0.8f));
    SolidData wheel = solid("wheel", 12, 1, 0);
    ShapeData tyre = shape(SPHERE_SHAPE);
    tyre.radius = 0.4f;
    wheel.shapes.push_back(tyre);
    bp.addSolid(wheel);
    JointData hinge2 = joint("hinge2", HINGE2_JOINT, "chassis", "wheel", Point3(12, 1, 0));
    hinge2.axes[0] = Vec3(0, 1, 0);
    hinge2.axes[1] = Vec3(0, 0, 1);
    bp.addJoint(hinge2);
    bp.addSolid(withBox(solid("weldA", 15, 2, 0), 0.5f));
    bp.addSolid(withBox(solid("weldB", 15, 2.5f, 0), 0.5f));
    JointData fixed = joint("fixed", FIXED_JOINT, "weldA", "weldB", Point3());
    fixed.breakMode = THRESHOLD_MODE;
    // The threshold is far above any load here, so the break check runs every step yet the joint
    // never breaks, which keeps the final joint count at 6.
    fixed.breakThresh = 1e9f;
    bp.addJoint(fixed);

    // A stack in one space, a pair in another.
    for (int i = 0; i < 4; ++i) {
        // There is a 0.01 gap between unit cubes, so box i starts at 0.5 + 1.01 * i. For the top
        // box that is 3.53, the height the test expects it to keep.
        bp.addSolid(withBox(solid("stack" + std::to_string(i), -6, 0.5f + 1.01f * i, 0), 1));
    }
    bp.addSpace({"stack0", "stack1", "stack2", "stack3"});
    bp.addSpace({"ball", "pill"});
    return bp;
}

void expectFinitePoses(const Simulator& sim, int second) {
    for (const Solid* s : sim.getSolids()) {
        const Matrix44& m = s->getTransform();
        for (int i = 0; i < 16; ++i) {
            // ASSERT returns only from this helper, so the caller keeps stepping after a failure.
            // The index and second in the message locate it.
            ASSERT_TRUE(std::isfinite(m[i])) << "element " << i << " after " << second << " s";
        }
        ASSERT_TRUE(std::isfinite(s->getWorldLinearVelocity().x));
    }
}

// Runs 60 frames of 1/60 s per simulated second, checking poses after each second, for 60 seconds
// in all.
void runSixtySeconds(Simulator& sim) {
    for (int second = 0; second < 60; ++second) {
        for (int frame = 0; frame < 60; ++frame) {
            sim.advance(1.0f / 60.0f);
        }
        expectFinitePoses(sim, second);
    }
}

TEST(LongRunTest, EveryShapeJointAndNestedSpaceRunsAMinute) {
    auto sim = pelktest::createSimulator(Vec3(0, -19.62f, 0), 0.0167f);
    sim->setStepSize(0.01f);
    BlueprintInstance inst;
    const std::string out =
        pelktest::captured([&] { inst = sim->instantiateBlueprint(everythingBlueprint()); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(inst.solids.size(), 20u);
    EXPECT_EQ(inst.joints.size(), 6u);
    EXPECT_EQ(sim->getNumSpaces(), 2u);
    runSixtySeconds(*sim);
    // The stack stands, the door hangs from its hinge, the ball rests.
    EXPECT_NEAR(inst.getSolidEntry("stack3").solid->getPosition().y, 3.53f, 0.1f);
    const Point3 door = inst.getSolidEntry("door").solid->getPosition();
    // The door starts centred at (1, 3, 0), which is 0.7 from the hinge anchor. After a minute it
    // must still be 0.7 away and hang straight below the anchor in x.
    EXPECT_NEAR(distance(door, Point3(0.3f, 3, 0)), 0.7f, 0.05f);
    EXPECT_NEAR(door.x, 0.3f, 0.05f);
    EXPECT_GT(inst.getSolidEntry("ball").solid->getPosition().y, 0.3f);
    EXPECT_EQ(sim->getNumJoints(), 6u);
}

TEST(LongRunTest, DeliveredBlueprintRunsAMinute) {
    const std::string file = std::string(VOSTREL_SOURCE_DIR) + "/data/physics/vostrel.xml";
    auto sim = pelktest::createSimulator(Vec3(0, -19.62f, 0), 0.0167f);
    sim->setStepSize(0.01f);
    // Loads into the shared manager. The ASSERT on the solid count stops the test if the file
    // yields an empty blueprint.
    BlueprintManager::getInstance().loadFile(file);
    const Blueprint bp = BlueprintManager::getInstance().getBlueprint("vostrel");
    ASSERT_GT(bp.getNumSolids(), 0) << file;
    const BlueprintInstance inst = sim->instantiateBlueprint(bp);
    EXPECT_EQ(inst.solids.size(), static_cast<size_t>(bp.getNumSolids()));
    runSixtySeconds(*sim);
}

}  // namespace
