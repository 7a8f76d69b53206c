#pragma once

#include <btBulletCollisionCommon.h>

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"

namespace pelk {

class BulletSolid;
struct BulletShape;

// Which bodies a contact pushes: both, one of them as if the other were
// immovable, or none.
enum class ContactPush { BOTH, FIRST_ONLY, SECOND_ONLY, NONE };

// The layer's contact rules on Bullet's contacts, applied after every
// collision pass and before the solver:
// - only points where the shapes touch act (Bullet's look-ahead points of
//   shapes still apart do not);
// - each pair of touching shapes is offered to the listeners of both solids
//   once per step (the deepest point, the second solid seeing the normal
//   reversed); a solid whose listener rejects is not pushed, and a pair both
//   reject has no contact; a dynamic solid against a static one is always
//   pushed unless both reject;
// - a body more than 1000 times heavier than the other is not pushed, and a
//   rejecting body far lighter does not stop the other;
// - each point takes the surface of the two materials: error reduction from
//   the solidness, a tiny softness, friction from the product of the two
//   frictions (unlimited when both are 1), and the mean bounciness, which
//   acts only when the bodies approach faster than 10 - 10 * bounce.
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
    static constexpr double kMassRatioLimit = 1000.0;

    // Marks every manifold the last collision pass produced or refreshed.
    static void applyTo(btDispatcher& dispatcher);

    // The rules for one contact between shape a (the first body) and shape b,
    // with the normal pointing from b towards a as Bullet's contacts do:
    // asks the listeners (when either solid has one) and decides who is
    // pushed.
    static ContactPush decide(const BulletShape& a, const BulletShape& b, const Point3& point,
                              const Vec3& normalOnB, float depth);

    // Writes the surface of the two materials and the push into a point.
    // approachSpeed is how fast the bodies close in along the normal.
    static void markPoint(btManifoldPoint& point, const Material& first, const Material& second,
                          ContactPush push, float approachSpeed);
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
