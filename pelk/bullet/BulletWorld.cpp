#include "pelk/bullet/BulletWorld.h"

#include "pelk/bullet/BulletContactRules.h"
#include "pelk/bullet/BulletRayContacts.h"

namespace pelk {

BulletWorld::BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btConstraintSolver* solver, btCollisionConfiguration* configuration,
                         BulletRayContacts& rays)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), rays_(rays) {}

BulletWorld::~BulletWorld() {
    releaseStepManifolds();
}

void BulletWorld::stepOnce(btScalar dt) {
    saveKinematicState(dt);
    applyGravity();
    internalSingleStepSimulation(dt);
    clearForces();
    releaseStepManifolds();
}

void BulletWorld::addStepManifold(btPersistentManifold* manifold) {
    m_predictiveManifolds.push_back(manifold);
}

void BulletWorld::releaseStepManifolds() {
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        getDispatcher()->releaseManifold(m_predictiveManifolds[i]);
    }
    m_predictiveManifolds.clear();
}

void BulletWorld::performDiscreteCollisionDetection() {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    BulletContactRules::applyTo(*getDispatcher());
    rays_.addContacts(*this);
}

bool BulletWorld::wantsSleeping(const btRigidBody& body) const {
    if (!sleepRule_.enabled) {
        return false;
    }
    const int state = body.getActivationState();
    if (state == WANTS_DEACTIVATION) {
        return true;
    }
    // A little below the rest time, so that whole steps of rest add up to it
    // despite rounding.
    return body.getDeactivationTime() >= sleepRule_.restTime - 1e-6f;
}

void BulletWorld::updateActivationState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const int state = body->getActivationState();
        if (state == ISLAND_SLEEPING) {
            // A sleeping solid keeps no motion, whatever was set on it.
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) {
            continue;
        }
        body->updateDeactivation(timeStep);
        if (wantsSleeping(*body)) {
            if (body->getActivationState() == ACTIVE_TAG) {
                body->setActivationState(WANTS_DEACTIVATION);
            }
        } else {
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

}  // namespace pelk
