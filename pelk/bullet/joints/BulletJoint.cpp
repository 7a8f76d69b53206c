/*
 * Owns one Bullet six-dof spring constraint per joint. attach builds it from a world frame, locks
 * every dof, and registers it with the world and with the dynamic solids. The write helpers turn
 * the layer's kd, ks, speeds and forces into per-dof Bullet settings. The readers refresh the
 * constraint's transforms before reporting angles, slides, anchor and axes. detach undoes attach,
 * and every helper checks the constraint first, so they do nothing afterwards.
 */
#include "pelk/bullet/joints/BulletJoint.h"

#include <cmath>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletHost.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/rules/Finite.h"

namespace pelk {

namespace {

constexpr int kFirstAngularDof = 3;

// Dofs 3 to 5 are angular; drive speeds for them are turned from degrees into radians.
bool isAngular(int dof) {
    return dof >= kFirstAngularDof;
}

}  // namespace

BulletJoint::~BulletJoint() {
    detach();
}

void BulletJoint::attach(BulletHost& simulator, Solid* s1, Solid* s2, const btTransform& frame) {
    simulator_ = &simulator;
    auto* b1 = static_cast<BulletSolid*>(s1);
    auto* b2 = static_cast<BulletSolid*>(s2);
    // A static solid is replaced by the simulator's fixed body and its pointer is kept null, so it
    // is neither measured nor told of the joint.
    dynamic1_ = b1->isStatic() ? nullptr : b1;
    dynamic2_ = b2->isStatic() ? nullptr : b2;
    measuresA_ = dynamic1_ != nullptr;
    measuresB_ = dynamic2_ != nullptr;
    btRigidBody& bodyA = dynamic1_ != nullptr ? *dynamic1_->getBody() : simulator.getFixedBody();
    btRigidBody& bodyB = dynamic2_ != nullptr ? *dynamic2_->getBody() : simulator.getFixedBody();
    // The world frame is expressed in each body's centre-of-mass coordinates, so both bodies'
    // frames coincide at creation.
    const btTransform frameInA = bodyA.getCenterOfMassTransform().inverse() * frame;
    const btTransform frameInB = bodyB.getCenterOfMassTransform().inverse() * frame;
    constraint_ =
        std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameInA, frameInB, RO_ZYX);
    // Every dof starts locked (low equals high); each kind then frees or limits its own.
    for (int dof = 0; dof < 6; ++dof) {
        setStops(dof, 0, 0);
    }
    // Zeroed feedback makes measureLoad answer 0 before the first solved step.
    feedback_.m_appliedForceBodyA.setZero();
    feedback_.m_appliedTorqueBodyA.setZero();
    feedback_.m_appliedForceBodyB.setZero();
    feedback_.m_appliedTorqueBodyB.setZero();
    constraint_->setJointFeedback(&feedback_);
    constraint_->enableFeedback(true);
    // Two dynamic solids held together never collide; a solid held to a
    // static one still collides with it, as on ODE.
    const bool bothDynamic = dynamic1_ != nullptr && dynamic2_ != nullptr;
    simulator.getDynamicsWorld()->addConstraint(constraint_.get(), bothDynamic);
    if (dynamic1_ != nullptr) {
        dynamic1_->attachJoint(this);
    }
    if (dynamic2_ != nullptr) {
        dynamic2_->attachJoint(this);
    }
}

void BulletJoint::detach() {
    // A second detach, such as the destructor's after an earlier one, does nothing.
    if (!constraint_) {
        return;
    }
    // The world holds a raw pointer to the constraint, so the constraint leaves the world before
    // it is destroyed.
    if (btDiscreteDynamicsWorld* world = simulator_->getDynamicsWorld()) {
        world->removeConstraint(constraint_.get());
    }
    constraint_.reset();
    if (dynamic1_ != nullptr) {
        dynamic1_->forgetJoint(this);
    }
    if (dynamic2_ != nullptr) {
        dynamic2_->forgetJoint(this);
    }
    dynamic1_ = nullptr;
    dynamic2_ = nullptr;
}

void BulletJoint::setStops(int dof, btScalar low, btScalar high) {
    if (constraint_) {
        constraint_->setLimit(dof, low, high);
    }
}

float BulletJoint::softness(float kd) const {
    // ODE mixes CFM / step of the impulse into the constraint: for a unit mass
    // the row then makes 1 / (1 + g) of its correction, g = CFM / step. In
    // Bullet a row makes 1 / (1 + c) of it, and its iteration only converges
    // for c below 1. g / (1 + g) keeps the order (stiff stays stiff: 7e-7 for
    // kd 1) within that bound; Bullet's softest row still makes half of its
    // correction, where ODE's makes a sixth at kd 0.5.
    const float g = stopCFM(kd) / simulator_->getFixedStepSize();
    return g / (1.0f + g);
}

void BulletJoint::writeStopCoefficients(int dof, float kd) {
    if (constraint_) {
        constraint_->setParam(BT_CONSTRAINT_STOP_ERP, stopERP(kd), dof);
        constraint_->setParam(BT_CONSTRAINT_STOP_CFM, softness(kd), dof);
    }
}

void BulletJoint::writeDriveSoftness(int dof, float kd) {
    if (constraint_) {
        constraint_->setParam(BT_CONSTRAINT_CFM, softness(kd), dof);
    }
}

void BulletJoint::writeBounce(int dof, float ks) {
    if (constraint_) {
        constraint_->setBounce(dof, ks);
    }
}

void BulletJoint::writeDriveSpeed(int dof, float speed) {
    if (constraint_) {
        constraint_->setTargetVelocity(dof, isAngular(dof) ? speed * kDegToRad : speed);
    }
}

void BulletJoint::writeDriveForce(int dof, float maxForce) {
    if (constraint_) {
        // A force of 0 or less turns the motor off and stores 0 as its limit, so a negative force
        // never reaches Bullet.
        constraint_->enableMotor(dof, maxForce > 0.0f);
        constraint_->setMaxMotorForce(dof, maxForce > 0.0f ? maxForce : 0.0f);
    }
}

float BulletJoint::angle(int axis) const {
    if (!constraint_) {
        return 0.0f;
    }
    // Bullet caches angles from its last solve, so the transforms are first recomputed from the
    // bodies' present poses.
    constraint_->calculateTransforms();
    return constraint_->getAngle(axis) * kRadToDeg;
}

float BulletJoint::angleRate(int axis) const {
    if (!constraint_) {
        return 0.0f;
    }
    constraint_->calculateTransforms();
    const btVector3 relative = constraint_->getRigidBodyA().getAngularVelocity() -
                               constraint_->getRigidBodyB().getAngularVelocity();
    // This is body A's angular velocity relative to body B, projected onto the Euler axis; 1 rad/s
    // reads as about 57.3.
    return relative.dot(constraint_->getAxis(axis)) * kRadToDeg;
}

float BulletJoint::slide(int axis) const {
    if (!constraint_) {
        return 0.0f;
    }
    constraint_->calculateTransforms();
    // Bullet measures solid 2 from solid 1.
    return -constraint_->getRelativePivotPosition(axis);
}

float BulletJoint::slideRate(int axis) const {
    if (!constraint_) {
        return 0.0f;
    }
    constraint_->calculateTransforms();
    const btVector3 relative = constraint_->getRigidBodyA().getLinearVelocity() -
                               constraint_->getRigidBodyB().getLinearVelocity();
    // Body A's linear velocity relative to body B, projected onto the frame's axis as body A holds
    // it.
    return relative.dot(constraint_->getCalculatedTransformA().getBasis().getColumn(axis));
}

float BulletJoint::measureLoad(JointBreakMode mode) const {
    // Other break modes need no load. Example: a force of (3, 4, 0) on a dynamic solid with no
    // torque adds 5.
    if (mode != THRESHOLD_MODE && mode != ACCUMULATED_MODE) {
        return 0.0f;
    }
    // The fixed body's share would be the reaction of the world; like ODE,
    // only the solids that move count.
    float load = 0.0f;
    if (measuresA_) {
        load += feedback_.m_appliedForceBodyA.length() + feedback_.m_appliedTorqueBodyA.length();
    }
    if (measuresB_) {
        load += feedback_.m_appliedForceBodyB.length() + feedback_.m_appliedTorqueBodyB.length();
    }
    return load;
}

Point3 BulletJoint::frameAnchor(const Point3& fallback) const {
    if (!constraint_) {
        return fallback;
    }
    const btTransform onA =
        constraint_->getRigidBodyA().getCenterOfMassTransform() * constraint_->getFrameOffsetA();
    return toPoint3(onA.getOrigin());
}

Vec3 BulletJoint::frameAxis(int axis, int lastAxis, const Vec3& fallback) const {
    if (!constraint_ || axis < 0 || axis > lastAxis) {
        return fallback;
    }
    const btVector3 x = (constraint_->getRigidBodyA().getCenterOfMassTransform().getBasis() *
                         constraint_->getFrameOffsetA().getBasis())
                            .getColumn(0);
    if (axis == 0) {
        return toVec3(x);
    }
    const btVector3 z = (constraint_->getRigidBodyB().getCenterOfMassTransform().getBasis() *
                         constraint_->getFrameOffsetB().getBasis())
                            .getColumn(2);
    if (axis == lastAxis) {
        return toVec3(z);
    }
    // z × x is the frame's y when z is perpendicular to x; only a nonzero result is normalized, so
    // parallel axes never divide by zero.
    btVector3 y = z.cross(x);
    if (y.length2() > btScalar(0)) {
        y.normalize();
    }
    return toVec3(y);
}

btTransform BulletJoint::jointFrame(const Point3& origin, const Vec3& xAxis, const Vec3& zHint) {
    const btVector3 x = toBullet(xAxis).normalized();
    btVector3 z = toBullet(zHint);
    z -= x * x.dot(z);
    // A z hint that is parallel to x, or zero, leaves less than 1e-6 of length, so btPlaneSpace1
    // picks some perpendicular instead.
    if (z.length2() < btScalar(1e-12)) {
        btVector3 unused;
        btPlaneSpace1(x, unused, z);
    }
    z.normalize();
    const btVector3 y = z.cross(x);
    // The row-major arguments put x, y and z in the columns; y = z × x makes x × y = z, so the
    // frame is right-handed.
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, toBullet(origin));
}

Point3 BulletJoint::frameOrigin(Solid* s1, Solid* s2) {
    const Point3 p1 = s1->getPosition();
    const Point3 p2 = s2->getPosition();
    // Example: a static s1 at (0,0,0) and a dynamic s2 at (2,0,0) give (2,0,0); if both were
    // dynamic, the result would be (1,0,0).
    if (s1->isStatic()) {
        return p2;
    }
    if (s2->isStatic()) {
        return p1;
    }
    return midpoint(p1, p2);
}

}  // namespace pelk
