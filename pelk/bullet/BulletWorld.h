#pragma once

#include <btBulletDynamicsCommon.h>

#include <chrono>

#include "pelk/bullet/BulletSleepRule.h"

namespace pelk {

class BulletRayContacts;

// Hears of every collision pass once the layer's rules have marked its
// contacts, before the solver works on them.
class BulletCollisionObserver {
public:
    virtual void afterCollision(btDispatcher& dispatcher) = 0;

protected:
    ~BulletCollisionObserver() = default;
};

// Bullet's discrete world with the layer's hooks in its step: after the
// collision pass the contact rules mark every contact, the ray shapes tell
// their listeners what they cross and the observer hears of the pass; resting
// bodies fall asleep by the simulator's own rule.
class BulletWorld : public btDiscreteDynamicsWorld {
public:
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* configuration,
                BulletRayContacts& rays, BulletCollisionObserver& observer);
    ~BulletWorld() override;

    // One step of dt seconds: gravity, collision with the layer's rules,
    // solver, integration, sleeping; forces are cleared afterwards. True
    // when a body was awake or still moving: then the step may have changed
    // what a captured state holds, otherwise it changed nothing.
    bool stepOnce(btScalar dt);

    void setSleepRule(const BulletSleepRule& rule) { sleepRule_ = rule; }
    const BulletSleepRule& getSleepRule() const { return sleepRule_; }

    // While on, each collision pass is timed (getCollisionTime).
    void setTiming(bool on) { timing_ = on; }
    std::chrono::steady_clock::duration getCollisionTime() const { return collisionTime_; }

    void performDiscreteCollisionDetection() override;

protected:
    void updateActivationState(btScalar timeStep) override;

private:
    bool wantsSleeping(const btRigidBody& body) const;

    BulletRayContacts& rays_;
    BulletCollisionObserver& observer_;
    BulletSleepRule sleepRule_;
    bool timing_ = false;
    std::chrono::steady_clock::duration collisionTime_{};
};

}  // namespace pelk
