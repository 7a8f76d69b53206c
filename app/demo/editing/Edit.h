#pragma once

#include <cstddef>
#include <string>

#include "app/demo/editing/SolidState.h"

class PhysicalEntity;

// One step of the editor's history: a solid (by the entity that shows it,
// which stays in the scene until the scene is built again) as it was before
// the edit and as the edit left it. Undoing brings back `before`, redoing
// `after`.
struct Edit {
    enum Kind { PLACE, THROW, DELETE, FREEZE, MOVE, CHANGE };

    Kind kind = PLACE;
    PhysicalEntity* entity = nullptr;
    std::string name;
    SolidState before;
    SolidState after;
    // Joints that went with a deleted solid: an undo does not bring them back.
    size_t jointsTaken = 0;
};
