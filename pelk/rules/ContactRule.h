#pragma once

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/rules/ContactDecision.h"
#include "pelk/rules/ContactPush.h"
#include "pelk/rules/ContactSide.h"
#include "pelk/rules/ContactSurface.h"
#include "pelk/world/EngineSolid.h"

namespace pelk {

struct Material;

// The layer's contact rules, the same on every engine:
// - each pair of touching shapes is offered to the listeners of both solids
//   once per step (one point of the pair, the second solid seeing the normal
//   reversed); a solid whose listener rejects is not pushed, and a pair both
//   reject has no contact; a dynamic solid against a static one is always
//   pushed unless both reject;
// - a body more than kMassRatioLimit times heavier than the other is not
//   pushed, and a rejecting body far lighter does not stop the other;
// - each point takes the surface of the two materials: error reduction from
//   the solidness, a tiny softness, friction from the product of the two
//   frictions (unlimited when both are 1), and the mean bounciness, which
//   acts only when the bodies approach faster than 10 - 10 * bounce.
// An engine finds the touching pairs, asks this class, and translates the
// answer into its own contact parameters.
class ContactRule {
public:
    // A body more than this many times heavier than the other treats the
    // contact as if the other were not there.
    static constexpr double kMassRatioLimit = 1000.0;

    // The whole decision for a pair touching at point, with the normal
    // pointing from the second side towards the first.
    static ContactDecision decide(const ContactSide& first, const ContactSide& second,
                                  const Point3& point, const Vec3& normal, float depth);

    // Asks the listeners of both solids (when either has one); false when
    // both reject, and then nothing else about the pair matters. Most pairs
    // have no listener: they are answered here, without a call.
    static bool askListeners(const ContactSide& first, const ContactSide& second,
                             const Point3& point, const Vec3& normal, float depth, bool& accept1,
                             bool& accept2) {
        accept1 = true;
        accept2 = true;
        if (!first.solid->hasListener() && !second.solid->hasListener()) {
            return true;
        }
        return tellListeners(first, second, point, normal, depth, accept1, accept2);
    }
    // Whom the contact pushes, given the listeners' answers.
    static ContactPush push(const ContactSide& first, const ContactSide& second, bool accept1,
                            bool accept2);
    // The surface of a contact between two materials.
    static ContactSurface surface(const Material& first, const Material& second);

private:
    static bool tellListeners(const ContactSide& first, const ContactSide& second,
                              const Point3& point, const Vec3& normal, float depth, bool& accept1,
                              bool& accept2);
};

}  // namespace pelk
