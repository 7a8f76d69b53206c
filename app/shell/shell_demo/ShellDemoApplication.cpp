/*
 * Builds the demo scene: an ambient level and one point light, a primitive cube and sphere placed
 * by a shared helper, then up to three engine meshes, each added only when some resource group
 * holds it.
 */
#include "app/shell/shell_demo/ShellDemoApplication.h"

#include <Ogre.h>

namespace {

// Meshes of the engine resources shown when present; the scene works without them.
constexpr const char* OPTIONAL_MESHES[] = {"box.mesh", "sphere.mesh", "barrel.mesh"};

// Hangs the entity on a new child of the root node at the given position, scales it evenly on all
// axes and tilts it by the same 30 degree yaw and 20 degree pitch as every other entity.
void placeEntity(Ogre::SceneManager* sceneManager, Ogre::Entity* entity,
                 const Ogre::Vector3& position, Ogre::Real scale) {
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(position);
    node->setScale(scale, scale, scale);
    node->yaw(Ogre::Degree(30));
    node->pitch(Ogre::Degree(20));
    node->attachObject(entity);
}

}  // namespace

void ShellDemoApplication::createScene() {
    sceneManager->setAmbientLight(Ogre::ColourValue(0.3F, 0.3F, 0.3F));
    Ogre::Light* light = sceneManager->createLight("ShellLight");
    light->setType(Ogre::Light::LT_POINT);
    light->setDiffuseColour(0.9F, 0.9F, 0.8F);
    Ogre::SceneNode* lightNode = sceneManager->getRootSceneNode()->createChildSceneNode();
    lightNode->setPosition(100, 200, 100);
    lightNode->attachObject(light);

    placeEntity(sceneManager, sceneManager->createEntity("ShellCube", Ogre::SceneManager::PT_CUBE),
                Ogre::Vector3(-60, 0, -300), 1.0F);
    placeEntity(sceneManager,
                sceneManager->createEntity("ShellSphere", Ogre::SceneManager::PT_SPHERE),
                Ogre::Vector3(80, 0, -300), 0.8F);

    Ogre::Real x = -120;
    for (const char* mesh : OPTIONAL_MESHES) {
        // Only meshes found in some group get an entity; an absent mesh is skipped and the scene
        // goes on without it.
        if (Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(mesh)) {
            placeEntity(sceneManager, sceneManager->createEntity(mesh), Ogre::Vector3(x, -80, -250),
                        10.0F);
        }
        // x advances by 120 even for a skipped mesh, so each mesh keeps its own slot: box at -120,
        // sphere at 0, barrel at 120.
        x += 120;
    }
}
