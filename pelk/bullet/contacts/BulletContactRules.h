#pragma once

#include <btBulletCollisionCommon.h>

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/rules/ContactPush.h"
#include "pelk/rules/ContactSurface.h"

namespace pelk {

class BulletSolid;
struct BulletShape;

// The layer's contact rules (ContactRule) on Bullet's contacts, applied after
// every collision pass and before the solver:
// - only points where the shapes touch act (Bullet's look-ahead points of
//   shapes still apart do not), and the deepest point of a pair is the one
//   offered to the listeners;
// - the push is kept in bits of each point's flags, which the contact solver
//   reads back (BulletContactSolver);
// - friction is Bullet's Coulomb coefficient and the bounce a restitution
//   that is set only when the bodies approach fast enough.
// Pairs in which no body is awake are left as they are: no step runs them.
class BulletContactRules {
public:
    // Coulomb friction per unit of the product of the two frictions. ODE
    // limits each contact's friction to 1000 * f1 * f2 as a force; against
    // the demo's reference contact (a unit crate resting on four points under
    // the demo's gravity, about 5.9 force units each) that is a coefficient of
    // 170 * f1 * f2.
    static constexpr float kFrictionPerUnit = 170.0f;
    // Friction coefficient that stands for unlimited friction.
    static constexpr float kUnlimitedFriction = 1e6f;

    // Marks every manifold the last collision pass produced or refreshed.
    static void applyTo(btDispatcher& dispatcher);

    // The rules for one contact between shape a (the first body) and shape b,
    // with the normal pointing from b towards a as Bullet's contacts do:
    // asks the listeners (when either solid has one) and decides who is
    // pushed, by the layer's rule.
    static ContactPush decide(const BulletShape& a, const BulletShape& b, const Point3& point,
                              const Vec3& normalOnB, float depth);

    // Writes the layer's surface and the push into a point. approachSpeed is
    // how fast the bodies close in along the normal.
    static void markPoint(btManifoldPoint& point, const ContactSurface& surface, ContactPush push,
                          float approachSpeed);
    // The push a manifold's points carry (BOTH for points never marked).
    static ContactPush pushOf(const btPersistentManifold& manifold);

    // The shape of a collision object that a contact point refers to, by the
    // child index Bullet gives points of compound shapes; null for objects
    // that are not the layer's.
    static const BulletShape* shapeOf(const btCollisionObject* object, int index);
    // How fast two objects approach each other at a point along the normal
    // that points from the second towards the first.
    static float approachSpeed(const btCollisionObject* first, const btCollisionObject* second,
                               const btVector3& point, const btVector3& normalOnSecond);

private:
    static void applyToManifold(btPersistentManifold& manifold);
};

}  // namespace pelk
