#pragma once

#include <string>
#include <vector>

#include "app/demo/scene/EntityKind.h"

namespace Ogre {
class SceneNode;
}  // namespace Ogre

namespace pelk {
class Simulator;
class Solid;
}  // namespace pelk

// Ties one physics solid to one engine scene node, so that what is drawn
// follows what is simulated. Neither the solid (the simulator's) nor the node
// (the engine's) is owned: the entity never destroys or detaches them.
class PhysicalEntity {
public:
    PhysicalEntity(Ogre::SceneNode* node, pelk::Simulator* simulator);
    virtual ~PhysicalEntity();
    PhysicalEntity(const PhysicalEntity&) = delete;
    PhysicalEntity& operator=(const PhysicalEntity&) = delete;

    // Once per frame with the elapsed time in seconds. The plain entity copies
    // its solid's pose to its node.
    virtual void update(float dt);

    // Updates every entity of the list once, in list order. An update may
    // append entities (a spreading fire does): they join in from the next
    // pass, and the list may grow meanwhile.
    static void updateAll(std::vector<PhysicalEntity*>& entities, float dt);

    // Binds the solid and makes this entity the solid's user data, which is how
    // a fire finds the entity of a solid it touches.
    void setSolid(pelk::Solid* solid);
    pelk::Solid* getSolid() const { return solid; }

    // The simulator is destroying `gone`: the entity lets go of every pointer
    // to it (its own solid, a solid it holds). Entities keep working without.
    virtual void forgetSolid(const pelk::Solid* gone);

    // The name the entity is shown by (its solid's name in the blueprint);
    // empty for entities made in code without one.
    void setName(const std::string& newName) { name = newName; }
    const std::string& getName() const { return name; }

    Ogre::SceneNode* getNode() const { return node; }
    pelk::Simulator* getSimulator() const { return simulator; }
    EntityKind getKind() const { return kind; }

    // True once the entity wants to be removed from the scene.
    bool isFinished() const { return finished; }

    // Pushes the solid away from the point (x, y, z) with a world force of the
    // given magnitude for 0.05 seconds. A solid exactly at the point gets no push.
    void pushFrom(float x, float y, float z, float magnitude);

protected:
    pelk::Solid* solid = nullptr;
    Ogre::SceneNode* node;
    EntityKind kind = PLAIN_ENTITY;
    pelk::Simulator* simulator;
    bool finished = false;
    std::string name;
};
