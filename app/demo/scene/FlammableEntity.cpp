/*
 * Sets the flammable kind at construction and keeps the burning flag that fires set and read.
 */
#include "app/demo/scene/FlammableEntity.h"

FlammableEntity::FlammableEntity(Ogre::SceneNode* node, pelk::Simulator* simulator)
    : PhysicalEntity(node, simulator) {
    kind = FLAMMABLE_ENTITY;
}

void FlammableEntity::setBurning(bool newBurning) {
    burning = newBurning;
}
