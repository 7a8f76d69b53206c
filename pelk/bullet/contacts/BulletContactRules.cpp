#include "pelk/bullet/contacts/BulletContactRules.h"

#include <btBulletDynamicsCommon.h>

#include "pelk/bullet/BulletConvert.h"
#include "pelk/bullet/BulletShape.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/world/ContactEvent.h"

namespace pelk {

namespace {

// Bits of a point's flags that Bullet leaves alone; the contact solver reads
// them back (BulletContactSolver).
constexpr int kPushFirstOnly = 1 << 20;
constexpr int kPushSecondOnly = 1 << 21;
constexpr int kPushNone = 1 << 22;
constexpr int kPushBits = kPushFirstOnly | kPushSecondOnly | kPushNone;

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

// The table of the mass rule, with the listeners' answers.
ContactPush choosePush(const BulletSolid& first, const BulletSolid& second, bool accept1,
                       bool accept2) {
    const bool dynamic1 = !first.isStatic();
    const bool dynamic2 = !second.isStatic();
    if (dynamic1 && dynamic2) {
        const double ratio = first.getBodyMass() / second.getBodyMass();
        const bool firstHeavy = ratio > BulletContactRules::kMassRatioLimit;
        const bool secondHeavy = ratio < 1.0 / BulletContactRules::kMassRatioLimit;
        const bool pushFirst = accept1 && !firstHeavy;
        const bool pushSecond = accept2 && !secondHeavy;
        if (accept1 && accept2 && !firstHeavy && !secondHeavy) {
            return ContactPush::BOTH;
        }
        if (pushSecond && (firstHeavy || !accept1)) {
            return ContactPush::SECOND_ONLY;
        }
        if (pushFirst && (secondHeavy || !accept2)) {
            return ContactPush::FIRST_ONLY;
        }
        return ContactPush::NONE;
    }
    // A static side never moves, and the contact acts on the other unless
    // both listeners rejected it (decide ended that pair before this): a
    // dynamic solid passes through a static one only when both agree.
    if (dynamic1 || dynamic2) {
        return ContactPush::BOTH;
    }
    return ContactPush::NONE;
}

}  // namespace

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
    BulletSolid& first = *a.solid;
    BulletSolid& second = *b.solid;
    bool accept1 = true;
    bool accept2 = true;
    if (first.hasListener() || second.hasListener()) {
        ContactEvent event;
        event.solid = &first;
        event.otherSolid = &second;
        event.point = point;
        event.normal = normalOnB;
        event.depth = depth;
        accept1 = first.notifyContact(event);
        event.solid = &second;
        event.otherSolid = &first;
        event.normal = Vec3(-normalOnB.x, -normalOnB.y, -normalOnB.z);
        accept2 = second.notifyContact(event);
        if (!accept1 && !accept2) {
            return ContactPush::NONE;
        }
    }
    return choosePush(first, second, accept1, accept2);
}

void BulletContactRules::markPoint(btManifoldPoint& point, const Material& first,
                                   const Material& second, ContactPush push, float approachSpeed) {
    point.m_contactERP = ((first.solidness + second.solidness) * 0.5f) * 0.7f + 0.2f;
    point.m_contactCFM = 1e-8f;
    if (first.friction == 1.0f && second.friction == 1.0f) {
        point.m_combinedFriction = kUnlimitedFriction;
    } else {
        point.m_combinedFriction = first.friction * second.friction * kFrictionPerUnit;
    }
    const float bounce = (first.bounciness + second.bounciness) * 0.5f;
    point.m_combinedRestitution = approachSpeed > 10.0f - 10.0f * bounce ? bounce : 0.0f;
    point.m_combinedRollingFriction = 0.0f;
    point.m_combinedSpinningFriction = 0.0f;
    point.m_contactPointFlags = (point.m_contactPointFlags & ~kPushBits) | pushBits(push) |
                                BT_CONTACT_FLAG_HAS_CONTACT_ERP | BT_CONTACT_FLAG_HAS_CONTACT_CFM;
}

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
    if (!isAwakeBody(body0) && !isAwakeBody(body1)) {
        return;
    }
    // One pair of shapes per manifold: Bullet keeps a manifold for each pair
    // of children of compound shapes.
    const btManifoldPoint& first = manifold.getContactPoint(0);
    const BulletShape* shape0 = shapeOf(body0, first.m_index0);
    const BulletShape* shape1 = shapeOf(body1, first.m_index1);
    if (shape0 == nullptr || shape1 == nullptr) {
        return;
    }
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
    for (int i = 0; i < count; ++i) {
        btManifoldPoint& point = manifold.getContactPoint(i);
        const float speed =
            approachSpeed(body0, body1, point.getPositionWorldOnB(), point.m_normalWorldOnB);
        markPoint(point, shape0->material, shape1->material, push, speed);
    }
}

}  // namespace pelk
