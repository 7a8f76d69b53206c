#pragma once

namespace Ogre {
class Camera;
}  // namespace Ogre

namespace pelk {
class Solid;
}  // namespace pelk

// The selected solid drawn round: the edges of a box about each of its
// shapes (the box itself, or the box a sphere or capsule fits in), in the
// shapes' own frames, so the outline turns with the solid. Drawn behind the
// panels, over the scene.
class SelectionOutline {
public:
    static void draw(const Ogre::Camera& camera, const pelk::Solid& solid);
};
