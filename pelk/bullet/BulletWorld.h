#pragma once

#include <btBulletDynamicsCommon.h>

namespace pelk {

class BulletRayContacts;

// When resting bodies fall asleep, per simulator: Bullet keeps the time a
// body must rest in one variable for the whole process, so the world judges
// it itself from these values.
struct BulletSleepRule {
    bool enabled = true;
    // Speed below which a body counts as resting (length per second and
    // radians per second).
    float threshold = 0.1f;
    // How long a body must rest before it falls asleep, in seconds.
    float restTime = 0.3f;
};

// Bullet's discrete world with the layer's hooks in its step: after the
// collision pass the contact rules mark every contact and the ray shapes add
// theirs, and resting bodies fall asleep by the simulator's own rule.
class BulletWorld : public btDiscreteDynamicsWorld {
public:
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* configuration,
                BulletRayContacts& rays);
    ~BulletWorld() override;

    // One step of dt seconds: gravity, collision with the layer's rules,
    // solver, integration, sleeping; forces are cleared afterwards.
    void stepOnce(btScalar dt);

    void setSleepRule(const BulletSleepRule& rule) { sleepRule_ = rule; }
    const BulletSleepRule& getSleepRule() const { return sleepRule_; }

    // A manifold that lives for the current step only (ray contacts).
    void addStepManifold(btPersistentManifold* manifold);
    // Releases the step's own manifolds; done after every step, so none
    // outlives the bodies it names.
    void releaseStepManifolds();

    void performDiscreteCollisionDetection() override;

protected:
    void updateActivationState(btScalar timeStep) override;

private:
    bool wantsSleeping(const btRigidBody& body) const;

    BulletRayContacts& rays_;
    BulletSleepRule sleepRule_;
};

}  // namespace pelk
