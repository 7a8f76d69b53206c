#pragma once

#include "pelk/joints/JointNames.h"

namespace pelk {

// How a kind of joint whose axes turn (hinge, hinge-2, universal, ball) uses
// the six dofs of its Bullet constraint, and the names its messages go under.
// The kinds differ only in these values (BulletAngularJoint).
struct BulletAxisTable {
    JointNames names;
    // The angular dof each of the kind's axes turns about.
    int dof[3];
    // A linear dof held by the stops' stiffness (the hinge-2's suspension
    // along its steering axis), or -1.
    int suspensionDof;
};

}  // namespace pelk
