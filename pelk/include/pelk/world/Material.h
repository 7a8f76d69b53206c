#pragma once

namespace pelk {

// Surface and mass properties of one shape.
struct Material {
    float solidness = 0.5f;   // 0 soft .. 1 hard at contacts
    float friction = 0.5f;    // 1.0 on both shapes of a contact: unlimited friction
    float bounciness = 0.5f;  // restitution, 0 .. 1
    float density = 0.5f;     // mass per unit volume

    constexpr Material() = default;
    constexpr Material(float solidness_, float friction_, float bounciness_, float density_)
        : solidness(solidness_), friction(friction_), bounciness(bounciness_), density(density_) {}
};

// The material of every shape that names none. A compile-time constant, so a
// record built during static initialisation of another file already sees it.
inline constexpr Material defaultMaterial{0.8f, 1.0f, 0.15f, 0.2f};

}  // namespace pelk
