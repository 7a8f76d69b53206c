#pragma once

#include <memory>

#include "pelk/blueprint/ShapeData.h"

class btCollisionObject;
class btCollisionShape;

namespace pelk {

class BulletSolid;

// A shape description plus what Bullet knows of it. Boxes, spheres and
// capsules are collision shapes of their solid's body (children of its
// compound when the solid has several or one sits at an offset). A plane is
// a static collision object of its own, fixed in the world. A ray has nothing
// in Bullet's world: the simulator casts it every step.
//
// Every collision shape carries this record as its user pointer, which is how
// a contact finds its shapes and their materials; every collision object (a
// body or a plane) carries its solid.
struct BulletShape : public ShapeData {
    BulletSolid* solid = nullptr;
    std::unique_ptr<btCollisionShape> collisionShape;
    std::unique_ptr<btCollisionObject> planeObject;
    // Position among the children of the body's compound; -1 otherwise.
    int childIndex = -1;

    BulletShape();
    ~BulletShape();
    BulletShape(const BulletShape&) = delete;
    BulletShape& operator=(const BulletShape&) = delete;
};

}  // namespace pelk
