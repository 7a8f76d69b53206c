/*
 * Applies the layer's contact rules to the manifolds a collision pass leaves. applyTo walks the
 * dispatcher's manifolds, and applyToManifold finds the two layer shapes behind each one. It asks
 * decide for a push using the deepest touching point, then markPoint writes the combined surface
 * and that push into every point. The push travels in spare bits of the point flags, and pushOf
 * reads it back for the solver.
 */
#include "pelk/bullet/contacts/BulletContactRules.h"

#include <btBulletDynamicsCommon.h>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletShape.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/rules/ContactRule.h"

namespace pelk {

namespace {

// Bits of a point's flags that Bullet leaves alone; the contact solver reads
// them back (BulletContactSolver).
constexpr int kPushFirstOnly = 1 << 20;
constexpr int kPushSecondOnly = 1 << 21;
constexpr int kPushNone = 1 << 22;
constexpr int kPushBits = kPushFirstOnly | kPushSecondOnly | kPushNone;

// BOTH maps to no bits, so a point with none of the three bits set reads back as BOTH in pushOf.
int pushBits(ContactPush push) {
    switch (push) {
        case ContactPush::FIRST_ONLY:
            return kPushFirstOnly;
        case ContactPush::SECOND_ONLY:
            return kPushSecondOnly;
        case ContactPush::NONE:
            return kPushNone;
        case ContactPush::BOTH:
            break;
    }
    return 0;
}

bool isAwakeBody(const btCollisionObject* object) {
    return !object->isStaticOrKinematicObject() && object->isActive();
}

// A static solid is reported as not pushable, with mass 0 as getBodyMass gives it.
ContactSide sideOf(const BulletShape& shape) {
    BulletSolid& solid = *shape.solid;
    return ContactSide{&solid, &shape.material, !solid.isStatic(), solid.getBodyMass()};
}

}  // namespace

// For a shape that is not a compound the index is ignored. An object with no shape, an index
// outside a compound's children, or a shape without a user pointer all give null.
const BulletShape* BulletContactRules::shapeOf(const btCollisionObject* object, int index) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape == nullptr) {
        return nullptr;
    }
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (index < 0 || index >= compound->getNumChildShapes()) {
            return nullptr;
        }
        shape = compound->getChildShape(index);
    }
    return static_cast<const BulletShape*>(shape->getUserPointer());
}

float BulletContactRules::approachSpeed(const btCollisionObject* first,
                                        const btCollisionObject* second, const btVector3& point,
                                        const btVector3& normalOnSecond) {
    btVector3 velocity(0, 0, 0);
    if (const btRigidBody* body = btRigidBody::upcast(first)) {
        // Each body's velocity at the point includes its spin about its centre of mass. Objects
        // that are not rigid bodies count as still. Example: the first body falls at (0,-2,0) onto
        // static ground with normal (0,1,0), so the velocity dotted with the normal is -2 and the
        // speed is 2.
        velocity += body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
    }
    if (const btRigidBody* body = btRigidBody::upcast(second)) {
        velocity -= body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
    }
    // The first body moves against the normal when the two close in.
    return -velocity.dot(normalOnSecond);
}

ContactPush BulletContactRules::decide(const BulletShape& a, const BulletShape& b,
                                       const Point3& point, const Vec3& normalOnB, float depth) {
    const ContactSide first = sideOf(a);
    const ContactSide second = sideOf(b);
    bool accept1 = true;
    bool accept2 = true;
    // Listeners may clear accept1 or accept2; a false answer means the contact pushes nobody.
    if (!ContactRule::askListeners(first, second, point, normalOnB, depth, accept1, accept2)) {
        return ContactPush::NONE;
    }
    return ContactRule::push(first, second, accept1, accept2);
}

void BulletContactRules::markPoint(btManifoldPoint& point, const ContactSurface& surface,
                                   ContactPush push, float approachSpeed) {
    // These per-point values take effect only because the two HAS_CONTACT flags are set below.
    point.m_contactERP = surface.erp;
    point.m_contactCFM = surface.cfm;
    // Example: a frictionProduct of 0.2 gives a coefficient of 0.2 * 170 = 34.
    point.m_combinedFriction =
        surface.unlimitedFriction ? kUnlimitedFriction : surface.frictionProduct * kFrictionPerUnit;
    // With a bounceSpeed of 0.1, a point closing at 0.05 gets no restitution and one closing at 2
    // gets surface.bounce. Separating points, with a negative speed, never bounce.
    point.m_combinedRestitution = approachSpeed > surface.bounceSpeed ? surface.bounce : 0.0f;
    point.m_combinedRollingFriction = 0.0f;
    point.m_combinedSpinningFriction = 0.0f;
    // Old push bits are cleared first, so a point kept from an earlier pass carries only this
    // pass's push; Bullet's own flag bits stay.
    point.m_contactPointFlags = (point.m_contactPointFlags & ~kPushBits) | pushBits(push) |
                                BT_CONTACT_FLAG_HAS_CONTACT_ERP | BT_CONTACT_FLAG_HAS_CONTACT_CFM;
}

// Reading only the first point is enough because applyToManifold gives every point the same push.
// When bits conflict, NONE wins over FIRST_ONLY, and FIRST_ONLY over SECOND_ONLY.
ContactPush BulletContactRules::pushOf(const btPersistentManifold& manifold) {
    if (manifold.getNumContacts() == 0) {
        return ContactPush::NONE;
    }
    const int flags = manifold.getContactPoint(0).m_contactPointFlags;
    if ((flags & kPushNone) != 0) {
        return ContactPush::NONE;
    }
    if ((flags & kPushFirstOnly) != 0) {
        return ContactPush::FIRST_ONLY;
    }
    if ((flags & kPushSecondOnly) != 0) {
        return ContactPush::SECOND_ONLY;
    }
    return ContactPush::BOTH;
}

void BulletContactRules::applyTo(btDispatcher& dispatcher) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        applyToManifold(*dispatcher.getManifoldByIndexInternal(i));
    }
}

void BulletContactRules::applyToManifold(btPersistentManifold& manifold) {
    const int count = manifold.getNumContacts();
    if (count == 0) {
        return;
    }
    const btCollisionObject* body0 = manifold.getBody0();
    const btCollisionObject* body1 = manifold.getBody1();
    // Points of such a pair keep whatever marks an earlier pass gave them.
    if (!isAwakeBody(body0) && !isAwakeBody(body1)) {
        return;
    }
    // One pair of shapes per manifold: Bullet keeps a manifold for each pair
    // of children of compound shapes.
    const btManifoldPoint& first = manifold.getContactPoint(0);
    // The first point's child indices name the shape pair for the whole manifold.
    const BulletShape* shape0 = shapeOf(body0, first.m_index0);
    const BulletShape* shape1 = shapeOf(body1, first.m_index1);
    if (shape0 == nullptr || shape1 == nullptr) {
        return;
    }
    // Deepest means the most negative distance. For example, distances 0.01, -0.02 and -0.005 pick
    // the second point, which is offered with a depth of 0.02.
    int deepest = 0;
    for (int i = 1; i < count; ++i) {
        if (manifold.getContactPoint(i).getDistance() <
            manifold.getContactPoint(deepest).getDistance()) {
            deepest = i;
        }
    }
    const btManifoldPoint& deep = manifold.getContactPoint(deepest);
    // Points still apart are Bullet's look-ahead; like ODE, the layer lets
    // only touching shapes act (the solids' contact processing threshold is
    // 0), and only they are offered to the listeners.
    const ContactPush push = deep.getDistance() > 0.0f
                                 ? ContactPush::NONE
                                 : decide(*shape0, *shape1, toPoint3(deep.getPositionWorldOnB()),
                                          toVec3(deep.m_normalWorldOnB), -deep.getDistance());
    // Every point gets the same surface and push; only the restitution differs, by each point's
    // own approach speed.
    const ContactSurface surface = ContactRule::surface(shape0->material, shape1->material);
    for (int i = 0; i < count; ++i) {
        btManifoldPoint& point = manifold.getContactPoint(i);
        const float speed =
            approachSpeed(body0, body1, point.getPositionWorldOnB(), point.m_normalWorldOnB);
        markPoint(point, surface, push, speed);
    }
}

}  // namespace pelk
