#pragma once

#include <btBulletDynamicsCommon.h>

#include <utility>

#include "pelk/bullet/contacts/BulletContactRules.h"

namespace pelk {

// A Bullet constraint solver that honours the push the contact rules chose
// for each manifold: a manifold that pushes nobody is left out, and one that
// pushes a single body is solved against an immovable stand-in for the other
// (the simulator's fixed object), so the other body does not feel it.
// Base is Bullet's iterative solver or its exact (MLCP) one.
template <class Base>
class BulletContactSolver : public Base {
public:
    template <class... Args>
    BulletContactSolver(const btCollisionObject& fixedObject, Args&&... args)
        : Base(std::forward<Args>(args)...), fixedObject_(fixedObject) {}

protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override {
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* manifold = manifolds[i];
            const btCollisionObject* body0 = manifold->getBody0();
            const btCollisionObject* body1 = manifold->getBody1();
            switch (BulletContactRules::pushOf(*manifold)) {
                case ContactPush::NONE:
                    continue;
                case ContactPush::BOTH:
                    this->convertContact(manifold, info);
                    continue;
                case ContactPush::FIRST_ONLY:
                    manifold->setBodies(body0, &fixedObject_);
                    break;
                case ContactPush::SECOND_ONLY:
                    manifold->setBodies(&fixedObject_, body1);
                    break;
            }
            this->convertContact(manifold, info);
            manifold->setBodies(body0, body1);
        }
    }

private:
    const btCollisionObject& fixedObject_;
};

}  // namespace pelk
