#pragma once

#include <cstring>

#include "pelk/blueprint/JointData.h"
#include "pelk/blueprint/ShapeData.h"

namespace pelk {

// The words of the blueprint format, shared by the reader and the checker so
// that both always know the same ones. Compared exactly, case included.

struct ShapeKeyword {
    const char* keyword;
    ShapeType type;
};
inline constexpr ShapeKeyword kShapeKeywords[] = {{"box", BOX_SHAPE},
                                                  {"sphere", SPHERE_SHAPE},
                                                  {"capsule", CAPSULE_SHAPE},
                                                  {"plane", PLANE_SHAPE},
                                                  {"ray", RAY_SHAPE}};

struct JointKeyword {
    const char* keyword;
    JointType type;
    int axes;  // how many axis elements the joint needs
};
inline constexpr JointKeyword kJointKeywords[] = {
    {"hinge", HINGE_JOINT, 1},   {"universal", UNIVERSAL_JOINT, 2}, {"ball", BALL_JOINT, 3},
    {"slider", SLIDER_JOINT, 1}, {"hinge2", HINGE2_JOINT, 2},       {"fixed", FIXED_JOINT, 0}};

struct BreakKeyword {
    const char* keyword;
    JointBreakMode mode;
};
inline constexpr BreakKeyword kBreakKeywords[] = {{"unbreakable", UNBREAKABLE_MODE},
                                                  {"threshold", THRESHOLD_MODE},
                                                  {"accumulated", ACCUMULATED_MODE}};

inline constexpr const char* kTransformKeywords[] = {"translate", "rotate"};

inline constexpr const char* kAxisElements[3] = {"Axis0", "Axis1", "Axis2"};

// The attributes read as text; every other attribute is read as a number.
// A text that is empty counts as missing, a number that is empty reads as 0.
inline bool isTextAttribute(const char* name) {
    for (const char* text : {"name", "type", "name1", "name2", "breakMode"}) {
        if (std::strcmp(name, text) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace pelk
