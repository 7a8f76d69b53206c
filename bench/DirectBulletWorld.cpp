/*
 * Rebuilds the layer's Bullet backend by hand. The constructor wires a collision configuration,
 * dispatcher, broadphase, the custom Solver and the custom World together and sets their tuning.
 * Each step, World runs its collision pass and then applyRules, which stamps every manifold point
 * with surface values and push bits. Solver::convertContacts reads those bits and swaps the heavy
 * body for the shared massless fixed_ body, so that only the other body is pushed. step advances
 * one fixed step, then clamps velocities and copies each pose into the float matrix that getPose
 * returns.
 */
#include "DirectBulletWorld.h"

#include <algorithm>
#include <cmath>

#include "pelk/math/Matrix44.h"
#include "pelk/world/Material.h"

namespace {

constexpr float kMaxLinearSpeed = 10000.0f;
constexpr float kMaxAngularSpeed = 1000.0f;  // degrees per second
constexpr float kRadToDeg = 57.295776f;
constexpr float kDegToRad = 0.017453292f;
constexpr double kMassRatioLimit = 1000.0;
constexpr float kFrictionPerUnit = 170.0f;
constexpr float kUnlimitedFriction = 1e6f;
// The layer's default sleep tendency 0.5: thresholds 0.1, a rest of 30 steps
// and at least 0.2 seconds, computed in the same floats as the layer does.
constexpr float kSleepThreshold = 0.5f * 0.2f;
const float kRestTime = std::max(
    static_cast<float>(static_cast<int>(60.0f - 0.5f * 59.0f)) * kStepSize, 0.4f - 0.5f * 0.4f);

// Private contact-point flags, bits 20 to 22, set by applyRules and read by
// Solver::convertContacts; markPoint clears all three before setting one, so a point carries at
// most one, and none means both bodies are pushed.
constexpr int kPushFirstOnly = 1 << 20;
constexpr int kPushSecondOnly = 1 << 21;
constexpr int kPushNone = 1 << 22;
constexpr int kPushBits = kPushFirstOnly | kPushSecondOnly | kPushNone;

// A static or kinematic object never counts as awake, whatever its activation state.
bool isAwake(const btCollisionObject* o) {
    return !o->isStaticOrKinematicObject() && o->isActive();
}

// Zero for a non-rigid object or for a body with inverse mass 0.
double massOf(const btCollisionObject* o) {
    const btRigidBody* body = btRigidBody::upcast(o);
    return body != nullptr && body->getInvMass() > 0 ? 1.0 / body->getInvMass() : 0.0;
}

// The normal component of the relative velocity of a against b at the point, negated; markPoint
// compares it with the bounce threshold.
float approachSpeed(const btCollisionObject* a, const btCollisionObject* b, const btVector3& p,
                    const btVector3& n) {
    btVector3 v(0, 0, 0);
    if (const btRigidBody* body = btRigidBody::upcast(a)) {
        v += body->getVelocityInLocalPoint(p - body->getCenterOfMassPosition());
    }
    if (const btRigidBody* body = btRigidBody::upcast(b)) {
        v -= body->getVelocityInLocalPoint(p - body->getCenterOfMassPosition());
    }
    return -v.dot(n);
}

// Every shape of the scene has the layer's default material.
void markPoint(btManifoldPoint& p, int push, float approach) {
    // The sums of m with itself follow the two-material formulas, so each mean equals the
    // material's own value, e.g. solidness 0.8 gives ERP 0.8 * 0.7 + 0.2 = 0.76.
    const pelk::Material& m = pelk::defaultMaterial;
    p.m_contactERP = ((m.solidness + m.solidness) * 0.5f) * 0.7f + 0.2f;
    p.m_contactCFM = 1e-8f;
    // Friction 1 on both sides means unlimited; otherwise the product is scaled by 170, e.g. 0.6
    // gives 0.36 * 170 = 61.2.
    p.m_combinedFriction = (m.friction == 1.0f && m.friction == 1.0f)
                               ? kUnlimitedFriction
                               : m.friction * m.friction * kFrictionPerUnit;
    const float bounce = (m.bounciness + m.bounciness) * 0.5f;
    // Restitution applies only above an approach speed of 10 - 10 * bounce, e.g. bounciness 0.2
    // needs more than 8; slower contacts get 0.
    p.m_combinedRestitution = approach > 10.0f - 10.0f * bounce ? bounce : 0.0f;
    p.m_combinedRollingFriction = 0.0f;
    p.m_combinedSpinningFriction = 0.0f;
    // The old push bits are cleared, so a point kept from an earlier step carries only this step's
    // rule; the ERP and CFM flags make the solver use the per-point values set above.
    p.m_contactPointFlags = (p.m_contactPointFlags & ~kPushBits) | push |
                            BT_CONTACT_FLAG_HAS_CONTACT_ERP | BT_CONTACT_FLAG_HAS_CONTACT_CFM;
}

// The mass rule; no listener in this scene accepts or rejects anything.
int pushOf(const btCollisionObject* a, const btCollisionObject* b) {
    const bool dynamicA = !a->isStaticOrKinematicObject();
    const bool dynamicB = !b->isStaticOrKinematicObject();
    if (dynamicA && dynamicB) {
        const double ratio = massOf(a) / massOf(b);
        if (ratio > kMassRatioLimit) {
            return kPushSecondOnly;
        }
        if (ratio < 1.0 / kMassRatioLimit) {
            return kPushFirstOnly;
        }
    }
    return 0;
}

// Visits every manifold after the collision pass. Manifolds with no points, or with neither body
// awake, keep their old marks. When even the deepest point has a positive distance, the bodies are
// apart and the whole manifold gets kPushNone so the solver skips it; otherwise one mass-rule
// result is shared by all of its points.
void applyRules(btDispatcher& dispatcher) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        const int points = m.getNumContacts();
        if (points == 0 || (!isAwake(m.getBody0()) && !isAwake(m.getBody1()))) {
            continue;
        }
        // The smallest distance is the deepest point; a negative value means penetration.
        btScalar deepest = m.getContactPoint(0).getDistance();
        for (int j = 1; j < points; ++j) {
            deepest = std::min(deepest, m.getContactPoint(j).getDistance());
        }
        const int push = deepest > 0 ? kPushNone : pushOf(m.getBody0(), m.getBody1());
        for (int j = 0; j < points; ++j) {
            btManifoldPoint& p = m.getContactPoint(j);
            markPoint(p, push,
                      approachSpeed(m.getBody0(), m.getBody1(), p.getPositionWorldOnB(),
                                    p.m_normalWorldOnB));
        }
    }
}

}  // namespace

// Builds solver constraints from the manifolds the world hands over. Only point 0's flags are
// read, since applyRules gives every point of a manifold the same push bits. A kPushNone manifold
// is skipped. A one-sided flag replaces the heavy body with the massless fixed_ body while the
// constraint is built, so the impulse moves only the other body.
class DirectBulletWorld::Solver : public btSequentialImpulseConstraintSolver {
public:
    explicit Solver(const btCollisionObject& fixed) : fixed_(fixed) {}

protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override {
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = manifolds[i];
            if (m->getNumContacts() == 0) {
                continue;
            }
            const int flags = m->getContactPoint(0).m_contactPointFlags;
            const btCollisionObject* b0 = m->getBody0();
            const btCollisionObject* b1 = m->getBody1();
            if ((flags & kPushNone) != 0) {
                continue;
            }
            if ((flags & kPushFirstOnly) != 0) {
                m->setBodies(b0, &fixed_);
            } else if ((flags & kPushSecondOnly) != 0) {
                m->setBodies(&fixed_, b1);
            }
            convertContact(m, info);
            // The real bodies go back at once, so the collision pass and the world see the
            // manifold unchanged.
            m->setBodies(b0, b1);
        }
    }

private:
    // Owned by DirectBulletWorld; fixed_ is declared before solver_ there, so it is destroyed
    // after the solver.
    const btCollisionObject& fixed_;
};

class DirectBulletWorld::World : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Steps exactly dt with no substeps or interpolation: kinematic state, gravity, one simulation
    // step, cleared forces, then release of the step's predictive manifolds.
    void stepOnce(btScalar dt) {
        saveKinematicState(dt);
        applyGravity();
        internalSingleStepSimulation(dt);
        clearForces();
        // Releasing them here leaves no predictive manifold over to the next collision pass.
        for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
            getDispatcher()->releaseManifold(m_predictiveManifolds[i]);
        }
        m_predictiveManifolds.clear();
    }

    // applyRules runs between the collision pass and the solver, so every manifold the solver sees
    // already carries this step's surface values and push bits.
    void performDiscreteCollisionDetection() override {
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        applyRules(*getDispatcher());
    }

protected:
    // Applies the sleep rule to each non-static body. A sleeping body has its velocities zeroed
    // and is skipped. Otherwise updateDeactivation advances its rest timer. A body that asks for
    // deactivation, or that has rested at least kRestTime, is moved from ACTIVE_TAG to
    // WANTS_DEACTIVATION, and any other activation state is kept. Every remaining body is set back
    // to ACTIVE_TAG. The 1e-6 margin absorbs float rounding in the summed step times.
    void updateActivationState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const int state = body->getActivationState();
            if (state == ISLAND_SLEEPING) {
                body->setLinearVelocity(btVector3(0, 0, 0));
                body->setAngularVelocity(btVector3(0, 0, 0));
                continue;
            }
            body->updateDeactivation(timeStep);
            const bool wants = body->getActivationState() == WANTS_DEACTIVATION ||
                               body->getDeactivationTime() >= kRestTime - 1e-6f;
            if (wants) {
                if (body->getActivationState() == ACTIVE_TAG) {
                    body->setActivationState(WANTS_DEACTIVATION);
                }
            } else {
                body->setActivationState(ACTIVE_TAG);
            }
        }
    }
};

DirectBulletWorld::DirectBulletWorld() {
    btRigidBody::btRigidBodyConstructionInfo fixedInfo(0, nullptr, nullptr);
    // Zero mass and no shape: the immovable partner that Solver puts in place of a heavy body.
    fixed_ = std::make_unique<btRigidBody>(fixedInfo);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    // Lets a plane against a convex shape yield several contact points in one pass.
    configuration_->setPlaneConvexMultipointIterations();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<Solver>(*fixed_);
    world_ = std::make_unique<World>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                     configuration_.get());
    // Only bodies that move get their bounds refreshed each step.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, kGravityY, 0));
    btContactSolverInfo& info = world_->getSolverInfo();
    info.m_numIterations = 20;
    info.m_linearSlop = 0.001f;
    // Zero leaves the decision on restitution to the per-point values that markPoint sets.
    info.m_restitutionVelocityThreshold = 0.0f;
}

// Bodies leave the world before their unique_ptrs free them; the members then go in reverse
// declaration order, bodies_ first, then world_, and fixed_ last.
DirectBulletWorld::~DirectBulletWorld() {
    for (Body& b : bodies_) {
        world_->removeRigidBody(b.body.get());
    }
    // plane_ and ground_ exist only after addGroundPlane, which creates both.
    if (plane_) {
        world_->removeCollisionObject(plane_.get());
        world_->removeRigidBody(ground_.get());
    }
}

void DirectBulletWorld::addGroundPlane() {
    // Like the layer's static solid: an empty body, and the plane as a static
    // object of its own.
    static btEmptyShape empty;
    // One empty shape is shared by every world in the process and is never modified.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &empty);
    ground_ = std::make_unique<btRigidBody>(info);
    // Threshold 0 keeps only touching points in manifolds that involve this body.
    ground_->setContactProcessingThreshold(0);
    world_->addRigidBody(ground_.get());
    planeShape_ = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    plane_ = std::make_unique<btCollisionObject>();
    plane_->setCollisionShape(planeShape_.get());
    plane_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    plane_->setContactProcessingThreshold(0);
    // Placed in the static group and set to collide with every group except other static objects.
    world_->addCollisionObject(plane_.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void DirectBulletWorld::addBox(const BoxPose& pose) {
    pelk::Matrix44 m;
    m.translate(pose.x, pose.y, pose.z);
    if (pose.angle != 0.0f) {
        m.rotate(pose.angle, pose.ax, pose.ay, pose.az);
    }
    Body b;
    b.shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f) * kBoxSide);
    // A new body weighs 1 with a unit inertia, and the box adds its own.
    const double boxMass = pelk::defaultMaterial.density * kBoxSide * kBoxSide * kBoxSide;
    // Box mass is density * side cubed, and a solid cube's moment is mass * side squared / 6
    // (written as /12 * 2). For density 0.5 and side 1: total mass 1.5, moment 1 + 0.5 / 12 * 2 =
    // 1.0833.
    const double moment = 1.0 + boxMass / 12.0 * 2.0 * kBoxSide * kBoxSide;
    btRigidBody::btRigidBodyConstructionInfo info(
        static_cast<btScalar>(1.0 + boxMass), nullptr, b.shape.get(),
        btVector3(static_cast<btScalar>(moment), static_cast<btScalar>(moment),
                  static_cast<btScalar>(moment)));
    b.body = std::make_unique<btRigidBody>(info);
    // Disabling world gravity keeps addRigidBody from overwriting the body's own gravity set
    // below.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setContactProcessingThreshold(0);
    // m is column-major with the translation in m[12..14], so basis row i takes m[i], m[i+4],
    // m[i+8].
    const btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    btQuaternion q;
    basis.getRotation(q);
    // Normalising removes rounding drift left over from the float matrix.
    q.normalize();
    b.body->setCenterOfMassTransform(btTransform(q, btVector3(m[12], m[13], m[14])));
    b.body->setSleepingThresholds(kSleepThreshold, kSleepThreshold);
    // The layer's damping 0.15 per second as Bullet's factor.
    b.body->setDamping(1.0f - std::exp(-0.15f), 1.0f - std::exp(-0.15f));
    b.body->setGravity(btVector3(0, kGravityY, 0));
    // The layer puts a solid into the world before its shapes and swaps its
    // body's shape outside the world: the same calls keep both worlds' pair
    // order, and so their motion, alike.
    static btEmptyShape empty;
    b.body->setCollisionShape(&empty);
    world_->addRigidBody(b.body.get());
    world_->removeRigidBody(b.body.get());
    b.body->setCollisionShape(b.shape.get());
    world_->addRigidBody(b.body.get());
    // Body holds unique_ptrs, so the addresses of the shape and the body stay put when bodies_
    // reallocates.
    bodies_.push_back(std::move(b));
}

void DirectBulletWorld::step() {
    // Limits and read-back then run for every body, asleep or not.
    world_->stepOnce(kStepSize);
    for (Body& b : bodies_) {
        limitAndReadBack(b);
    }
}

// Each component is clamped to plus or minus 10000 linear and 1000 degrees per second angular, and
// a velocity is written back only when a clamp changed it. The angular check works in degrees, so
// 20 rad/s, about 1146 deg/s, becomes 1000 deg/s, about 17.45 rad/s.
void DirectBulletWorld::limitAndReadBack(Body& b) {
    btRigidBody& body = *b.body;
    btVector3 v = body.getLinearVelocity();
    btVector3 limited = v;
    limited.setMax(btVector3(-kMaxLinearSpeed, -kMaxLinearSpeed, -kMaxLinearSpeed));
    limited.setMin(btVector3(kMaxLinearSpeed, kMaxLinearSpeed, kMaxLinearSpeed));
    if (limited != v) {
        body.setLinearVelocity(limited);
    }
    btVector3 w = body.getAngularVelocity() * kRadToDeg;
    limited = w;
    limited.setMax(btVector3(-kMaxAngularSpeed, -kMaxAngularSpeed, -kMaxAngularSpeed));
    limited.setMin(btVector3(kMaxAngularSpeed, kMaxAngularSpeed, kMaxAngularSpeed));
    if (limited != w) {
        body.setAngularVelocity(limited * kDegToRad);
    }
    const btTransform& t = body.getWorldTransform();
    const btMatrix3x3& r = t.getBasis();
    // Bullet's basis is indexed r[row][col]; the pose stores it column-major at 4 * col + row,
    // with the origin in 12 to 14.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            b.pose[4 * col + row] = r[row][col];
        }
    }
    b.pose[3] = b.pose[7] = b.pose[11] = 0.0f;
    b.pose[12] = t.getOrigin().x();
    b.pose[13] = t.getOrigin().y();
    b.pose[14] = t.getOrigin().z();
    b.pose[15] = 1.0f;
}

int DirectBulletWorld::countAsleep() const {
    int asleep = 0;
    for (const Body& b : bodies_) {
        // A body counts as asleep when Bullet reports it inactive.
        asleep += b.body->isActive() ? 0 : 1;
    }
    return asleep;
}
