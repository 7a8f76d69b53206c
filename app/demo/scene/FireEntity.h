#pragma once

#include "app/demo/scene/PhysicalEntity.h"
#include "pelk/math/Vec3.h"

namespace Ogre {
class Light;
class ParticleSystem;
class SceneNode;
}  // namespace Ogre

class FireHost;
class FlammableEntity;

// One fire burning on a flammable entity: flames and smoke riding on the
// burning solid, an optional flickering light, five timed stages (growing,
// burning down, going out) and now and then a new fire on a touching flammable
// solid. The fire has no solid of its own; it marks itself finished after 120
// seconds and the scene context then deletes it.
class FireEntity : public PhysicalEntity {
public:
    // Ends of the stages, in seconds of the fire's age.
    static constexpr float STAGE_2_AGE = 24.0F;
    static constexpr float STAGE_3_AGE = 48.0F;
    static constexpr float STAGE_4_AGE = 72.0F;
    static constexpr float STAGE_5_AGE = 96.0F;
    static constexpr float FINISHED_AGE = 120.0F;

    FireEntity(Ogre::SceneNode* node, pelk::Simulator* simulator);
    ~FireEntity() override;

    // Sets the flammable entity on fire: a new fire at `offset` (in the frame
    // of the entity's solid) with its flames and smoke, and a light when the
    // host grants one, joins the host's entities. Nothing happens without a
    // flammable entity or without a scene to burn in.
    static void ignite(FlammableEntity* flammable, const pelk::Vec3& offset, FireHost& host,
                       pelk::Simulator* simulator);

    // The scene the fire burns in (none: the fire neither spreads nor reports
    // giving its light back).
    void setHost(FireHost* host);
    FireHost* getHost() const { return host; }

    void setTarget(FlammableEntity* target);
    FlammableEntity* getTarget() const { return target; }
    // Where the fire sits relative to its target's solid, in the solid's own frame.
    void setOffset(const pelk::Vec3& offset);
    const pelk::Vec3& getOffset() const { return offset; }

    // Creates the flame and smoke systems and attaches them to the fire's node.
    void createParticles();
    Ogre::ParticleSystem* getFireSystem() const { return fireSystem; }
    Ogre::ParticleSystem* getSmokeSystem() const { return smokeSystem; }
    // How fast flames and smoke move against the frame time: 0 stops them,
    // 1 is normal speed.
    void setParticleSpeed(float factor);

    // Takes a light granted by the scene context (none leaves the fire dark).
    void setLight(Ogre::Light* light);
    Ogre::Light* getLight() const { return light; }

    void update(float dt) override;

    int getStage() const { return stage; }
    float getElapsed() const { return elapsed; }
    float getSpreadTimer() const { return spreadTimer; }
    float getSpreadRadius() const { return spreadRadius; }
    bool isSpreading() const { return spreading; }

private:
    void advanceStage();
    void followTarget();
    void flicker(float dt);
    void trySpreading(float dt);
    void releaseLight();
    static void scaleParticles(Ogre::ParticleSystem* system, float factor);
    static void stopEmitting(Ogre::ParticleSystem* system);

    Ogre::ParticleSystem* fireSystem = nullptr;
    Ogre::ParticleSystem* smokeSystem = nullptr;
    Ogre::Light* light = nullptr;
    Ogre::SceneNode* lightNode = nullptr;
    FireHost* host = nullptr;
    FlammableEntity* target = nullptr;
    pelk::Vec3 offset;
    float spreadTimer;
    float flickerTimer = 0.0F;
    float elapsed = 0.0F;
    int stage = 1;
    float spreadRadius = 0.2F;
    bool spreading = true;
};
