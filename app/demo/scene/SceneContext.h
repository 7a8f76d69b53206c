#pragma once

#include <cstdint>
#include <vector>

#include "app/demo/scene/FireTally.h"
#include "app/demo/scene/SceneStage.h"
#include "pelk/math/Vec3.h"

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
// removes entities that have finished. What the entities share (nodes,
// lights, the entity list) is its stage, which fires burn on and the
// simulator tells of destroyed solids.
class SceneContext {
public:
    // At most this many dynamic lights exist at a time, the scene light included.
    static constexpr int MAX_LIGHTS = SceneStage::MAX_LIGHTS;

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
    Ogre::SceneManager* getSceneManager() const { return stage.getSceneManager(); }
    std::vector<PhysicalEntity*>* getEntities() const { return stage.getEntities(); }

    // A new light, or none when the budget is spent. Lights are named by the
    // number of the request ("1" for the first). An unforced request is granted
    // only on every fourth request overall.
    Ogre::Light* requestLight(bool force) { return stage.requestLight(force); }

    // Sets the flammable entity on fire: a new fire at `offset` (in the frame of
    // the entity's solid) is appended to the entity list.
    void ignite(FlammableEntity* flammable, const pelk::Vec3& offset);

    // Removes the first finished entity, if any: at most one per call.
    void removeFinished();
    // Fires removed by removeFinished since the process started.
    std::uint64_t getBurntOutFires() const { return burntOutFires.getCount(); }
    const FireTally& getFireTally() const { return burntOutFires; }

    // A new scene node under the root, remembered as part of the scene: the
    // nodes of solids, fires and the scene light. A finished fire's node
    // stays (empty) until the scene goes.
    Ogre::SceneNode* createNode() { return stage.createNode(); }
    // Destroys every node made by createNode, with its child nodes and every
    // object still attached to them (meshes, lights, particle systems). The
    // entities that used them must be gone already.
    void destroyNodes() { stage.destroyNodes(); }

    int getLightCount() const { return stage.getLightCount(); }
    int getLightRequests() const { return stage.getLightRequests(); }
    // A fire that gives its light back lowers the count.
    void releaseLight() { stage.releaseLight(); }

private:
    SceneContext() = default;
    ~SceneContext() = default;

    pelk::Simulator* simulator = nullptr;
    SceneStage stage;
    FireTally burntOutFires;
};
