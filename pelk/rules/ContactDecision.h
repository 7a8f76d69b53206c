#pragma once

#include "pelk/rules/ContactPush.h"
#include "pelk/rules/ContactSurface.h"

namespace pelk {

// What the layer decides for one pair of touching shapes: whom the contact
// pushes, and with what surface.
struct ContactDecision {
    ContactPush push = ContactPush::BOTH;
    ContactSurface surface;
};

}  // namespace pelk
