#include "app/demo/scene/SceneStage.h"

#include <OgreMovableObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <string>

#include "app/demo/scene/PhysicalEntity.h"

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

void SceneStage::bind(std::vector<PhysicalEntity*>* newEntities,
                      Ogre::SceneManager* newSceneManager) {
    entities = newEntities;
    sceneManager = newSceneManager;
    // Nodes of an earlier binding belong to whoever cleared that scene.
    nodes.clear();
    lightCount = 0;
    lightRequests = 0;
}

Ogre::Light* SceneStage::requestLight(bool force) {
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

Ogre::SceneNode* SceneStage::createNode() {
    if (sceneManager == nullptr) {
        return nullptr;
    }
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(
        Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    nodes.push_back(node);
    return node;
}

void SceneStage::destroyNodes() {
    for (Ogre::SceneNode* node : nodes) {
        destroyNodeTree(node);
    }
    nodes.clear();
}

void SceneStage::onSolidDestroyed(pelk::Solid* solid) {
    if (entities == nullptr) {
        return;
    }
    for (size_t i = 0; i < entities->size(); ++i) {
        (*entities)[i]->forgetSolid(solid);
    }
}
