#pragma once

#include "pelk/joints/AxisSetting.h"
#include "pelk/joints/BallJoint.h"
#include "pelk/joints/Hinge2Joint.h"
#include "pelk/joints/HingeJoint.h"
#include "pelk/joints/JointNames.h"
#include "pelk/joints/SliderJoint.h"
#include "pelk/joints/UniversalJoint.h"

namespace pelk {

// A joint kind with stops and drives (hinge, hinge-2, universal, ball,
// slider) as every engine carries it out. The checks, the names messages go
// under and which of the kind's axes a value reaches are decided here, once;
// the engine class only translates each setting and reading into its own
// calls and units.
//
// A kind of one axis takes every axis value as that axis; the others pass
// over values outside their axes. Only the first limitedAxes() axes have
// stops: the hinge-2's axle turns freely, and its steering takes limits
// given for either axis. Angles are asked of kinds that turn, distances of
// the slider; the other reading is the base's 0.
template <typename Kind>
class AxisJoint : public Kind {
public:
    // axes: the kind's own axes, as its constructor takes them.
    template <typename... Axes>
    AxisJoint(const JointNames& names, Solid* s1, Solid* s2, const Axes&... axes)
        : Kind(s1, s2, axes...), names_(names) {}

    void setKd(float kd) override;
    void setKs(float ks) override;
    void setAxisLimits(float low, float high, int axis) override;
    float getAngle(int axis) override;
    float getAngleSpeed(int axis) override;
    float getSlideDistance(int axis) override;
    float getSlideSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;

protected:
    // Hands the engine one setting in the layer's units: kd or ks for the
    // whole joint (`value`, axis -1), the limits of one of the kind's axes
    // (`value` to `high`), or its drive's speed or force (`value`).
    virtual void writeSetting(AxisSetting what, int axis, float value, float high) = 0;
    // A reading of one of the kind's axes in the layer's units.
    virtual float readMotion(AxisReading what, int axis) = 0;

    const JointNames& names() const { return names_; }
    // The kind's axis an axis value means, or -1 for none.
    int kindAxis(int axis) const;
    int limitedAxes() const { return this->getType() == HINGE2_JOINT ? 1 : this->getNumAxes(); }

private:
    bool turns() const { return this->getType() != SLIDER_JOINT; }
    float read(AxisReading what, int axis);

    const JointNames& names_;
};

extern template class AxisJoint<HingeJoint>;
extern template class AxisJoint<Hinge2Joint>;
extern template class AxisJoint<UniversalJoint>;
extern template class AxisJoint<BallJoint>;
extern template class AxisJoint<SliderJoint>;

}  // namespace pelk
