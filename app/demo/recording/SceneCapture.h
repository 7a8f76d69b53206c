#pragma once

#include <OgreColourValue.h>
#include <OgreTexture.h>

#include <vector>

namespace Ogre {
class Camera;
class RenderTexture;
}  // namespace Ogre

// What a camera sees, without any overlay (statistics, panels, marks):
// renders the scene into a texture of its own and reads it back as RGB rows,
// top row first. Needs the engine while it lives.
class SceneCapture {
public:
    SceneCapture(Ogre::Camera* camera, int width, int height, const Ogre::ColourValue& background);
    ~SceneCapture();
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    // Renders the scene now and returns its pixels (width * 3 bytes a row).
    const std::vector<unsigned char>& capture();

    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    Ogre::TexturePtr texture;
    Ogre::RenderTexture* target = nullptr;
    int width;
    int height;
    std::vector<unsigned char> pixels;
};
