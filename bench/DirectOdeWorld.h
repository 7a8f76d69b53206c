#pragma once

#include <ode/ode.h>

#include <vector>

#include "PileLayout.h"
#include "pelk/ode/ODESpaceKind.h"
#include "pelk/world/Material.h"

// The benchmark scene written straight against ODE's C API, doing per step
// exactly the work the physics layer does: damping by hand, the collision
// pass with the layer's contact rules and surface, quick step with 20
// iterations, release of the contacts, the upper velocity limits and reading
// the poses back into float matrices, with a root space of the same kind.
// Like the layer, it leaves out the limits and the read-back of bodies that
// slept through the step.
// It is the yardstick for the layer's own cost.
class DirectOdeWorld {
public:
    explicit DirectOdeWorld(pelk::ODESpaceKind spaceKind = pelk::kDefaultRootSpaceKind);
    ~DirectOdeWorld();
    DirectOdeWorld(const DirectOdeWorld&) = delete;
    DirectOdeWorld& operator=(const DirectOdeWorld&) = delete;

    void addGroundPlane();
    void addBox(const BoxPose& pose);
    void step();

    int countAsleep() const;
    size_t numBodies() const { return bodies_.size(); }
    // The pose read back after the last step, column-major like the layer's.
    const float* getPose(size_t i) const { return bodies_[i].pose; }

private:
    struct Shape {
        pelk::Material material;
    };
    struct Body {
        dBodyID body = nullptr;
        dGeomID geom = nullptr;
        float linearDamping = 0.15f;
        float angularDamping = 0.15f;
        float pose[16] = {};
        bool asleepBeforeStep = false;
    };

    static void nearCallback(void* data, dGeomID o1, dGeomID o2);
    void collide(dGeomID o1, dGeomID o2);
    void damp(Body& b);
    void limitAndReadBack(Body& b);

    dWorldID world_;
    dSpaceID space_;
    dJointGroupID contacts_;
    dGeomID plane_ = nullptr;
    Shape planeShape_;
    // One record per geom, reached through the geom's data like the layer's
    // shape records; stable addresses, hence a vector of pointers.
    std::vector<Shape*> shapes_;
    std::vector<Body> bodies_;
};
