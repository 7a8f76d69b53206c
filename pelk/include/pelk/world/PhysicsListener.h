#pragma once

#include "pelk/world/ContactEvent.h"

namespace pelk {

class Joint;

// Told about the contacts of a solid and the break of a joint. Attached with
// setListener and never owned by what it listens to.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;

    // True lets the contact act on the listener's solid; false makes that
    // solid ignore it.
    virtual bool onContact(const ContactEvent& /*event*/) { return true; }

    // Called once, just before the simulator deletes the broken joint.
    virtual void onJointBreak(Joint* /*joint*/) {}
};

}  // namespace pelk
