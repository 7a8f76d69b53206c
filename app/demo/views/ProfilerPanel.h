#pragma once

#include <array>
#include <cstddef>

#include "pelk/debug/StepStatistics.h"

// The profiler: graphs of where the last HISTORY frames went (the physics
// split into collision, solver and the layer's own work, then entity logic
// and rendering), the newest values with the largest of the window, and
// what the last step worked on.
class ProfilerPanel {
public:
    static constexpr size_t HISTORY = 300;

    // One frame's times, in milliseconds.
    struct Sample {
        float collision = 0.0F;
        float solver = 0.0F;
        float layer = 0.0F;
        float entities = 0.0F;
        float rendering = 0.0F;
    };

    enum Series { COLLISION, SOLVER, LAYER, ENTITIES, RENDERING, SERIES_COUNT };

    // A frame's physics from the simulator's statistics of its advance.
    void addPhysics(const pelk::StepStatistics& advance);
    // The same frame's entity logic, then its rendering, in seconds; the
    // rendering completes the frame.
    void addEntityTime(double seconds);
    void addRenderTime(double seconds);

    // Draws the panel at the top right, `drop` pixels lower than the corner.
    void draw(float drop) const;

    // Frames recorded so far, at most HISTORY.
    size_t getFrameCount() const { return count; }
    // The newest complete frame's value of a series, and the largest value
    // of the series in the window.
    float latest(Series series) const;
    float largest(Series series) const;
    const pelk::StepStatistics& getLastPhysics() const { return physics; }

private:
    float valueAt(Series series, size_t age) const;

    std::array<std::array<float, HISTORY>, SERIES_COUNT> values{};
    size_t next = 0;
    size_t count = 0;
    Sample current;
    pelk::StepStatistics physics;
};
