#include "app/demo/scene/SceneContext.h"

#include <OgreMovableObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <string>
#include <utility>

#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/FlammableEntity.h"
#include "pelk/world/Simulator.h"

namespace {
// Only every fourth unforced request gets a light, so a spreading fire lights
// up the scene now and then without flooding it with lights.
constexpr int UNFORCED_LIGHT_PERIOD = 4;

// Destroys the node, its children and everything attached to any of them.
void destroyNodeTree(Ogre::SceneNode* node) {
    Ogre::SceneManager* manager = node->getCreator();
    while (node->numChildren() > 0) {
        destroyNodeTree(static_cast<Ogre::SceneNode*>(node->getChild(0)));
    }
    while (node->numAttachedObjects() > 0) {
        Ogre::MovableObject* object = node->detachObject(static_cast<unsigned short>(0));
        manager->destroyMovableObject(object);
    }
    manager->destroySceneNode(node);
}
}  // namespace

SceneContext& SceneContext::getInstance() {
    static SceneContext context;
    return context;
}

void SceneContext::initialise(pelk::Simulator* newSimulator,
                              std::vector<PhysicalEntity*>* newEntities,
                              Ogre::SceneManager* newSceneManager) {
    if (simulator != nullptr && simulator->getDestructionListener() == this) {
        simulator->setDestructionListener(nullptr);
    }
    simulator = newSimulator;
    if (simulator != nullptr) {
        simulator->setDestructionListener(this);
    }
    entities = newEntities;
    sceneManager = newSceneManager;
    // Nodes of an earlier binding belong to whoever cleared that scene.
    nodes.clear();
    lightCount = 0;
    lightRequests = 0;
}

Ogre::Light* SceneContext::requestLight(bool force) {
    ++lightRequests;
    if (lightCount >= MAX_LIGHTS || sceneManager == nullptr) {
        return nullptr;
    }
    if (!force && lightRequests % UNFORCED_LIGHT_PERIOD != 0) {
        return nullptr;
    }
    Ogre::Light* light = sceneManager->createLight(std::to_string(lightRequests));
    ++lightCount;
    return light;
}

void SceneContext::ignite(FlammableEntity* flammable, const pelk::Vec3& offset) {
    if (flammable == nullptr || sceneManager == nullptr || entities == nullptr) {
        return;
    }
    flammable->setBurning(true);
    Ogre::SceneNode* node = createNode();
    auto* fire = new FireEntity(node, simulator);
    fire->setHost(this);
    fire->setTarget(flammable);
    fire->createParticles();
    fire->setOffset(offset);
    // Forced while only the scene light exists, so the first fire always glows.
    Ogre::Light* light = requestLight(lightCount < 2);
    if (light != nullptr) {
        fire->setLight(light);
    }
    entities->push_back(fire);
}

void SceneContext::onSolidDestroyed(pelk::Solid* solid) {
    if (entities == nullptr) {
        return;
    }
    for (size_t i = 0; i < entities->size(); ++i) {
        (*entities)[i]->forgetSolid(solid);
    }
}

Ogre::SceneNode* SceneContext::createNode() {
    if (sceneManager == nullptr) {
        return nullptr;
    }
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(
        Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    nodes.push_back(node);
    return node;
}

void SceneContext::destroyNodes() {
    for (Ogre::SceneNode* node : nodes) {
        destroyNodeTree(node);
    }
    nodes.clear();
}

void SceneContext::removeFinished() {
    if (entities == nullptr) {
        return;
    }
    for (size_t i = 0; i < entities->size(); ++i) {
        PhysicalEntity* entity = (*entities)[i];
        if (!entity->isFinished()) {
            continue;
        }
        if (entity->getKind() == FIRE_ENTITY) {
            burntOutFires.countOne();
            if (static_cast<FireEntity*>(entity)->getLight() != nullptr) {
                --lightCount;
            }
        }
        std::swap((*entities)[i], entities->back());
        delete entities->back();
        entities->pop_back();
        return;
    }
}
