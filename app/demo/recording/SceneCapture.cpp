/*
 * Renders a camera's view into an offscreen texture that each instance creates for itself, and
 * reads that texture back into a byte buffer the object owns. The constructor builds the texture,
 * its render target and a viewport for the camera. capture renders on demand and copies the result
 * out. The destructor detaches the viewport and removes the texture.
 */
#include "app/demo/recording/SceneCapture.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

namespace {
// Shared by all instances, so each texture gets its own resource name: the first is SceneCapture1,
// the next SceneCapture2.
int captureCount = 0;
}  // namespace

SceneCapture::SceneCapture(Ogre::Camera* camera, int width, int height,
                           const Ogre::ColourValue& background)
    : width(width), height(height) {
    texture = Ogre::TextureManager::getSingleton().createManual(
        "SceneCapture" + std::to_string(++captureCount),
        Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D,
        static_cast<Ogre::uint>(width), static_cast<Ogre::uint>(height), 0, Ogre::PF_X8R8G8B8,
        Ogre::TU_RENDERTARGET);
    target = texture->getBuffer()->getRenderTarget();
    // The target renders only when capture calls update, not with the window's frames, so it costs
    // nothing between captures.
    target->setAutoUpdated(false);
    Ogre::Viewport* viewport = target->addViewport(camera);
    // Statistics panels and other overlays stay out of the picture.
    viewport->setOverlaysEnabled(false);
    viewport->setBackgroundColour(background);
    // Three bytes a pixel, matching PF_BYTE_RGB in capture: 640 x 480 gives 921600 bytes.
    pixels.resize(static_cast<size_t>(width) * height * 3);
}

SceneCapture::~SceneCapture() {
    // The viewport is detached from the target before the texture that owns the target is removed.
    target->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(texture);
}

const std::vector<unsigned char>& SceneCapture::capture() {
    // false: renders without swapping buffers, since a render texture has nothing to present.
    target->update(false);
    Ogre::PixelBox box(static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height), 1,
                       Ogre::PF_BYTE_RGB, pixels.data());
    // Converts the texture's X8R8G8B8 contents to packed RGB in pixels, with the same box serving
    // as source region and destination.
    target->copyContentsToMemory(box, box);
    return pixels;
}
