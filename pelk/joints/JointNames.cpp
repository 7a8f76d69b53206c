/*
 * Builds every message origin as "pelk::" + engine class + "::" + member name; for "ODEHingeJoint"
 * the constructor's entry is "pelk::ODEHingeJoint::ODEHingeJoint".
 */
#include "pelk/joints/JointNames.h"

namespace pelk {

namespace {
std::string member(const std::string& engineClass, const std::string& function) {
    return "pelk::" + engineClass + "::" + function;
}
}  // namespace

JointNames::JointNames(const std::string& engineClass)
    : constructor(member(engineClass, engineClass)),
      setKd(member(engineClass, "setKd")),
      setKs(member(engineClass, "setKs")),
      setAxisLimits(member(engineClass, "setAxisLimits")),
      getAngle(member(engineClass, "getAngle")),
      setAxisDriveSpeed(member(engineClass, "setAxisDriveSpeed")),
      setAxisDriveForce(member(engineClass, "setAxisDriveForce")) {}

}  // namespace pelk
