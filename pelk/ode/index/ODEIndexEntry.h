#pragma once

#include <vector>

namespace pelk {

struct ODEShapeData;

// What the shape index keeps of a solid: the solid's shapes, and the solid's
// place in the index's list of solids that moved since the last query (-1
// when not in it). The solid owns its entry; the index only points to it.
struct ODEIndexEntry {
    const std::vector<ODEShapeData*>* shapes = nullptr;
    int movedSlot = -1;
};

}  // namespace pelk
