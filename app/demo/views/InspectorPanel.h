#pragma once

#include <map>
#include <string>
#include <vector>

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {
class Joint;
class Simulator;
class Solid;
}  // namespace pelk

// The inspector: the solid at the centre of the view (the first one a ray
// from the eye meets, the player's own body aside) with its name, mass,
// velocities, shapes and materials, static and sleep state, and its joints.
// Solids are named by the scene entity that shows them, joints by the
// blueprint that made them.
class InspectorPanel {
public:
    // How far the inspector looks.
    static constexpr float REACH = 100.0F;

    // One line of the panel and the colour it is shown in (PanelStyle's).
    struct Line {
        unsigned int colour;
        std::string text;
        bool operator==(const Line& o) const { return colour == o.colour && text == o.text; }
    };

    void setJointNames(const std::map<const pelk::Joint*, std::string>& names) {
        jointNames = names;
    }

    // The first solid along the ray that is not `ignored`, or none.
    static pelk::Solid* pick(pelk::Simulator& simulator, const pelk::Point3& origin,
                             const pelk::Vec3& direction, const pelk::Solid* ignored);

    // The panel's lines for the solid (or for nothing under the centre).
    std::vector<Line> describe(const pelk::Simulator& simulator, const pelk::Solid* solid) const;

    // The name a solid is shown by: its entity's, or "(unnamed)".
    static std::string nameOf(const pelk::Solid* solid);

    // Draws the lines at the bottom right and a cross at the centre of the view.
    static void draw(const std::vector<Line>& lines);

private:
    std::string jointName(const pelk::Joint* joint) const;

    std::map<const pelk::Joint*, std::string> jointNames;
};
