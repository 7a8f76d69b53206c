/*
 * Keeps one process-wide context, bound to the current scene's simulator, entity list and scene
 * manager. It routes the simulator's destroyed-solid notices to its stage, lights fires on that
 * stage, and removes finished entities one at a time, counting the fires among them.
 */
#include "app/demo/scene/SceneContext.h"

#include <utility>

#include "app/demo/scene/FireEntity.h"
#include "pelk/world/Simulator.h"

SceneContext& SceneContext::getInstance() {
    static SceneContext context;
    return context;
}

void SceneContext::initialise(pelk::Simulator* newSimulator,
                              std::vector<PhysicalEntity*>* newEntities,
                              Ogre::SceneManager* newSceneManager) {
    // The old simulator is detached only if its listener is still this stage, so a listener set by
    // something else is left alone.
    if (simulator != nullptr && simulator->getDestructionListener() == &stage) {
        simulator->setDestructionListener(nullptr);
    }
    simulator = newSimulator;
    if (simulator != nullptr) {
        simulator->setDestructionListener(&stage);
    }
    stage.bind(newEntities, newSceneManager);
}

void SceneContext::ignite(FlammableEntity* flammable, const pelk::Vec3& offset) {
    FireEntity::ignite(flammable, offset, stage, simulator);
}

void SceneContext::removeFinished() {
    std::vector<PhysicalEntity*>* entities = stage.getEntities();
    if (entities == nullptr) {
        return;
    }
    for (size_t i = 0; i < entities->size(); ++i) {
        PhysicalEntity* entity = (*entities)[i];
        if (!entity->isFinished()) {
            continue;
        }
        // A finished fire is counted, and if it still holds a light, that light's place in the
        // budget is given back.
        if (entity->getKind() == FIRE_ENTITY) {
            burntOutFires.countOne();
            if (static_cast<FireEntity*>(entity)->getLight() != nullptr) {
                stage.releaseLight();
            }
        }
        // Swap-and-pop: the finished entity goes to the back and is deleted there, so the order of
        // the remaining entities changes. Removing at most one per call keeps the loop's index
        // valid.
        std::swap((*entities)[i], entities->back());
        delete entities->back();
        entities->pop_back();
        return;
    }
}
