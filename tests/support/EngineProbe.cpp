/*
 * Reads state straight from the ODE or Bullet objects behind a pelk solid, joint or simulator, so
 * a test can check what the engine itself holds. Each probe first tries a dynamic_cast to the ODE
 * class, then to the Bullet class. When neither matches, it returns a zero vector, zero, null or
 * false, so a null pointer or a solid of another kind raises no error. Solid probes reach the
 * engine body through odeBody and bulletBody, which yield null for the other engine. Engine
 * vectors become EngineVec through fromODE or fromBullet.
 */
#include "support/EngineProbe.h"

#include <ode/ode.h>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/joints/ODEAngularJoint.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelktest {

namespace {

// Null for a non-ODE solid and for an ODE solid whose getBodyID is null. Either way the callers
// fall through to the Bullet test and then to their default.
dBodyID odeBody(pelk::Solid* s) {
    auto* solid = dynamic_cast<pelk::ODESolid*>(s);
    return solid != nullptr ? solid->getBodyID() : nullptr;
}

btRigidBody* bulletBody(pelk::Solid* s) {
    auto* solid = dynamic_cast<pelk::BulletSolid*>(s);
    return solid != nullptr ? solid->getBody() : nullptr;
}

// Reads the first three entries; ODE vectors and positions hold at least three.
EngineVec fromODE(const dReal* v) {
    return EngineVec{v[0], v[1], v[2]};
}

EngineVec fromBullet(const btVector3& v) {
    return EngineVec{v.x(), v.y(), v.z()};
}

// dBodyGetMass fills the zeroed record with the body's mass and its inertia matrix I, which
// engineMass and engineInertia read.
dMass odeMass(dBodyID body) {
    dMass m;
    dMassSetZero(&m);
    dBodyGetMass(body, &m);
    return m;
}

}  // namespace

EngineVec enginePosition(pelk::Solid* s) {
    // An ODE solid without a body fails both tests and reports the zero vector, not its pose.
    if (dBodyID body = odeBody(s)) {
        return fromODE(dBodyGetPosition(body));
    }
    if (btRigidBody* body = bulletBody(s)) {
        return fromBullet(body->getWorldTransform().getOrigin());
    }
    return EngineVec{};
}

EngineVec engineLinearVelocity(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        return fromODE(dBodyGetLinearVel(body));
    }
    if (btRigidBody* body = bulletBody(s)) {
        return fromBullet(body->getLinearVelocity());
    }
    return EngineVec{};
}

EngineVec engineAngularVelocity(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        return fromODE(dBodyGetAngularVel(body));
    }
    if (btRigidBody* body = bulletBody(s)) {
        return fromBullet(body->getAngularVelocity());
    }
    return EngineVec{};
}

EngineVec engineForce(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        return fromODE(dBodyGetForce(body));
    }
    if (btRigidBody* body = bulletBody(s)) {
        // Bullet's accumulated force, read before the step that clears it.
        return fromBullet(body->getTotalForce());
    }
    return EngineVec{};
}

EngineVec engineTorque(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        return fromODE(dBodyGetTorque(body));
    }
    if (btRigidBody* body = bulletBody(s)) {
        return fromBullet(body->getTotalTorque());
    }
    return EngineVec{};
}

double engineMass(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        return odeMass(body).mass;
    }
    if (btRigidBody* body = bulletBody(s)) {
        // Bullet keeps only the inverse mass, and a body with inverse mass 0 is reported as mass
        // 0. For example, an inverse of 0.25 gives 4.0.
        return body->getInvMass() > 0 ? 1.0 / body->getInvMass() : 0.0;
    }
    return 0.0;
}

EngineVec engineInertia(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        const dMass m = odeMass(body);
        // ODE's inertia matrix is 3x4, row by row with one pad per row, so entries 0, 5 and 10 are
        // its diagonal.
        return EngineVec{m.I[0], m.I[5], m.I[10]};
    }
    if (btRigidBody* body = bulletBody(s)) {
        // Each zero inverse component becomes a zero moment; an inverse diagonal of (0.1, 0.1, 0)
        // reports (10, 10, 0).
        const btVector3 inverse = body->getInvInertiaDiagLocal();
        return EngineVec{inverse.x() > 0 ? 1.0 / inverse.x() : 0.0,
                         inverse.y() > 0 ? 1.0 / inverse.y() : 0.0,
                         inverse.z() > 0 ? 1.0 / inverse.z() : 0.0};
    }
    return EngineVec{};
}

int engineJointCount(pelk::Solid* s) {
    if (dBodyID body = odeBody(s)) {
        return dBodyGetNumJoints(body);
    }
    if (btRigidBody* body = bulletBody(s)) {
        return body->getNumConstraintRefs();
    }
    return 0;
}

std::vector<pelk::ShapeData> engineShapes(pelk::Solid* s) {
    std::vector<pelk::ShapeData> shapes;
    // Each shape record is copied by value into the result as a pelk::ShapeData.
    if (auto* solid = dynamic_cast<pelk::ODESolid*>(s)) {
        for (const pelk::ODEShapeData* shape : solid->getShapes()) {
            shapes.push_back(*shape);
        }
    } else if (auto* solid = dynamic_cast<pelk::BulletSolid*>(s)) {
        for (const auto& shape : solid->getShapes()) {
            shapes.push_back(*shape);
        }
    }
    return shapes;
}

const void* engineSpaceOf(pelk::Solid* s) {
    if (auto* solid = dynamic_cast<pelk::ODESolid*>(s)) {
        return solid->getSpaceID();
    }
    if (auto* solid = dynamic_cast<pelk::BulletSolid*>(s)) {
        return solid->getSpace();
    }
    return nullptr;
}

const void* engineRootSpace(pelk::Simulator& sim) {
    if (auto* ode = dynamic_cast<pelk::ODESimulator*>(&sim)) {
        return ode->getRootSpaceID();
    }
    // A Bullet solid in the root space names no space.
    return nullptr;
}

// Released means the engine world handle is null. A simulator of neither engine class counts as
// not released.
bool engineReleased(pelk::Simulator& sim) {
    if (auto* ode = dynamic_cast<pelk::ODESimulator*>(&sim)) {
        return ode->getWorldID() == nullptr;
    }
    if (auto* bullet = dynamic_cast<pelk::BulletSimulator*>(&sim)) {
        return bullet->getWorld() == nullptr;
    }
    return false;
}

std::pair<double, double> engineHingeDrive(pelk::Joint* hinge) {
    if (auto* ode = dynamic_cast<pelk::ODEJoint*>(hinge)) {
        // The motor's target speed and largest force, read from the ODE joint itself.
        return {dJointGetHingeParam(ode->getJointID(), dParamVel),
                dJointGetHingeParam(ode->getJointID(), dParamFMax)};
    }
    if (auto* bullet = dynamic_cast<pelk::BulletJoint*>(hinge)) {
        // Bullet's hinge drive is taken from rotational motor 0, the one about the constraint
        // frame's x axis.
        const btRotationalLimitMotor2* motor = bullet->getConstraint()->getRotationalLimitMotor(0);
        return {motor->m_targetVelocity, motor->m_maxMotorForce};
    }
    return {0.0, 0.0};
}

std::pair<EngineVec, EngineVec> engineAnchors(pelk::Joint* joint) {
    if (auto* ode = dynamic_cast<pelk::ODEJoint*>(joint)) {
        dJointID id = ode->getJointID();
        dVector3 a1{};
        dVector3 a2{};
        // Anchor is the point held on body 1 and Anchor2 the point held on body 2. Any other joint
        // type leaves both at zero.
        switch (dJointGetType(id)) {
            case dJointTypeHinge:
                dJointGetHingeAnchor(id, a1);
                dJointGetHingeAnchor2(id, a2);
                break;
            case dJointTypeUniversal:
                dJointGetUniversalAnchor(id, a1);
                dJointGetUniversalAnchor2(id, a2);
                break;
            case dJointTypeHinge2:
                dJointGetHinge2Anchor(id, a1);
                dJointGetHinge2Anchor2(id, a2);
                break;
            case dJointTypeBall:
                dJointGetBallAnchor(id, a1);
                dJointGetBallAnchor2(id, a2);
                break;
            default:
                break;
        }
        return {fromODE(a1), fromODE(a2)};
    }
    if (auto* bullet = dynamic_cast<pelk::BulletJoint*>(joint)) {
        btGeneric6DofSpring2Constraint* c = bullet->getConstraint();
        // Recomputes both world frames from the bodies' current poses, so the origins below
        // reflect where the bodies are now.
        c->calculateTransforms();
        return {fromBullet(c->getCalculatedTransformA().getOrigin()),
                fromBullet(c->getCalculatedTransformB().getOrigin())};
    }
    return {};
}

EngineVec engineAxis(pelk::Joint* joint, int index) {
    // Tested before the general ODEJoint branch, so a ball joint reads its axes from its angular
    // motor. Index 0 reads motor axis 0, and any other index reads motor axis 2.
    if (auto* ball = dynamic_cast<pelk::ODEBallJoint*>(joint)) {
        dVector3 axis{};
        dJointGetAMotorAxis(ball->getMotorID(), index == 0 ? 0 : 2, axis);
        return fromODE(axis);
    }
    if (auto* ode = dynamic_cast<pelk::ODEJoint*>(joint)) {
        dJointID id = ode->getJointID();
        dVector3 axis{};
        // Sliders have a single axis whatever the index. Joint types not listed return the zero
        // vector.
        switch (dJointGetType(id)) {
            case dJointTypeHinge:
                dJointGetHingeAxis(id, axis);
                break;
            case dJointTypeSlider:
                dJointGetSliderAxis(id, axis);
                break;
            case dJointTypeUniversal:
                // Any index other than 0 selects the second axis.
                index == 0 ? dJointGetUniversalAxis1(id, axis) : dJointGetUniversalAxis2(id, axis);
                break;
            case dJointTypeHinge2:
                index == 0 ? dJointGetHinge2Axis1(id, axis) : dJointGetHinge2Axis2(id, axis);
                break;
            default:
                break;
        }
        return fromODE(axis);
    }
    if (auto* bullet = dynamic_cast<pelk::BulletJoint*>(joint)) {
        btGeneric6DofSpring2Constraint* c = bullet->getConstraint();
        c->calculateTransforms();
        // Index 0 is the x column of the frame fixed to body A. Any other index is the z column of
        // the frame fixed to body B.
        return index == 0 ? fromBullet(c->getCalculatedTransformA().getBasis().getColumn(0))
                          : fromBullet(c->getCalculatedTransformB().getBasis().getColumn(2));
    }
    return EngineVec{};
}

}  // namespace pelktest
