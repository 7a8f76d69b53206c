#pragma once

namespace pelk {

// What a solid on Bullet knows of a joint on it: when the solid's body goes,
// the joint lets go of both its solids.
class BulletJointLink {
public:
    virtual void detach() = 0;

protected:
    BulletJointLink() = default;
    ~BulletJointLink() = default;
    BulletJointLink(const BulletJointLink&) = default;
    BulletJointLink& operator=(const BulletJointLink&) = default;
};

}  // namespace pelk
