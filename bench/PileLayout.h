#pragma once

#include <cstdint>
#include <vector>

// Where the boxes of a benchmark scene start. The same layout feeds the
// scene built through pelk and the one built directly on ODE, so both
// simulate the same motion.
struct BoxPose {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Rotation about (ax, ay, az) by angle degrees.
    float angle = 0.0f;
    float ax = 0.0f;
    float ay = 1.0f;
    float az = 0.0f;
};

// Fixed scene constants of every physics benchmark: the demo's gravity and
// step, unit boxes, the ground plane y = 0.
constexpr float kGravityY = -19.62f;
constexpr float kStepSize = 0.01f;
constexpr float kBoxSide = 1.0f;

// A loose block of tilted unit boxes about eight layers high, centred above
// the origin, that collapses into a pile on the ground within half a second.
std::vector<BoxPose> pileLayout(int count);

// Unit boxes standing apart on the ground in a square grid, at rest.
std::vector<BoxPose> restingLayout(int count);

// A small deterministic generator, so every run builds the same scene.
class LayoutRandom {
public:
    explicit LayoutRandom(uint32_t seed) : state_(seed) {}
    // Uniform in [lo, hi).
    float uniform(float lo, float hi);

private:
    uint32_t state_;
};
