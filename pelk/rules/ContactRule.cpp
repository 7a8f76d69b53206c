/*
 * Decides one contact between two solids. askListeners lets each solid's listener accept or reject
 * the contact. push turns those answers, the dynamic flags and the masses into which bodies move.
 * surface blends the two materials into constraint parameters. decide runs them in that order and
 * computes the surface even when nobody is pushed.
 */
#include "pelk/rules/ContactRule.h"

#include "pelk/world/ContactEvent.h"
#include "pelk/world/Material.h"

namespace pelk {

ContactDecision ContactRule::decide(const ContactSide& first, const ContactSide& second,
                                    const Point3& point, const Vec3& normal, float depth) {
    ContactDecision decision;
    bool accept1 = true;
    bool accept2 = true;
    // A pair that both listeners rejected gets NONE without reaching push.
    decision.push = askListeners(first, second, point, normal, depth, accept1, accept2)
                        ? push(first, second, accept1, accept2)
                        : ContactPush::NONE;
    decision.surface = surface(*first.material, *second.material);
    return decision;
}

bool ContactRule::tellListeners(const ContactSide& first, const ContactSide& second,
                                const Point3& point, const Vec3& normal, float depth, bool& accept1,
                                bool& accept2) {
    // One event serves both calls; only the solids and the normal's sign change for the second,
    // while point and depth stay.
    ContactEvent event;
    event.solid = first.solid;
    event.otherSolid = second.solid;
    event.point = point;
    event.normal = normal;
    event.depth = depth;
    accept1 = first.solid->notifyContact(event);
    event.solid = second.solid;
    event.otherSolid = first.solid;
    event.normal = -normal;
    accept2 = second.solid->notifyContact(event);
    return accept1 || accept2;
}

ContactPush ContactRule::push(const ContactSide& first, const ContactSide& second, bool accept1,
                              bool accept2) {
    if (first.dynamic && second.dynamic) {
        // Example: 2000 against 1 gives a ratio of 2000, so firstHeavy is set, and with accept2
        // the result is SECOND_ONLY.
        const double ratio = first.mass / second.mass;
        const bool firstHeavy = ratio > kMassRatioLimit;
        const bool secondHeavy = ratio < 1.0 / kMassRatioLimit;
        const bool pushFirst = accept1 && !firstHeavy;
        const bool pushSecond = accept2 && !secondHeavy;
        if (accept1 && accept2 && !firstHeavy && !secondHeavy) {
            return ContactPush::BOTH;
        }
        // Example: with equal masses and the first listener rejecting, pushSecond holds and
        // accept1 is false, so SECOND_ONLY.
        if (pushSecond && (firstHeavy || !accept1)) {
            return ContactPush::SECOND_ONLY;
        }
        if (pushFirst && (secondHeavy || !accept2)) {
            return ContactPush::FIRST_ONLY;
        }
        // Example: a 1-mass first side that rejects against a 2000-mass second gives a ratio of
        // 0.0005. secondHeavy is set and pushFirst is false, so nothing is pushed.
        return ContactPush::NONE;
    }
    // A static side never moves, and the contact acts on the other unless
    // both listeners rejected it (askListeners ended that pair before this):
    // a dynamic solid passes through a static one only when both agree.
    if (first.dynamic || second.dynamic) {
        return ContactPush::BOTH;
    }
    return ContactPush::NONE;
}

ContactSurface ContactRule::surface(const Material& first, const Material& second) {
    ContactSurface s;
    // The mean solidness is mapped linearly, so a mean of 0.5 gives 0.55 and a mean of 1 gives
    // 0.9.
    s.erp = ((first.solidness + second.solidness) * 0.5f) * 0.7f + 0.2f;
    s.cfm = 1e-8f;
    // Exact comparison: a friction of 0.999 on either side keeps friction limited.
    s.unlimitedFriction = first.friction == 1.0f && second.friction == 1.0f;
    s.frictionProduct = first.friction * second.friction;
    s.bounce = (first.bounciness + second.bounciness) * 0.5f;
    // A mean bounce of 0.4 gives 6, and a bounce of 1 gives 0.
    s.bounceSpeed = 10.0f - 10.0f * s.bounce;
    return s;
}

}  // namespace pelk
