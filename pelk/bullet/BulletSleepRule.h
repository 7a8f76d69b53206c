#pragma once

namespace pelk {

// When resting bodies fall asleep, per simulator: Bullet keeps the time a
// body must rest in one variable for the whole process, so the world judges
// it itself from these values.
struct BulletSleepRule {
    bool enabled = true;
    // Speed below which a body counts as resting (length per second and
    // radians per second).
    float threshold = 0.1f;
    // How long a body must rest before it falls asleep, in seconds.
    float restTime = 0.3f;
};

}  // namespace pelk
