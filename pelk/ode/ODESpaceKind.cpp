#include "pelk/ode/ODESpaceKind.h"

namespace pelk {

namespace {

// The quadtree is fixed in size: solids outside it all land in its root
// block, where every pair is tested. 512 units out from the origin hold any
// scene the playground builds.
constexpr dReal kQuadTreeHalfWidth = 512;
constexpr int kQuadTreeDepth = 6;

}  // namespace

dSpaceID createRootSpace(ODESpaceKind kind) {
    switch (kind) {
        case ODESpaceKind::SWEEP_AND_PRUNE:
            // y is up: the sweep runs across the ground first.
            return dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XZY);
        case ODESpaceKind::QUAD_TREE: {
            const dVector3 centre = {0, 0, 0, 0};
            // Half widths.
            const dVector3 extents = {kQuadTreeHalfWidth, kQuadTreeHalfWidth, kQuadTreeHalfWidth,
                                      0};
            return dQuadTreeSpaceCreate(nullptr, centre, extents, kQuadTreeDepth);
        }
        case ODESpaceKind::HASH:
            break;
    }
    dSpaceID space = dHashSpaceCreate(nullptr);
    dHashSpaceSetLevels(space, -5, 9);
    return space;
}

const char* spaceKindName(ODESpaceKind kind) {
    switch (kind) {
        case ODESpaceKind::SWEEP_AND_PRUNE:
            return "sweep and prune";
        case ODESpaceKind::QUAD_TREE:
            return "quadtree";
        case ODESpaceKind::HASH:
            break;
    }
    return "hash";
}

}  // namespace pelk
