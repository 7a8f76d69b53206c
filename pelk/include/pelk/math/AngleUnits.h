#pragma once

namespace pelk {

// The layer's angles are degrees; the engines work in radians. Both factors
// are the float nearest the true value, so a round trip stays close.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

}  // namespace pelk
