#pragma once

#include <ode/ode.h>

#include <unordered_set>
#include <vector>

#include "pelk/ode/index/BoundsTree.h"
#include "pelk/ode/index/ODEIndexEntry.h"

namespace pelk {

struct ODEShapeData;

// Every shape of a simulator in a bounds tree, so that the touching-solids
// query and the ray cast look only at shapes near them instead of at every
// geom of the root space. Each shape's box in the tree is its ODE bounds
// enlarged by a margin; it is renewed only when the shape has left it.
//
// The index learns of movement instead of looking for it: ODE reports each
// body its step moved, and the solids report the poses they push. Only the
// solids so marked are looked at before the next query, so sleeping and
// static solids cost nothing. Planes, whose bounds are infinite, stay out of
// the tree and are offered to every query.
class ODEShapeIndex {
public:
    // How far a shape's box in the tree reaches beyond its bounds, in world
    // units: a falling box leaves it only every few steps.
    static constexpr float kMargin = 0.1f;

    // The solids of the simulator: a query asks in constant time whether a
    // solid is one of them.
    void addSolid(const void* solid) { solids_.insert(solid); }
    bool holdsSolid(const void* solid) const { return solids_.count(solid) != 0; }

    void add(ODEShapeData* shape);
    void remove(ODEShapeData* shape);
    // The solid's shapes may have moved; looked at before the next query.
    void markMoved(ODEIndexEntry* solid);
    // Drops the solid and its place in the moved list (before it goes away).
    void forget(const void* solid, ODEIndexEntry* entry);

    // Shapes whose bounds overlap the geom's, by the same test ODE's spaces
    // make, without shapes of no size, in the order the tree yields them,
    // the unbounded ones last. The geom itself may be among them. For a ray the bounds are those of
    // the whole segment: ODE's narrow phase reports some hits (on boxes without thickness) outside
    // the bounds of the shape, which a tighter test along the segment would lose.
    void findOverlapping(dGeomID geom, std::vector<ODEShapeData*>& out);

    // True for a shape that has no size and that the queries leave out.
    static bool hasNoSize(const ODEShapeData& shape);

    size_t getNumIndexed() const;
    const BoundsTree& getTree() const { return tree_; }

private:
    void refresh();
    void place(ODEShapeData* shape);
    void addUnbounded(ODEShapeData* shape);
    void removeUnbounded(ODEShapeData* shape);
    void keepOverlapping(dGeomID geom, const std::vector<ODEShapeData*>& candidates,
                         std::vector<ODEShapeData*>& out) const;

    BoundsTree tree_;
    std::unordered_set<const void*> solids_;
    std::vector<ODEShapeData*> unbounded_;
    std::vector<ODEIndexEntry*> moved_;
    std::vector<ODEShapeData*> candidates_;
    unsigned long nextSerial_ = 0;
};

}  // namespace pelk
