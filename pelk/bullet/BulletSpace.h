#pragma once

#include "pelk/world/Space.h"

namespace pelk {

class BulletHost;

// A space on Bullet is a record only: Bullet's broadphase, one dynamic tree
// over the whole world, needs no grouping of shapes, and spaces never
// changed which shapes collide. The record keeps the space's simulator, so
// that a solid refuses a space of another simulator, and its parent (null
// for the root space).
class BulletSpace : public Space {
public:
    BulletSpace(const BulletHost* owner, const BulletSpace* parent)
        : owner_(owner), parent_(parent) {}

    const BulletHost* getOwner() const { return owner_; }
    const BulletSpace* getParent() const { return parent_; }

private:
    const BulletHost* owner_;
    const BulletSpace* parent_;
};

}  // namespace pelk
