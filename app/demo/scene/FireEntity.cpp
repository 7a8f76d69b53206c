/*
 * Runs one fire from ignition to removal. ignite takes a node and maybe a light from the host,
 * builds flame and smoke particles, and hands the fire to the host. Each update ages the fire,
 * steps it through its stages by age, moves its node to the target solid plus the rotated offset,
 * flickers the light and now and then probes for a touching flammable solid to set alight. A light
 * is given back in stage 4 through releaseLight, and the host hears of it. The destructor destroys
 * whatever light and particle systems are still held.
 */
#include "app/demo/scene/FireEntity.h"

#include <OgreLight.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo/scene/FireHost.h"
#include "app/demo/scene/FlammableEntity.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// A new pseudo-random number in [0, 1] at every call.
float randomUnit() {
    // Dividing by RAND_MAX lets both 0 and 1 come out.
    return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

float nextSpreadDelay() {
    // Seconds until the next spread attempt, from 3 to 8: a random 0.5 gives 5.5.
    return 3.0F + 5.0F * randomUnit();
}

// Particle systems need names unique in the engine: one counter for the process.
std::string nextParticleSystemName() {
    // Counts up from 1 for the whole process, so each fire takes two consecutive numbers as the
    // names of its two systems.
    static unsigned long counter = 0;
    ++counter;
    return std::to_string(counter);
}

const Ogre::ColourValue FIRE_COLOUR(1.0F, 0.5F, 0.0F, 1.0F);
constexpr float LIGHT_HEIGHT = 1.0F;
// Stage 1 spreads with the member's default radius of 0.2; stage 2 widens it and stage 3 narrows
// it back.
constexpr float STAGE_2_SPREAD_RADIUS = 0.3F;
constexpr float STAGE_3_SPREAD_RADIUS = 0.2F;

}  // namespace

// The spread timer starts random, so a new fire waits 3 to 8 seconds before its first attempt.
FireEntity::FireEntity(Ogre::SceneNode* node, pelk::Simulator* simulator)
    : PhysicalEntity(node, simulator), spreadTimer(nextSpreadDelay()) {
    kind = FIRE_ENTITY;
}

FireEntity::~FireEntity() {
    releaseLight();
    // Particle systems are destroyed through the node's scene manager, so without a node they are
    // left as they are; the light uses its own manager instead.
    Ogre::SceneManager* sceneManager = node != nullptr ? node->getCreator() : nullptr;
    if (sceneManager != nullptr) {
        if (fireSystem != nullptr) {
            sceneManager->destroyParticleSystem(fireSystem);
        }
        if (smokeSystem != nullptr) {
            sceneManager->destroyParticleSystem(smokeSystem);
        }
    }
}

void FireEntity::ignite(FlammableEntity* flammable, const pelk::Vec3& offset, FireHost& host,
                        pelk::Simulator* simulator) {
    if (flammable == nullptr || !host.hasScene()) {
        return;
    }
    // Marked burning before the fire exists, so the check in trySpreading never picks this entity
    // again.
    flammable->setBurning(true);
    Ogre::SceneNode* node = host.createNode();
    auto* fire = new FireEntity(node, simulator);
    fire->setHost(&host);
    fire->setTarget(flammable);
    // Particles go on the host's node before the fire is positioned or adopted; without a node
    // createParticles does nothing and the fire burns unseen.
    fire->createParticles();
    fire->setOffset(offset);
    // Forced while only the scene light exists, so the first fire always glows.
    Ogre::Light* light = host.requestLight(host.getLightCount() < 2);
    if (light != nullptr) {
        fire->setLight(light);
    }
    // From here the host holds the fire, and it is updated from the next pass over the entities.
    host.adopt(fire);
}

void FireEntity::setTarget(FlammableEntity* newTarget) {
    target = newTarget;
}

void FireEntity::setHost(FireHost* newHost) {
    host = newHost;
}

void FireEntity::setOffset(const pelk::Vec3& newOffset) {
    offset = newOffset;
}

void FireEntity::createParticles() {
    if (node == nullptr) {
        return;
    }
    Ogre::SceneManager* sceneManager = node->getCreator();
    fireSystem = sceneManager->createParticleSystem(nextParticleSystemName(), "fireParticles");
    smokeSystem = sceneManager->createParticleSystem(nextParticleSystemName(), "smokeParticles");
    // Sprites have no closed volume: casting stencil shadows from them would be
    // wrong and costly.
    fireSystem->setCastShadows(false);
    smokeSystem->setCastShadows(false);
    node->attachObject(fireSystem);
    node->attachObject(smokeSystem);
}

void FireEntity::setParticleSpeed(float factor) {
    // Each of the two systems is skipped when absent, and its factor is set only when it differs.
    for (Ogre::ParticleSystem* system : {fireSystem, smokeSystem}) {
        if (system != nullptr && system->getSpeedFactor() != factor) {
            system->setSpeedFactor(factor);
        }
    }
}

void FireEntity::setLight(Ogre::Light* newLight) {
    if (newLight == nullptr) {
        return;
    }
    newLight->setType(Ogre::Light::LT_POINT);
    newLight->setDiffuseColour(FIRE_COLOUR);
    newLight->setSpecularColour(1.0F, 0.5F, 0.0F);
    // Range 300 with purely linear falloff: constant 0, linear 1, quadratic 0.
    newLight->setAttenuation(300.0F, 0.0F, 1.0F, 0.0F);
    light = newLight;
    if (node != nullptr) {
        // The fire's node never turns, so a child one unit up keeps the light
        // one unit above the flames.
        if (lightNode == nullptr) {
            // Made only once, so a second granted light reuses the same child node.
            lightNode = node->createChildSceneNode(Ogre::Vector3(0.0F, LIGHT_HEIGHT, 0.0F));
        }
        lightNode->attachObject(light);
    }
}

void FireEntity::update(float dt) {
    elapsed += dt;
    // The stage comes first, so a light dropped in stage 4 is no longer flickered in that same
    // update.
    advanceStage();
    followTarget();
    if (light != nullptr) {
        flicker(dt);
    }
    if (spreading) {
        trySpreading(dt);
    }
}

void FireEntity::advanceStage() {
    // At most one stage per update: a fire in stage 1 with elapsed at 50 reaches stage 2 in this
    // update and stage 3 in the next.
    switch (stage) {
        case 1:
            if (elapsed > STAGE_2_AGE) {
                stage = 2;
                spreadRadius = STAGE_2_SPREAD_RADIUS;
                // Stage 2 doubles the sprites, stage 3 halves them back to their first size, and
                // stage 4 halves the smoke once more.
                scaleParticles(fireSystem, 2.0F);
                scaleParticles(smokeSystem, 2.0F);
            }
            break;
        case 2:
            if (elapsed > STAGE_3_AGE) {
                stage = 3;
                if (target != nullptr && target->getSolid() != nullptr) {
                    // From stage 3 the burning solid is no longer static, so the simulation can
                    // move it.
                    target->getSolid()->setStatic(false);
                }
                spreadRadius = STAGE_3_SPREAD_RADIUS;
                scaleParticles(fireSystem, 0.5F);
                scaleParticles(smokeSystem, 0.5F);
            }
            break;
        case 3:
            if (elapsed > STAGE_4_AGE) {
                stage = 4;
                spreading = false;
                // Flames stop emitting while the smoke goes on until stage 5.
                stopEmitting(fireSystem);
                scaleParticles(smokeSystem, 0.5F);
                // The host is told only when this fire actually held a light.
                if (light != nullptr) {
                    releaseLight();
                    if (host != nullptr) {
                        host->releaseLight();
                    }
                }
            }
            break;
        case 4:
            if (elapsed > STAGE_5_AGE) {
                stage = 5;
                stopEmitting(smokeSystem);
            }
            break;
        default:
            // After the last stage the fire only waits to be flagged as finished for the scene to
            // remove it.
            if (elapsed > FINISHED_AGE) {
                finished = true;
            }
            break;
    }
}

void FireEntity::followTarget() {
    // A target without a solid has nothing to follow: the fire stays put.
    if (target == nullptr || target->getSolid() == nullptr || node == nullptr) {
        return;
    }
    const pelk::Solid& solid = *target->getSolid();
    const pelk::Matrix44& m = solid.getTransform();
    const pelk::Point3 p = solid.getPosition();
    // Rotates the offset by the solid's 3×3 rotation, stored column by column, and adds the
    // solid's position: an unrotated solid at (1,0,0) with offset (0,2,0) puts the fire at
    // (1,2,0).
    const Ogre::Vector3 position(p.x + m[0] * offset.x + m[4] * offset.y + m[8] * offset.z,
                                 p.y + m[1] * offset.x + m[5] * offset.y + m[9] * offset.z,
                                 p.z + m[2] * offset.x + m[6] * offset.y + m[10] * offset.z);
    node->setPosition(position);
}

void FireEntity::flicker(float dt) {
    flickerTimer -= dt;
    if (flickerTimer > 0.0F) {
        return;
    }
    // Brightness from 0.5 to 1.1; every channel, alpha included, is scaled by it.
    const float v = 0.5F + 0.6F * randomUnit();
    light->setDiffuseColour(Ogre::ColourValue(1.0F * v, 0.5F * v, 0.0F * v, 1.0F * v));
    // The next change comes 0.01 to 0.1 seconds later.
    flickerTimer = 0.01F + 0.09F * randomUnit();
}

void FireEntity::trySpreading(float dt) {
    spreadTimer -= dt;
    // The timer is reset only after an attempt, so while node, simulator or host is missing it
    // stays below zero and the check repeats every update.
    if (spreadTimer >= 0.0F || node == nullptr || simulator == nullptr || host == nullptr) {
        return;
    }
    const Ogre::Vector3& c = node->getPosition();
    pelk::Matrix44 probeTransform;
    probeTransform.translate(c.x, c.y, c.z);
    // A throwaway sphere of spreadRadius at the fire's position, used only to find touching solids
    // and destroyed before any ignition.
    pelk::Solid* probe = simulator->createSolid(true, probeTransform, nullptr);
    probe->addSphere(spreadRadius, pelk::Matrix44(), pelk::defaultMaterial);
    std::vector<pelk::Solid*> found;
    simulator->findTouchingSolids(probe, found);
    simulator->destroySolid(probe);

    for (pelk::Solid* solid : found) {
        // The user data comes from setSolid, so a solid's user data is cast as its PhysicalEntity.
        auto* entity = static_cast<PhysicalEntity*>(solid->getUserData());
        if (entity == nullptr || entity->getKind() != FLAMMABLE_ENTITY) {
            continue;
        }
        auto* flammable = static_cast<FlammableEntity*>(entity);
        if (flammable->isBurning()) {
            continue;
        }
        // The new fire rides on its own solid: its offset is the spreading point
        // in that solid's frame, so the flames stay where they caught also on a
        // turned solid.
        const pelk::Matrix44 toLocal = pelk::inverse(solid->getTransform());
        pelk::Matrix44 point;
        point.translate(c.x, c.y, c.z);
        // Maps the fire's world position into the touched solid's frame; the translation part, at
        // indices 12 to 14, becomes the new fire's offset.
        const pelk::Matrix44 local = toLocal * point;
        ignite(flammable, pelk::Vec3(local[12], local[13], local[14]), *host, simulator);
        // At most one new fire per attempt.
        break;
    }
    // The timer restarts whether or not anything caught.
    spreadTimer = nextSpreadDelay();
}

void FireEntity::releaseLight() {
    if (light == nullptr) {
        return;
    }
    // Uses the light's own manager, so release works with or without the fire's node.
    Ogre::SceneManager* sceneManager = light->_getManager();
    if (sceneManager != nullptr) {
        sceneManager->destroyLight(light);
    }
    light = nullptr;
}

void FireEntity::scaleParticles(Ogre::ParticleSystem* system, float factor) {
    if (system == nullptr) {
        return;
    }
    system->setDefaultDimensions(system->getDefaultWidth() * factor,
                                 system->getDefaultHeight() * factor);
}

void FireEntity::stopEmitting(Ogre::ParticleSystem* system) {
    // A template without emitters has nothing to stop.
    if (system == nullptr || system->getNumEmitters() == 0) {
        return;
    }
    // Only emitter 0 is turned off; particles already emitted live out their time.
    system->getEmitter(0)->setEnabled(false);
}
