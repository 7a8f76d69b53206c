#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/FixedJoint.h"

namespace pelk {

// A fixed joint on Bullet: every axis of the constraint locked, keeping the
// two solids' relative pose from the moment of creation. Its kd, ks and
// limits are only recorded.
class BulletFixedJoint : public BulletJoint, public FixedJoint {
public:
    BulletFixedJoint(BulletHost& simulator, Solid* s1, Solid* s2);
    ~BulletFixedJoint() override = default;

    void updateBreakState() override;
};

}  // namespace pelk
