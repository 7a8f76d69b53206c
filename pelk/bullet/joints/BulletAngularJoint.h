#pragma once

#include "pelk/bullet/joints/BulletAxisTable.h"
#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/AxisJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A joint kind whose axes turn, on Bullet: the constraint's angular dofs are
// the kind's axes, the frame's x axis on solid 1 is axis 0 and its z axis on
// solid 2 the last axis. What each kind frees, limits and drives is its
// table (kTable, one per kind in the source file).
template <typename Kind>
class BulletAngularJoint : public BulletJoint, public AxisJoint<Kind> {
public:
    // axes: the kind's own axes, as its constructor takes them.
    template <typename... Axes>
    BulletAngularJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor,
                       const Axes&... axes)
        : AxisJoint<Kind>(kTable.names, s1, s2, axes...) {
        build(simulator, s1, s2, anchor);
    }
    ~BulletAngularJoint() override = default;

    void updateBreakState() override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;

private:
    static const BulletAxisTable kTable;

    void writeSetting(AxisSetting what, int axis, float value, float high) override;
    float readMotion(AxisReading what, int axis) override;
    void build(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor);
};

using BulletHingeJoint = BulletAngularJoint<HingeJoint>;
using BulletHinge2Joint = BulletAngularJoint<Hinge2Joint>;
using BulletUniversalJoint = BulletAngularJoint<UniversalJoint>;
using BulletBallJoint = BulletAngularJoint<BallJoint>;

template <>
const BulletAxisTable BulletAngularJoint<HingeJoint>::kTable;
template <>
const BulletAxisTable BulletAngularJoint<Hinge2Joint>::kTable;
template <>
const BulletAxisTable BulletAngularJoint<UniversalJoint>::kTable;
template <>
const BulletAxisTable BulletAngularJoint<BallJoint>::kTable;

extern template class BulletAngularJoint<HingeJoint>;
extern template class BulletAngularJoint<Hinge2Joint>;
extern template class BulletAngularJoint<UniversalJoint>;
extern template class BulletAngularJoint<BallJoint>;

}  // namespace pelk
