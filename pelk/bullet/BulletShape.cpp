/*
 * The shape's Bullet objects are destroyed here, where their types are complete.
 */
#include "pelk/bullet/BulletShape.h"

#include <btBulletCollisionCommon.h>

namespace pelk {

BulletShape::BulletShape() = default;

BulletShape::~BulletShape() = default;

}  // namespace pelk
