#pragma once

#include "pelk/blueprint/ShapeData.h"
#include "pelk/math/Matrix44.h"

namespace pelk {

// A mass and its inertia tensor about the body's origin, built the way the
// layer builds every body: a new body weighs 1 with a unit inertia, and each
// shape adds the mass of its volume at its offset. The centre of mass stays
// at the body's origin, so a shape away from it makes the body harder to turn
// but does not move its balance point. Computed in double and handed to
// Bullet as floats.
class BulletMass {
public:
    // The unit mass of a new body.
    static BulletMass unitBody();

    // The mass a box, sphere or capsule of the given description adds, about
    // its own centre; false for shapes without mass (planes, rays, zero size
    // or density).
    static bool ofShape(const ShapeData& shape, BulletMass& mass);

    // Turns the mass by the offset's rotation, then moves it by the offset's
    // translation (parallel axes).
    void placeAt(const Matrix44& offset);
    // Moves the mass by d in the body's frame; the inertia about the origin
    // widens, the mass stays.
    void translate(double dx, double dy, double dz);
    void add(const BulletMass& other);

    // Positive, and mass and moments of inertia no larger than 1e30.
    bool isUsable() const;

    double getMass() const { return mass_; }
    // Element (row, column) of the inertia tensor.
    double inertia(int row, int column) const { return inertia_[row][column]; }

private:
    double mass_ = 0.0;
    double inertia_[3][3] = {};
};

}  // namespace pelk
