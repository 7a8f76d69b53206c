// What the ODE backend answers to the engine-neutral questions of debug
// drawing and inspection, compared with ODE's own values: the contacts the
// step made, shape poses, bounds, masses, joint anchors and axes.

#include <algorithm>
#include <cmath>
#include <vector>

#include "pelk/joints/Joint.h"
#include "pelk/ode/ODEShapeData.h"
#include "pelk/ode/joints/ODEAngularJoint.h"
#include "pelk/world/PhysicsListener.h"
#include "support/ODETestSupport.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::at;
using pelktest::bodyOf;
using pelktest::makeQuietSimulator;

namespace {

// Checks that the ODE backend's inspection hooks agree with ODE's own answers: the contacts a step
// records against dCollide, world shape poses against geom positions, bounds against dGeomGetAABB,
// and the mass and hinge anchors and axes against ODE's queries. Each test builds its own quiet
// simulator and then reaches past the engine-neutral interface to the underlying ODE handles.
// geomOf and jointOf do this by casting to the ODE classes, so they assume the ODE backend, and
// jointOf assumes a hinge. Several tests also check what the hooks leave untouched when they
// return false.
dGeomID geomOf(Solid* s, size_t shape = 0) {
    return static_cast<ODESolid*>(s)->getShapes()[shape]->placedGeom();
}

// The box is centred on the solid with an identity offset.
Solid* addBoxSolid(Simulator& sim, bool isStatic, const Matrix44& pose, const Vec3& dims) {
    Solid* s = sim.createSolid(isStatic, pose);
    s->addBox(dims, Matrix44(), defaultMaterial);
    return s;
}

bool byPosition(const ContactEvent& a, const ContactEvent& b) {
    // Ground contacts share y ≈ 0, so ordering by x and then z is enough to pair the expected and
    // recorded lists after sorting.
    return a.point.x != b.point.x ? a.point.x < b.point.x : a.point.z < b.point.z;
}

// The contacts a step records are the very ones ODE's collider makes for the
// pair at the poses the step starts from, not those of a later test.
TEST(ODEContactRecordTest, TheStepRecordsTheContactsODEMade) {
    auto sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
    sim->setContactRecording(true);
    Solid* ground = sim->createSolid(true, Matrix44());
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, defaultMaterial);
    Matrix44 pose = at(0.2f, 0.49f, -0.3f);
    // A one-degree tilt about x on a unit box whose bottom sits at 0.49 makes ODE return four
    // corner contacts rather than a face-aligned special case.
    pose.rotate(1.0f, 1.0f, 0.0f, 0.0f);
    Solid* box = addBoxSolid(*sim, false, pose, Vec3(1.0f, 1.0f, 1.0f));

    dContactGeom made[8];
    // ODE is asked at the starting pose, before advance moves the box, so these are the contacts
    // the step itself should collide. At most 8 are asked for, with the stride set to
    // sizeof(dContactGeom).
    const int n = dCollide(geomOf(box), geomOf(ground), 8, made, sizeof(dContactGeom));
    ASSERT_EQ(n, 4);
    std::vector<ContactEvent> expected;
    for (int i = 0; i < n; ++i) {
        ContactEvent c;
        c.solid = box;
        c.otherSolid = ground;
        c.point = Point3(made[i].pos[0], made[i].pos[1], made[i].pos[2]);
        c.normal = Vec3(made[i].normal[0], made[i].normal[1], made[i].normal[2]);
        c.depth = static_cast<float>(made[i].depth);
        expected.push_back(c);
    }

    sim->advance(sim->getStepSize());
    std::vector<ContactEvent> recorded = sim->getContacts();
    ASSERT_EQ(recorded.size(), 4u);
    std::sort(expected.begin(), expected.end(), byPosition);
    std::sort(recorded.begin(), recorded.end(), byPosition);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorded[i].solid, box);
        EXPECT_EQ(recorded[i].otherSolid, ground);
        // The values are compared exactly, so the recorder must keep ODE's values through the same
        // float conversion used here.
        EXPECT_EQ(recorded[i].point.x, expected[i].point.x);
        EXPECT_EQ(recorded[i].point.y, expected[i].point.y);
        EXPECT_EQ(recorded[i].point.z, expected[i].point.z);
        EXPECT_EQ(recorded[i].normal.x, expected[i].normal.x);
        EXPECT_EQ(recorded[i].normal.y, expected[i].normal.y);
        EXPECT_EQ(recorded[i].normal.z, expected[i].normal.z);
        EXPECT_EQ(recorded[i].depth, expected[i].depth);
        EXPECT_GT(recorded[i].normal.y, 0.99f) << "upward, out of the ground";
    }
    // The step statistics count only the contacts that acted, and here that is all four.
    EXPECT_EQ(sim->getLastStepStatistics().contacts, 4u);
}

// A contact that a listener rejects on both sides never acts and is not
// recorded; ODE made no joint for it.
class RejectAll : public PhysicsListener {
public:
    // Every contact offered to this listener is rejected.
    bool onContact(const ContactEvent&) override { return false; }
};

TEST(ODEContactRecordTest, RejectedContactsAreNotRecorded) {
    auto sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
    sim->setContactRecording(true);
    RejectAll reject;
    Solid* lower = addBoxSolid(*sim, true, at(0.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
    // The upper box sits at 0.99, so it overlaps the lower one by 0.01 and the pair collides on
    // the first step.
    Solid* upper = addBoxSolid(*sim, false, at(0.0f, 0.99f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
    lower->setListener(&reject);
    upper->setListener(&reject);
    sim->advance(sim->getStepSize());
    EXPECT_TRUE(sim->getContacts().empty());
    EXPECT_EQ(sim->getLastStepStatistics().contacts, 0u);
    // With only the lower box still rejecting, the next step records four contacts. A rejection on
    // one side alone does not drop them.
    upper->setListener(nullptr);
    sim->advance(sim->getStepSize());
    EXPECT_EQ(sim->getContacts().size(), 4u);
}

TEST(ODEShapeTest, WorldShapesCarryTheGeomPoses) {
    auto sim = makeQuietSimulator();
    Matrix44 pose = at(1.0f, 2.0f, 3.0f);
    pose.rotate(30.0f, 0.0f, 1.0f, 0.0f);
    Solid* s = sim->createSolid(false, pose);
    Matrix44 offset = at(0.0f, 1.0f, 0.0f);
    offset.rotate(90.0f, 1.0f, 0.0f, 0.0f);
    s->addBox(Vec3(1.0f, 2.0f, 3.0f), Matrix44(), defaultMaterial);
    // The fourth Material value is read back as density 0.4. The offset raises the capsule one
    // unit and turns it 90 degrees about x.
    s->addCapsule(0.3f, 1.0f, offset, Material(0.1f, 0.2f, 0.3f, 0.4f));
    ASSERT_EQ(s->getNumShapes(), 2u);

    ShapeData box;
    ASSERT_TRUE(s->getWorldShape(0, box));
    EXPECT_EQ(box.type, BOX_SHAPE);
    EXPECT_FLOAT_EQ(box.dimensions.z, 3.0f);
    const dReal* where = dGeomGetPosition(geomOf(s, 0));
    // Elements 12–14 of the world offset hold the translation, and these must equal ODE's geom
    // position.
    EXPECT_FLOAT_EQ(box.offset[12], static_cast<float>(where[0]));
    EXPECT_FLOAT_EQ(box.offset[13], static_cast<float>(where[1]));
    EXPECT_FLOAT_EQ(box.offset[14], static_cast<float>(where[2]));

    // The capsule sits in a geom transform: world pose = solid pose * offset.
    ShapeData capsule;
    ASSERT_TRUE(s->getWorldShape(1, capsule));
    EXPECT_EQ(capsule.type, CAPSULE_SHAPE);
    EXPECT_FLOAT_EQ(capsule.material.density, 0.4f);
    // The expected pose is the solid pose times the offset, compared element by element.
    const Matrix44 expected = pose * offset;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(capsule.offset[i], expected[i], 1e-5f) << "element " << i;
    }

    ShapeData untouched;
    untouched.radius = 7.0f;
    // Index 2 is past the two shapes, so the call returns false and leaves the output as it was
    // (radius 7).
    EXPECT_FALSE(s->getWorldShape(2, untouched));
    EXPECT_EQ(untouched.radius, 7.0f);
}

TEST(ODEShapeTest, BoundsAreODEsAndPlanesHaveNone) {
    auto sim = makeQuietSimulator();
    Matrix44 pose = at(1.0f, 2.0f, 3.0f);
    pose.rotate(20.0f, 0.6f, 0.8f, 0.0f);
    Solid* s = sim->createSolid(false, pose);
    s->addBox(Vec3(1.0f, 2.0f, 3.0f), Matrix44(), defaultMaterial);
    s->addSphere(0.5f, at(3.0f, 0.0f, 0.0f), defaultMaterial);
    Point3 low;
    Point3 high;
    ASSERT_TRUE(s->getBounds(low, high));
    // dGeomGetAABB fills min x, max x, min y, max y, min z, max z. The solid's bounds must be the
    // union of the two geoms' boxes.
    dReal a[6];
    dReal b[6];
    dGeomGetAABB(geomOf(s, 0), a);
    dGeomGetAABB(geomOf(s, 1), b);
    EXPECT_FLOAT_EQ(low.x, static_cast<float>(std::min(a[0], b[0])));
    EXPECT_FLOAT_EQ(high.x, static_cast<float>(std::max(a[1], b[1])));
    EXPECT_FLOAT_EQ(low.y, static_cast<float>(std::min(a[2], b[2])));
    EXPECT_FLOAT_EQ(high.y, static_cast<float>(std::max(a[3], b[3])));
    EXPECT_FLOAT_EQ(low.z, static_cast<float>(std::min(a[4], b[4])));
    EXPECT_FLOAT_EQ(high.z, static_cast<float>(std::max(a[5], b[5])));

    Solid* ground = sim->createSolid(true, Matrix44());
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, defaultMaterial);
    Point3 unset(9.0f, 9.0f, 9.0f);
    // A plane has no finite bounds, so the call returns false and leaves the outputs untouched, as
    // does a solid with no shapes.
    EXPECT_FALSE(ground->getBounds(unset, unset));
    EXPECT_EQ(unset.x, 9.0f);
    Solid* empty = sim->createSolid(false, Matrix44());
    EXPECT_FALSE(empty->getBounds(unset, unset));
}

TEST(ODEShapeTest, MassIsTheBodysAndZeroWhenStatic) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim, 0.0f, 0.0f, 0.0f, 0.5f, 2.0f);
    // The reported mass must equal the mass ODE holds for the ball's body.
    EXPECT_FLOAT_EQ(s->getMass(), static_cast<float>(pelktest::massOf(s)));
    s->setStatic(true);
    // A static solid reports a mass of 0.
    EXPECT_EQ(s->getMass(), 0.0f);
}

dJointID jointOf(Joint* j) {
    return static_cast<ODEHingeJoint*>(j)->getJointID();
}

// Anchors and axes move with the solids, as ODE reports them.
TEST(ODEJointHookTest, AnchorsAndAxesFollowTheSolids) {
    auto sim = makeQuietSimulator();
    Solid* post = addBoxSolid(*sim, false, at(0.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Solid* arm = addBoxSolid(*sim, false, at(1.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    // The axis is given as (0, 0, 2) and is read back normalised, so z is 1.
    Joint* hinge = sim->createHingeJoint(post, arm, Point3(0.5f, 0.0f, 0.0f), Vec3(0, 0, 2));
    EXPECT_EQ(hinge->getType(), HINGE_JOINT);
    EXPECT_EQ(hinge->getNumAxes(), 1);
    EXPECT_NEAR(hinge->getWorldAxis(0).z, 1.0f, 1e-6f);
    // The pair spinning about y together tips the hinge axis with it.
    post->setWorldAngularVelocity(Vec3(0.0f, 90.0f, 0.0f));
    arm->setWorldAngularVelocity(Vec3(0.0f, 90.0f, 0.0f));
    sim->advance(0.1f);
    dVector3 odeAxis;
    dJointGetHingeAxis(jointOf(hinge), odeAxis);
    const Vec3 axis = hinge->getWorldAxis(0);
    EXPECT_FLOAT_EQ(axis.x, static_cast<float>(odeAxis[0]));
    EXPECT_FLOAT_EQ(axis.y, static_cast<float>(odeAxis[1]));
    EXPECT_FLOAT_EQ(axis.z, static_cast<float>(odeAxis[2]));
    EXPECT_GT(axis.x * axis.x, 0.01f) << "the axis turned";
    dVector3 odeAnchor;
    dJointGetHingeAnchor(jointOf(hinge), odeAnchor);
    EXPECT_FLOAT_EQ(hinge->getAnchor().x, static_cast<float>(odeAnchor[0]));
    EXPECT_FLOAT_EQ(hinge->getAnchor().z, static_cast<float>(odeAnchor[2]));
    EXPECT_FLOAT_EQ(hinge->getWorldAxis(1).x, 1.0f) << "a hinge has no axis 1";
    EXPECT_EQ(hinge->getWorldAxis(3).x, 0.0f);
}

// With solid 1 static, ODE holds the joint from solid 2's side with the axis
// reversed; the layer still gives the axis the way it was made.
TEST(ODEJointHookTest, AxesOfAJointHeldFromTheOtherSideKeepTheirWay) {
    auto sim = makeQuietSimulator();
    Solid* post = addBoxSolid(*sim, true, at(0.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Solid* arm = addBoxSolid(*sim, false, at(1.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Joint* hinge = sim->createHingeJoint(post, arm, Point3(0.5f, 0.0f, 0.0f), Vec3(0, 0, 1));
    dVector3 odeAxis;
    dJointGetHingeAxis(jointOf(hinge), odeAxis);
    // With the post static, ODE's axis reads -1 in z, while getWorldAxis still gives the +z the
    // hinge was made with.
    EXPECT_FLOAT_EQ(static_cast<float>(odeAxis[2]), -1.0f);
    EXPECT_FLOAT_EQ(hinge->getWorldAxis(0).z, 1.0f);
    EXPECT_NEAR(distance(hinge->getAnchor(), Point3(0.5f, 0.0f, 0.0f)), 0.0f, 1e-6f);
}

TEST(ODEJointHookTest, EachKindGivesItsAxesAndAnchor) {
    auto sim = makeQuietSimulator();
    Solid* a = addBoxSolid(*sim, false, at(0.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Solid* b = addBoxSolid(*sim, false, at(2.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    const Point3 anchor(1.0f, 0.5f, 0.0f);
    const Vec3 x(1, 0, 0);
    const Vec3 y(0, 1, 0);
    const Vec3 z(0, 0, 1);
    struct Expected {
        Joint* joint;
        JointType type;
        int axes;
        Point3 anchor;
    };
    // The slider and fixed joints are made without an anchor and report (1, 0, 0), midway between
    // the solids at x = 0 and x = 2.
    const Point3 midway(1.0f, 0.0f, 0.0f);
    const std::vector<Expected> kinds = {
        {sim->createHingeJoint(a, b, anchor, z), HINGE_JOINT, 1, anchor},
        {sim->createUniversalJoint(a, b, anchor, z, y), UNIVERSAL_JOINT, 2, anchor},
        {sim->createBallJoint(a, b, anchor, x, y, z), BALL_JOINT, 3, anchor},
        {sim->createSliderJoint(a, b, x), SLIDER_JOINT, 1, midway},
        {sim->createHinge2Joint(a, b, anchor, y, z), HINGE2_JOINT, 2, anchor},
        {sim->createFixedJoint(a, b), FIXED_JOINT, 0, midway},
    };
    for (const Expected& k : kinds) {
        ASSERT_NE(k.joint, nullptr);
        EXPECT_EQ(k.joint->getType(), k.type);
        EXPECT_EQ(k.joint->getNumAxes(), k.axes);
        EXPECT_NEAR(distance(k.joint->getAnchor(), k.anchor), 0.0f, 1e-5f) << k.type;
        // The solids have not moved, so each world axis must equal the axis the joint was created
        // with.
        for (int axis = 0; axis < k.axes; ++axis) {
            const Vec3 got = k.joint->getWorldAxis(axis);
            const Vec3 want = k.joint->getAxis(axis);
            EXPECT_NEAR(got.x, want.x, 1e-5f) << k.type << " axis " << axis;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << k.type << " axis " << axis;
            EXPECT_NEAR(got.z, want.z, 1e-5f) << k.type << " axis " << axis;
        }
    }
}

TEST(ODEJointHookTest, AJointWithoutBodiesFallsBackToItsRecord) {
    auto sim = makeQuietSimulator();
    Solid* a = addBoxSolid(*sim, false, at(0.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Solid* b = addBoxSolid(*sim, false, at(2.0f, 0.0f, 0.0f), Vec3(0.2f, 0.2f, 0.2f));
    Joint* hinge = sim->createHingeJoint(a, b, Point3(1.0f, 3.0f, 0.0f), Vec3(0, 1, 0));
    // Making a solid static destroys its body, and ODE lets go of the joint.
    a->setStatic(true);
    // After a loses its body, the anchor read back is (1, 0, 0), between the two solids, and the
    // axis stays along +y.
    EXPECT_NEAR(distance(hinge->getAnchor(), Point3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hinge->getWorldAxis(0).y, 1.0f);
}

}  // namespace
