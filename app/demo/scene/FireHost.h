#pragma once

namespace Ogre {
class Light;
class SceneNode;
}  // namespace Ogre

class PhysicalEntity;

// What a fire needs from the scene it burns in: a node to burn at, a light
// from the scene's few, a place in the entity list, and a way to give its
// light back. A fire that spreads lights the next one itself through its
// host; keeping the fire to this narrow view means the fire does not depend
// on the scene's registry, and the host never needs to know a fire.
class FireHost {
public:
    virtual ~FireHost() = default;

    // Whether the host is bound to a scene that fires can burn in.
    virtual bool hasScene() const = 0;
    // A new node of the scene, to put a fire at.
    virtual Ogre::SceneNode* createNode() = 0;
    // A light for a fire, or none when the scene's budget is spent; a forced
    // request is granted whenever the budget allows.
    virtual Ogre::Light* requestLight(bool force) = 0;
    // How many dynamic lights exist now, the scene light included.
    virtual int getLightCount() const = 0;
    // The new fire joins the scene's entities (and is updated from the next
    // pass over them on).
    virtual void adopt(PhysicalEntity* fire) = 0;
    // The fire has destroyed the light it was granted.
    virtual void releaseLight() = 0;

protected:
    FireHost() = default;
    FireHost(const FireHost&) = default;
    FireHost& operator=(const FireHost&) = default;
};
