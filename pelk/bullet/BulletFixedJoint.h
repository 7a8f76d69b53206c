#pragma once

#include "pelk/FixedJoint.h"
#include "pelk/bullet/BulletJoint.h"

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
