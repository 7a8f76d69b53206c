/*
 * Builds the mass of a body from its shapes: unitBody gives the starting mass, ofShape the mass of
 * one box, sphere or capsule about its own centre, placeAt turns and shifts that mass to the
 * shape's offset, and add sums it into the body. All inertia is kept about the body's origin, so
 * moving a mass widens its inertia by the parallel-axis term instead of shifting a centre of mass.
 * isUsable tells whether a result fits Bullet's floats.
 */
#include "pelk/bullet/BulletMass.h"

#include <cmath>

namespace pelk {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

BulletMass BulletMass::unitBody() {
    BulletMass m;
    m.mass_ = 1.0;
    for (int i = 0; i < 3; ++i) {
        m.inertia_[i][i] = 1.0;
    }
    return m;
}

bool BulletMass::ofShape(const ShapeData& shape, BulletMass& mass) {
    mass = BulletMass();
    const double density = shape.material.density;
    // The negated test also refuses a NaN density, as do the size tests below.
    if (!(density > 0.0)) {
        return false;
    }
    switch (shape.type) {
        case BOX_SHAPE: {
            const double x = shape.dimensions.x;
            const double y = shape.dimensions.y;
            const double z = shape.dimensions.z;
            if (!(x > 0.0 && y > 0.0 && z > 0.0)) {
                return false;
            }
            // For example, a 1 x 2 x 2 box of density 1 weighs 4 and gets inertia[0][0] = 4 / 12 *
            // (4 + 4), about 2.67.
            mass.mass_ = density * x * y * z;
            mass.inertia_[0][0] = mass.mass_ / 12.0 * (y * y + z * z);
            mass.inertia_[1][1] = mass.mass_ / 12.0 * (x * x + z * z);
            mass.inertia_[2][2] = mass.mass_ / 12.0 * (x * x + y * y);
            return true;
        }
        case SPHERE_SHAPE: {
            const double r = shape.radius;
            if (!(r > 0.0)) {
                return false;
            }
            // For example, r = 1 at density 1 weighs about 4.19, with each moment about 1.68.
            mass.mass_ = 4.0 / 3.0 * kPi * r * r * r * density;
            for (int i = 0; i < 3; ++i) {
                mass.inertia_[i][i] = 0.4 * mass.mass_ * r * r;
            }
            return true;
        }
        case CAPSULE_SHAPE: {
            // A cylinder along z with a hemisphere at each end.
            const double r = shape.radius;
            const double l = shape.length;
            // A length of 0 is allowed and gives exactly the sphere's mass and inertia.
            if (!(r > 0.0) || !(l >= 0.0)) {
                return false;
            }
            const double cylinder = kPi * r * r * l * density;
            const double caps = 4.0 / 3.0 * kPi * r * r * r * density;
            // Cylinder about its centre, plus both hemispheres carried out along z by parallel
            // axes.
            const double across = cylinder * (0.25 * r * r + l * l / 12.0) +
                                  caps * (0.4 * r * r + 0.375 * r * l + 0.25 * l * l);
            mass.mass_ = cylinder + caps;
            mass.inertia_[0][0] = across;
            mass.inertia_[1][1] = across;
            mass.inertia_[2][2] = (cylinder * 0.5 + caps * 0.4) * r * r;
            return true;
        }
        default:
            return false;
    }
}

void BulletMass::placeAt(const Matrix44& offset) {
    // I' = R I R^T, R being the offset's rotation (element (r, c) = 4c + r).
    double rotated[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                for (int l = 0; l < 3; ++l) {
                    sum += offset[4 * k + i] * inertia_[k][l] * offset[4 * l + j];
                }
            }
            rotated[i][j] = sum;
        }
    }
    // The result is copied only after it is complete, because the sums still read the old tensor.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            inertia_[i][j] = rotated[i][j];
        }
    }
    // The translation comes after the rotation, in the body's frame.
    translate(offset[12], offset[13], offset[14]);
}

void BulletMass::translate(double dx, double dy, double dz) {
    const double d[3] = {dx, dy, dz};
    const double lengthSquared = dx * dx + dy * dy + dz * dz;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Adds mass * (|d|^2 on the diagonal - d_i * d_j); a mass of 2 moved by (1, 0, 0)
            // gains 2 on [1][1] and [2][2] only.
            inertia_[i][j] += mass_ * ((i == j ? lengthSquared : 0.0) - d[i] * d[j]);
        }
    }
}

void BulletMass::add(const BulletMass& other) {
    mass_ += other.mass_;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            inertia_[i][j] += other.inertia_[i][j];
        }
    }
}

bool BulletMass::isUsable() const {
    // Bullet computes in float: weight (mass times gravity) and impulses must
    // stay finite, so masses and moments stay far below the float range.
    const double kMaxValue = 1e30;
    if (!std::isfinite(mass_) || mass_ <= 0.0 || mass_ > kMaxValue) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // Zero, negative or NaN moments are refused.
        if (!(inertia_[i][i] > 0.0)) {
            return false;
        }
        for (int j = 0; j < 3; ++j) {
            if (!std::isfinite(inertia_[i][j]) || std::fabs(inertia_[i][j]) > kMaxValue) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace pelk
