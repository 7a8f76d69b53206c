/*
 * Drives the same pile straight through ODE. The constructor sets the world parameters and sleep
 * rule; addBox creates a body, a box geom and a Shape record with the material, reached through
 * the geom's data. step damps each body by hand, runs dSpaceCollide, whose nearCallback forwards
 * to collide to build contact joints under the mass rule, then quick-steps, empties the contact
 * group and reads back the bodies that may have moved. The destructor tears everything down and
 * closes ODE.
 */
#include "DirectOdeWorld.h"

#include "pelk/math/Matrix44.h"

namespace {

constexpr int kMaxContacts = 32;
constexpr float kMaxLinearSpeed = 10000.0f;
constexpr float kMaxAngularSpeed = 1000.0f;  // degrees per second
constexpr float kRadToDeg = 57.295776f;
constexpr float kDegToRad = 0.017453292f;
constexpr dReal kMassRatioLimit = 1000;

// The body's total mass, used only by the mass rule.
dReal massOf(dBodyID body) {
    dMass m;
    dMassSetZero(&m);
    dBodyGetMass(body, &m);
    return m.mass;
}

// Contacts are soft, with ERP from the mean solidness, e.g. 0.8 gives 0.76, and a tiny CFM. Bounce
// applies above 10 - 10 * mean bounciness. Friction is infinite only when both sides are 1;
// otherwise it is the product times 1000, e.g. 0.6 and 0.5 give 300.
dSurfaceParameters surfaceOf(const pelk::Material& m1, const pelk::Material& m2) {
    dSurfaceParameters s{};
    s.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
    s.soft_erp = ((m1.solidness + m2.solidness) * 0.5f) * 0.7f + 0.2f;
    s.soft_cfm = 1e-8f;
    s.mu = (m1.friction == 1.0f && m2.friction == 1.0f) ? dInfinity
                                                        : m1.friction * m2.friction * 1000.0f;
    const float bounce = (m1.bounciness + m2.bounciness) * 0.5f;
    s.bounce = bounce;
    s.bounce_vel = 10.0f - 10.0f * bounce;
    return s;
}

// Limits the components of a velocity from above; true when one changed.
bool limitUpper(float v[3], float limit) {
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        if (v[i] > limit) {
            v[i] = limit;
            changed = true;
        } else if (v[i] < -limit) {
            v[i] = -limit;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

DirectOdeWorld::DirectOdeWorld(pelk::ODESpaceKind spaceKind) {
    // Paired with dCloseODE at the end of the destructor.
    dInitODE2(0);
    // The same random sequence as a pelk scene built at the same moment.
    dRandSetSeed(0);
    world_ = dWorldCreate();
    dWorldSetGravity(world_, 0, kGravityY, 0);
    // The root space comes from the layer's own factory, so both use the same space kind.
    space_ = pelk::createRootSpace(spaceKind);
    contacts_ = dJointGroupCreate(0);
    dWorldSetContactMaxCorrectingVel(world_, 40.0f);
    dWorldSetContactSurfaceLayer(world_, 0.001f);
    dWorldSetQuickStepNumIterations(world_, 20);
    // The layer's default sleep tendency 0.5.
    dWorldSetAutoDisableFlag(world_, 1);
    dWorldSetAutoDisableLinearThreshold(world_, 0.5f * 0.2f);
    dWorldSetAutoDisableAngularThreshold(world_, 0.5f * 0.2f);
    // int(60 - 29.5) = 30 steps, and 0.4 - 0.2 = 0.2 seconds on the next line.
    dWorldSetAutoDisableSteps(world_, static_cast<int>(60.0f - 0.5f * 59.0f));
    dWorldSetAutoDisableTime(world_, 0.4f - 0.5f * 0.4f);
}

DirectOdeWorld::~DirectOdeWorld() {
    // Geoms and bodies are destroyed before the space and world, and the Shape records their data
    // pointed to are freed after them.
    for (Body& b : bodies_) {
        dGeomDestroy(b.geom);
        dBodyDestroy(b.body);
    }
    if (plane_ != nullptr) {
        dGeomDestroy(plane_);
    }
    for (Shape* s : shapes_) {
        delete s;
    }
    dSpaceDestroy(space_);
    dWorldDestroy(world_);
    dJointGroupDestroy(contacts_);
    dCloseODE();
}

void DirectOdeWorld::addGroundPlane() {
    planeShape_.material = pelk::defaultMaterial;
    // The plane has no body, so collide treats it as static; its data points at planeShape_ for
    // the surface.
    plane_ = dCreatePlane(space_, 0, 1, 0, 0);
    dGeomSetData(plane_, &planeShape_);
}

void DirectOdeWorld::addBox(const BoxPose& pose) {
    pelk::Matrix44 m;
    m.translate(pose.x, pose.y, pose.z);
    if (pose.angle != 0.0f) {
        m.rotate(pose.angle, pose.ax, pose.ay, pose.az);
    }
    Body b;
    b.body = dBodyCreate(world_);
    dMatrix3 r;
    // ODE's dMatrix3 is row-major with a fourth padding column, so r[4 * row + col] takes the
    // column-major m[4 * col + row], and the padding is set to 0.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r[4 * row + col] = m[4 * col + row];
        }
        r[4 * row + 3] = 0;
    }
    dBodySetRotation(b.body, r);
    dBodySetPosition(b.body, m[12], m[13], m[14]);

    auto* shape = new Shape;
    shape->material = pelk::defaultMaterial;
    shapes_.push_back(shape);
    b.geom = dCreateBox(nullptr, kBoxSide, kBoxSide, kBoxSide);
    dSpaceAdd(space_, b.geom);
    // A new body weighs 1 before its shapes add theirs, as in the layer.
    dMass boxMass;
    dMassSetZero(&boxMass);
    // For density 0.5 and side 1 the box adds 0.5 to the body's weight of 1, giving 1.5.
    dMassSetBox(&boxMass, shape->material.density, kBoxSide, kBoxSide, kBoxSide);
    dMass total;
    dMassSetZero(&total);
    dBodyGetMass(b.body, &total);
    dMassAdd(&total, &boxMass);
    // ODE expects the mass centre at the body origin; the centred box keeps it there up to
    // rounding, and zeroing it removes that rounding.
    total.c[0] = total.c[1] = total.c[2] = 0;
    dBodySetMass(b.body, &total);
    dGeomSetBody(b.geom, b.body);
    dGeomSetData(b.geom, shape);
    // Body holds only ids and plain fields, so copying it into the vector is enough.
    bodies_.push_back(b);
}

void DirectOdeWorld::step() {
    // Damping forces go in before collision and the step, because quick step consumes the
    // accumulated forces.
    for (Body& b : bodies_) {
        damp(b);
    }
    dSpaceCollide(space_, this, &DirectOdeWorld::nearCallback);
    dWorldQuickStep(world_, kStepSize);
    // Emptying the group after each step keeps one step's contact joints out of the next.
    dJointGroupEmpty(contacts_);
    for (Body& b : bodies_) {
        // A body asleep before and after the step has not moved.
        if (!b.asleepBeforeStep || dBodyIsEnabled(b.body) != 0) {
            limitAndReadBack(b);
        }
    }
}

// Records whether the body slept before the step, which step uses to skip read-back. A sleeping
// body has its velocities, force and torque cleared. An awake one gets the force -c * m * v, e.g.
// mass 1.5, c = 0.15 and v = (2, 0, 0) give (-0.45, 0, 0), and the torque -c * I * w.
void DirectOdeWorld::damp(Body& b) {
    dBodyID body = b.body;
    b.asleepBeforeStep = dBodyIsEnabled(body) == 0;
    if (b.asleepBeforeStep) {
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
        return;
    }
    dMass mass;
    dMassSetZero(&mass);
    dBodyGetMass(body, &mass);
    const dReal linear = b.linearDamping * mass.mass;
    const dReal* v = dBodyGetLinearVel(body);
    dBodyAddForce(body, -linear * v[0], -linear * v[1], -linear * v[2]);
    const dReal angular = b.angularDamping;
    const dReal* w = dBodyGetAngularVel(body);
    dVector3 wb;
    // The inertia in dMass is in body axes, so w is turned into body axes first and the torque is
    // added with dBodyAddRelTorque.
    dBodyVectorFromWorld(body, w[0], w[1], w[2], wb);
    dReal torque[3];
    for (int r = 0; r < 3; ++r) {
        torque[r] = -angular * (mass.I[4 * r + 0] * wb[0] + mass.I[4 * r + 1] * wb[1] +
                                mass.I[4 * r + 2] * wb[2]);
    }
    dBodyAddRelTorque(body, torque[0], torque[1], torque[2]);
}

void DirectOdeWorld::nearCallback(void* data, dGeomID o1, dGeomID o2) {
    // data is the DirectOdeWorld passed to dSpaceCollide.
    static_cast<DirectOdeWorld*>(data)->collide(o1, o2);
}

// Pairs are skipped when there is no body on either side, when both geoms share a body, when two
// bodies are both asleep, when they are already joined by a joint other than a contact, or when a
// static geom meets a sleeping body.
void DirectOdeWorld::collide(dGeomID o1, dGeomID o2) {
    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    if (b1 == nullptr && b2 == nullptr) {
        return;
    }
    if (b1 == b2) {
        return;
    }
    if (b1 != nullptr && b2 != nullptr) {
        if (dBodyIsEnabled(b1) == 0 && dBodyIsEnabled(b2) == 0) {
            return;
        }
        if (dAreConnectedExcluding(b1, b2, dJointTypeContact) != 0) {
            return;
        }
    } else if (dBodyIsEnabled(b1 != nullptr ? b1 : b2) == 0) {
        return;
    }
    auto* s1 = static_cast<Shape*>(dGeomGetData(o1));
    auto* s2 = static_cast<Shape*>(dGeomGetData(o2));
    // dCollide returns at most 32 points for a pair.
    dContactGeom geoms[kMaxContacts];
    const int n = dCollide(o1, o2, kMaxContacts, geoms, sizeof(dContactGeom));
    if (n <= 0) {
        return;
    }
    // The mass rule: a body a thousand times heavier is not pushed.
    dBodyID attach1 = b1;
    dBodyID attach2 = b2;
    if (b1 != nullptr && b2 != nullptr) {
        const dReal ratio = massOf(b1) / massOf(b2);
        if (ratio > kMassRatioLimit) {
            attach1 = nullptr;
        } else if (ratio < 1 / kMassRatioLimit) {
            attach2 = nullptr;
        }
    }
    dContact contact{};
    // The same surface serves every point of the pair; only the contact geometry changes per
    // point.
    contact.surface = surfaceOf(s1->material, s2->material);
    for (int i = 0; i < n; ++i) {
        contact.geom = geoms[i];
        dJointID joint = dJointCreateContact(world_, contacts_, &contact);
        // A static geom or the mass rule leaves one side unattached; the other side is the only
        // body the contact moves.
        if (attach1 == nullptr || attach2 == nullptr) {
            // Waking only a sleeping body: enabling an awake one would
            // restart its count of idle steps, and it would never sleep.
            dBodyID pushed = attach1 != nullptr ? attach1 : attach2;
            if (dBodyIsEnabled(pushed) == 0) {
                dBodyEnable(pushed);
            }
        }
        dJointAttach(joint, attach1, attach2);
    }
}

// Velocities are checked as floats, angular ones in degrees, so 20 rad/s, about 1146 deg/s, is cut
// to 1000 deg/s and written back as about 17.45 rad/s; an unchanged velocity is not written.
void DirectOdeWorld::limitAndReadBack(Body& b) {
    const dReal* v = dBodyGetLinearVel(b.body);
    float lv[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    if (limitUpper(lv, kMaxLinearSpeed)) {
        dBodySetLinearVel(b.body, lv[0], lv[1], lv[2]);
    }
    const dReal* w = dBodyGetAngularVel(b.body);
    float av[3] = {static_cast<float>(w[0]) * kRadToDeg, static_cast<float>(w[1]) * kRadToDeg,
                   static_cast<float>(w[2]) * kRadToDeg};
    if (limitUpper(av, kMaxAngularSpeed)) {
        dBodySetAngularVel(b.body, av[0] * kDegToRad, av[1] * kDegToRad, av[2] * kDegToRad);
    }
    const dReal* r = dBodyGetRotation(b.body);
    const dReal* p = dBodyGetPosition(b.body);
    // ODE's rotation is row-major with stride 4; the pose stores it column-major.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            b.pose[4 * col + row] = static_cast<float>(r[4 * row + col]);
        }
    }
    b.pose[3] = b.pose[7] = b.pose[11] = 0.0f;
    b.pose[12] = static_cast<float>(p[0]);
    b.pose[13] = static_cast<float>(p[1]);
    b.pose[14] = static_cast<float>(p[2]);
    b.pose[15] = 1.0f;
}

int DirectOdeWorld::countAsleep() const {
    int asleep = 0;
    for (const Body& b : bodies_) {
        // A disabled body counts as asleep.
        asleep += dBodyIsEnabled(b.body) == 0 ? 1 : 0;
    }
    return asleep;
}
