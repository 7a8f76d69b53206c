#pragma once

#include <string>

namespace pelk {

// The names an engine's joint class reports its messages under
// ("pelk::ODEHingeJoint::setKd"): the engine class's, not the layer's kind.
struct JointNames {
    // engineClass: the class's name without its namespace ("ODEHingeJoint").
    explicit JointNames(const std::string& engineClass);

    std::string constructor;
    std::string setKd;
    std::string setKs;
    std::string setAxisLimits;
    std::string getAngle;
    std::string setAxisDriveSpeed;
    std::string setAxisDriveForce;
};

}  // namespace pelk
