#pragma once

namespace pelk {

// How a contact between two materials behaves, in the layer's own units; each
// engine turns it into its contact parameters.
struct ContactSurface {
    // Error reduction (the share of the penetration corrected in one step)
    // and softness of the contact constraint.
    float erp = 0.0f;
    float cfm = 0.0f;
    // Friction is unlimited when both materials ask for it; otherwise it
    // grows with the product of the two frictions, which each engine scales
    // to its own notion of friction.
    bool unlimitedFriction = false;
    float frictionProduct = 0.0f;
    // The mean bounciness, which acts only when the bodies approach faster
    // than bounceSpeed.
    float bounce = 0.0f;
    float bounceSpeed = 0.0f;
};

}  // namespace pelk
