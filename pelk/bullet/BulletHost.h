#pragma once

#include <btBulletDynamicsCommon.h>

#include "pelk/bullet/BulletSleepRule.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class BulletSolid;

// What solids and joints on Bullet need of their simulator: its world, the
// shared bodies and shapes, its settings, and the list of solids whose rays
// it casts. The simulator is the only one; solids and joints know it through
// this, so that they need not know the simulator's whole class (which knows
// them).
class BulletHost {
public:
    // Null once the simulator has released its world.
    virtual btDiscreteDynamicsWorld* getDynamicsWorld() const = 0;
    // The immovable body that stands in for static solids in joints.
    virtual btRigidBody& getFixedBody() const = 0;
    // The shape of a solid without shapes of its own.
    virtual btCollisionShape& getEmptyShape() = 0;
    virtual BulletSleepRule getSleepRule() const = 0;
    virtual Vec3 getGravity() const = 0;
    virtual float getFixedStepSize() const = 0;
    // A solid that gained or lost its last ray shape.
    virtual void addRaySolid(BulletSolid* solid) = 0;
    virtual void removeRaySolid(BulletSolid* solid) = 0;

protected:
    BulletHost() = default;
    ~BulletHost() = default;
    BulletHost(const BulletHost&) = default;
    BulletHost& operator=(const BulletHost&) = default;
};

}  // namespace pelk
