#pragma once

#include <cstdint>

// What a scene entity is. Code that needs to know the class of an entity reads
// its kind; there is no other type query.
enum EntityKind : std::int32_t {
    PLAIN_ENTITY = 0,      // PhysicalEntity
    FLAMMABLE_ENTITY = 1,  // FlammableEntity
    FIRE_ENTITY = 2,       // FireEntity
    PLAYER_ENTITY = 3,     // Player
};
