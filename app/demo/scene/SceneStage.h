#pragma once

#include <vector>

#include "app/demo/scene/FireHost.h"
#include "pelk/world/DestructionListener.h"

namespace Ogre {
class Light;
class SceneManager;
class SceneNode;
}  // namespace Ogre

class PhysicalEntity;

// What the scene's entities share: the scene manager with the nodes made for
// the scene, the few dynamic lights the scene may have, and the application's
// entity list. Fires burn on it (it is their host), and the simulator tells
// it of destroyed solids, which every entity then lets go of. It knows no
// kind of entity: the scene context builds on it.
class SceneStage : public FireHost, public pelk::DestructionListener {
public:
    // At most this many dynamic lights exist at a time, the scene light included.
    static constexpr int MAX_LIGHTS = 5;

    // Binds the stage to the application's entity list (which keeps owning
    // its elements) and the scene manager; the light counters start again
    // from zero.
    void bind(std::vector<PhysicalEntity*>* entities, Ogre::SceneManager* sceneManager);

    Ogre::SceneManager* getSceneManager() const { return sceneManager; }
    std::vector<PhysicalEntity*>* getEntities() const { return entities; }

    bool hasScene() const override { return sceneManager != nullptr && entities != nullptr; }
    // Lights are named by the number of the request ("1" for the first). An
    // unforced request is granted only on every fourth request overall.
    Ogre::Light* requestLight(bool force) override;
    int getLightCount() const override { return lightCount; }
    int getLightRequests() const { return lightRequests; }
    void releaseLight() override { --lightCount; }
    // Remembered as part of the scene: see destroyNodes.
    Ogre::SceneNode* createNode() override;
    void adopt(PhysicalEntity* fire) override { entities->push_back(fire); }
    // Destroys every node made by createNode, with its child nodes and every
    // object still attached to them (meshes, lights, particle systems). The
    // entities that used them must be gone already.
    void destroyNodes();

    // Every entity lets go of the solid.
    void onSolidDestroyed(pelk::Solid* solid) override;

private:
    Ogre::SceneManager* sceneManager = nullptr;
    std::vector<PhysicalEntity*>* entities = nullptr;
    int lightCount = 0;
    int lightRequests = 0;
    std::vector<Ogre::SceneNode*> nodes;
};
