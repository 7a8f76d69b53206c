#pragma once

#include <ode/ode.h>

#include "pelk/joints/JointNames.h"

namespace pelk {

// Through which of ODE's calls a kind of joint whose axes turn (hinge,
// hinge-2, universal, ball) is built, driven and read. The kinds differ only
// in these values and in how they give ODE their axes (ODEAngularJoint).
struct ODEAxisTable {
    using VectorGetter = void (*)(dJointID, dVector3);

    JointNames names;
    // How many of the first axes ODE reports an angle for (not the hinge-2's
    // axle).
    int measuredAngles;
    // Whether the stops' stiffness also holds a suspension (the hinge-2's,
    // along its steering axis).
    bool suspension;

    dJointID (*create)(dWorldID, dJointGroupID);
    void (*setAnchor)(dJointID, dReal, dReal, dReal);
    VectorGetter anchor;
    // The ODE joint that carries the stops, drives and angles is the kind's
    // own, or the ball's angular motor; its parameters and readings by ODE
    // group.
    void (*setParam)(dJointID, int, dReal);
    dReal (*angle)(dJointID, int);
    dReal (*angleRate)(dJointID, int);
    // The axis of each ODE group; none for an axis ODE derives from the others
    // (the ball's middle one).
    VectorGetter axis[3];
};

}  // namespace pelk
