#pragma once

#include <cstdint>
#include <vector>

#include "app/demo/scene/FireHost.h"
#include "app/demo/scene/FireTally.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/DestructionListener.h"

namespace Ogre {
class Light;
class SceneManager;
class SceneNode;
}  // namespace Ogre

namespace pelk {
class Simulator;
}  // namespace pelk

class FlammableEntity;
class PhysicalEntity;

// The demo's one registry through which entities reach the simulator, the
// scene manager and the application's list of entities. It hands out the few
// dynamic lights the scene may have, sets flammable entities on fire and
// removes entities that have finished.
class SceneContext : public FireHost, public pelk::DestructionListener {
public:
    // At most this many dynamic lights exist at a time, the scene light included.
    static constexpr int MAX_LIGHTS = 5;

    static SceneContext& getInstance();

    SceneContext(const SceneContext&) = delete;
    SceneContext& operator=(const SceneContext&) = delete;

    // Binds the context to a scene: the simulator, the application's entity
    // list (which keeps owning its elements) and the scene manager. The light
    // counters start again from zero for every scene bound. The context hears
    // of the simulator's destroyed solids and has every entity let go of them;
    // binding another simulator (or none) stops that for the previous one, so
    // bind none before deleting a simulator.
    void initialise(pelk::Simulator* simulator, std::vector<PhysicalEntity*>* entities,
                    Ogre::SceneManager* sceneManager);

    pelk::Simulator* getSimulator() const { return simulator; }
    Ogre::SceneManager* getSceneManager() const { return sceneManager; }
    std::vector<PhysicalEntity*>* getEntities() const { return entities; }

    // A new light, or none when the budget is spent. Lights are named by the
    // number of the request ("1" for the first). An unforced request is granted
    // only on every fourth request overall.
    Ogre::Light* requestLight(bool force);

    // Sets the flammable entity on fire: a new fire at `offset` (in the frame of
    // the entity's solid) is appended to the entity list.
    void ignite(FlammableEntity* flammable, const pelk::Vec3& offset) override;

    // Every entity lets go of the solid.
    void onSolidDestroyed(pelk::Solid* solid) override;

    // Removes the first finished entity, if any: at most one per call.
    void removeFinished();
    // Fires removed by removeFinished since the process started.
    std::uint64_t getBurntOutFires() const { return burntOutFires.getCount(); }
    const FireTally& getFireTally() const { return burntOutFires; }

    // A new scene node under the root, remembered as part of the scene: the
    // nodes of solids, fires and the scene light. A finished fire's node
    // stays (empty) until the scene goes.
    Ogre::SceneNode* createNode();
    // Destroys every node made by createNode, with its child nodes and every
    // object still attached to them (meshes, lights, particle systems). The
    // entities that used them must be gone already.
    void destroyNodes();

    int getLightCount() const { return lightCount; }
    int getLightRequests() const { return lightRequests; }
    // A fire that gives its light back lowers the count.
    void releaseLight() override { --lightCount; }

private:
    SceneContext() = default;
    ~SceneContext() override = default;

    pelk::Simulator* simulator = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    std::vector<PhysicalEntity*>* entities = nullptr;
    int lightCount = 0;
    int lightRequests = 0;
    FireTally burntOutFires;
    std::vector<Ogre::SceneNode*> nodes;
};
