/*
 * Runs Bullet's discrete world with the layer's hooks. stepOnce notes whether any body is awake or
 * moving, then applies gravity, runs Bullet's single step and clears forces. Inside the step
 * Bullet calls the overridden collision pass, which marks contacts, lets ray shapes tell their
 * listeners and notifies the observer, and the overridden activation update, which judges sleep by
 * the sleep rule's rest time.
 */
#include "pelk/bullet/BulletWorld.h"

#include "pelk/bullet/contacts/BulletContactRules.h"
#include "pelk/bullet/contacts/BulletRayContacts.h"

namespace pelk {

BulletWorld::BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btConstraintSolver* solver, btCollisionConfiguration* configuration,
                         BulletRayContacts& rays, BulletCollisionObserver& observer)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
      rays_(rays),
      observer_(observer) {}

BulletWorld::~BulletWorld() = default;

bool BulletWorld::stepOnce(btScalar dt) {
    // Sleeping bodies are neither moved nor counted towards sleep; one that
    // still has a velocity has it taken away below (updateActivationState).
    bool changing = false;
    // The scan stops at the first awake or moving body and runs before the step, so it tells
    // whether the step could change anything.
    for (int i = 0; i < m_nonStaticRigidBodies.size() && !changing; ++i) {
        const btRigidBody& body = *m_nonStaticRigidBodies[i];
        changing = body.getActivationState() != ISLAND_SLEEPING ||
                   !body.getLinearVelocity().isZero() || !body.getAngularVelocity().isZero();
    }
    saveKinematicState(dt);
    applyGravity();
    internalSingleStepSimulation(dt);
    clearForces();
    return changing;
}

void BulletWorld::performDiscreteCollisionDetection() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = timing_ ? Clock::now() : Clock::time_point();
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    // The rules run before the rays and the observer, so the observer sees contacts already
    // carrying their surface and push.
    BulletContactRules::applyTo(*getDispatcher());
    rays_.tellListeners(*this);
    // The measured time covers Bullet's pass, the contact rules and the ray casts, but not the
    // observer.
    if (timing_) {
        collisionTime_ = Clock::now() - start;
    }
    observer_.afterCollision(*getDispatcher());
}

bool BulletWorld::wantsSleeping(const btRigidBody& body) const {
    if (!sleepRule_.enabled) {
        return false;
    }
    // With a rest time of 0.5 and steps of 0.1, five float additions may fall just short of 0.5;
    // the 1e-6 allowance still lets that body sleep.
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
        // Bullet's updateDeactivation adds the step to the deactivation time while the body moves
        // below its sleep thresholds, and resets it otherwise.
        body->updateDeactivation(timeStep);
        if (wantsSleeping(*body)) {
            // Only an active body is marked; one already wanting deactivation keeps that state
            // until Bullet's island pass decides.
            if (body->getActivationState() == ACTIVE_TAG) {
                body->setActivationState(WANTS_DEACTIVATION);
            }
        } else {
            // A body not yet eligible is forced active; with the rule disabled this keeps every
            // body awake.
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

}  // namespace pelk
