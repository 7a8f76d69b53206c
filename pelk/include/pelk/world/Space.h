#pragma once

namespace pelk {

// A collision space: a group of shapes that the engine tests against each
// other and against everything around the group. Only a handle here; the
// engine side adds its own space. Spaces are created and destroyed by their
// simulator only.
class Space {
public:
    Space() = default;
    virtual ~Space() = default;

    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;
};

}  // namespace pelk
