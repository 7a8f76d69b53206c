#include "pelk/ode/index/ODEShapeIndex.h"

#include <cmath>
#include <limits>

#include "pelk/ode/ODEShapeData.h"
#include "pelk/rules/ShapeInput.h"

namespace pelk {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Float bounds that contain the double bounds: rounded outwards.
float roundDown(dReal v) {
    auto f = static_cast<float>(v);
    if (static_cast<dReal>(f) > v) {
        f = std::nextafter(f, -kInfinity);
    }
    return f;
}

float roundUp(dReal v) {
    auto f = static_cast<float>(v);
    if (static_cast<dReal>(f) < v) {
        f = std::nextafter(f, kInfinity);
    }
    return f;
}

// The geom's ODE bounds widened by margin, in floats; false when they are
// not finite (planes, or sizes beyond the float range).
bool boundsOf(dGeomID geom, float margin, Bounds& out) {
    dReal aabb[6];
    dGeomGetAABB(geom, aabb);
    for (size_t a = 0; a < 3; ++a) {
        out.min[a] = roundDown(aabb[2 * a] - margin);
        out.max[a] = roundUp(aabb[2 * a + 1] + margin);
        if (!std::isfinite(out.min[a]) || !std::isfinite(out.max[a])) {
            return false;
        }
    }
    return true;
}

// The test ODE's spaces make before they hand a pair to the callback:
// touching bounds count as overlapping.
bool aabbsOverlap(dGeomID g1, dGeomID g2) {
    dReal a[6];
    dReal b[6];
    dGeomGetAABB(g1, a);
    dGeomGetAABB(g2, b);
    return !(a[0] > b[1] || a[1] < b[0] || a[2] > b[3] || a[3] < b[2] || a[4] > b[5] ||
             a[5] < b[4]);
}

}  // namespace

// ODE's hash space leaves out the geoms it finds to have no size (a box with
// a side of 0, a sphere or capsule of radius 0; not a geom transform around
// one) when it looks for partners; its simple spaces do not, and ODE's
// narrow phase stops the program on some of them (a ray against a sphere of
// radius 0). The queries leave them out wherever they are.
bool ODEShapeIndex::hasNoSize(const ODEShapeData& shape) {
    return shape.transformGeom == nullptr && hasZeroExtent(shape);
}

void ODEShapeIndex::add(ODEShapeData* shape) {
    shape->serial = nextSerial_++;
    Bounds fat;
    if (!boundsOf(shape->placedGeom(), kMargin, fat)) {
        addUnbounded(shape);
        return;
    }
    shape->proxy = tree_.insert(fat, shape);
}

void ODEShapeIndex::remove(ODEShapeData* shape) {
    if (shape->proxy != BoundsTree::kNullProxy) {
        tree_.remove(shape->proxy);
        shape->proxy = BoundsTree::kNullProxy;
    } else {
        removeUnbounded(shape);
    }
}

void ODEShapeIndex::addUnbounded(ODEShapeData* shape) {
    shape->proxy = BoundsTree::kNullProxy;
    shape->unboundedSlot = static_cast<int>(unbounded_.size());
    unbounded_.push_back(shape);
}

void ODEShapeIndex::removeUnbounded(ODEShapeData* shape) {
    const int slot = shape->unboundedSlot;
    if (slot < 0) {
        return;
    }
    unbounded_[slot] = unbounded_.back();
    unbounded_[slot]->unboundedSlot = slot;
    unbounded_.pop_back();
    shape->unboundedSlot = -1;
}

void ODEShapeIndex::markMoved(ODEIndexEntry* solid) {
    if (solid->movedSlot >= 0) {
        return;
    }
    solid->movedSlot = static_cast<int>(moved_.size());
    moved_.push_back(solid);
}

void ODEShapeIndex::forget(const void* solid, ODEIndexEntry* entry) {
    solids_.erase(solid);
    const int slot = entry->movedSlot;
    if (slot < 0) {
        return;
    }
    moved_[slot] = moved_.back();
    moved_[slot]->movedSlot = slot;
    moved_.pop_back();
    entry->movedSlot = -1;
}

// A shape still inside its box stays put; one that left it gets a new box,
// and one whose bounds stopped or started being finite changes lists.
void ODEShapeIndex::place(ODEShapeData* shape) {
    Bounds fat;
    const bool bounded = boundsOf(shape->placedGeom(), kMargin, fat);
    if (shape->proxy == BoundsTree::kNullProxy) {
        if (bounded) {
            removeUnbounded(shape);
            shape->proxy = tree_.insert(fat, shape);
        }
        return;
    }
    if (!bounded) {
        tree_.remove(shape->proxy);
        addUnbounded(shape);
        return;
    }
    Bounds tight;
    boundsOf(shape->placedGeom(), 0.0f, tight);
    if (!tree_.getBounds(shape->proxy).contains(tight)) {
        tree_.update(shape->proxy, fat);
    }
}

void ODEShapeIndex::refresh() {
    for (ODEIndexEntry* solid : moved_) {
        solid->movedSlot = -1;
        for (ODEShapeData* shape : *solid->shapes) {
            place(shape);
        }
    }
    moved_.clear();
}

void ODEShapeIndex::keepOverlapping(dGeomID geom, const std::vector<ODEShapeData*>& candidates,
                                    std::vector<ODEShapeData*>& out) const {
    for (ODEShapeData* shape : candidates) {
        if (!hasNoSize(*shape) && aabbsOverlap(shape->placedGeom(), geom)) {
            out.push_back(shape);
        }
    }
    for (ODEShapeData* shape : unbounded_) {
        if (!hasNoSize(*shape) && aabbsOverlap(shape->placedGeom(), geom)) {
            out.push_back(shape);
        }
    }
}

void ODEShapeIndex::findOverlapping(dGeomID geom, std::vector<ODEShapeData*>& out) {
    refresh();
    candidates_.clear();
    Bounds bounds;
    if (boundsOf(geom, 0.0f, bounds)) {
        tree_.query(bounds, [this](void* shape) {
            candidates_.push_back(static_cast<ODEShapeData*>(shape));
        });
    } else {
        // An unbounded probe (a plane) meets every shape.
        tree_.query(
            Bounds{{-kInfinity, -kInfinity, -kInfinity}, {kInfinity, kInfinity, kInfinity}},
            [this](void* shape) { candidates_.push_back(static_cast<ODEShapeData*>(shape)); });
    }
    keepOverlapping(geom, candidates_, out);
}

size_t ODEShapeIndex::getNumIndexed() const {
    return static_cast<size_t>(tree_.getProxyCount()) + unbounded_.size();
}

}  // namespace pelk
