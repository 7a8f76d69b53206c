#pragma once

namespace pelk {

// How a kind of joint whose axes turn (hinge, hinge-2, universal, ball) uses
// the six dofs of its Bullet constraint, and the names its messages go under.
// The kinds differ only in these values (BulletAngularJoint).
struct BulletAxisTable {
    // The kind's functions as its messages name them.
    const char* constructor;
    const char* setKd;
    const char* setKs;
    const char* setAxisLimits;
    const char* setAxisDriveSpeed;
    const char* setAxisDriveForce;
    // The kind's axes (1 to 3) and the angular dof each turns about. A kind
    // of one axis takes every axis index as that axis.
    int axisCount;
    int dof[3];
    // How many of the first axes have stops and bounce (the hinge-2's axle
    // turns freely, and its steering takes limits given for either axis).
    int limitedAxes;
    // A linear dof held by the stops' stiffness (the hinge-2's suspension
    // along its steering axis), or -1.
    int suspensionDof;
};

}  // namespace pelk
