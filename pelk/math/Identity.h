#pragma once

#include "pelk/math/Matrix44.h"

namespace pelk {

// Whether a transform is exactly the identity: a shape at the solid's own
// origin, which the engines and the saved file can then leave out.
inline bool isIdentity(const Matrix44& m) {
    const Matrix44 identity;
    for (int i = 0; i < 16; ++i) {
        if (m[i] != identity[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace pelk
