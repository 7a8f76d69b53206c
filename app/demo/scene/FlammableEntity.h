#pragma once

#include "app/demo/scene/PhysicalEntity.h"

// A scene entity that fire can catch. It burns at most once: once a fire has
// been attached it stays burning, even after that fire has died.
class FlammableEntity : public PhysicalEntity {
public:
    FlammableEntity(Ogre::SceneNode* node, pelk::Simulator* simulator);

    void setBurning(bool burning);
    bool isBurning() const { return burning; }

private:
    bool burning = false;
};
