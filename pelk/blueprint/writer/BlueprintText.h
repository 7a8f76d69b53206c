#pragma once

#include <string>

#include "pelk/blueprint/SolidData.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// How the blueprint writer spells what it writes, so that what it writes
// reads back as the same floats and passes the schema.

// The shortest decimal text that reads back as exactly this float (within
// 1e-7 of 0 it is "0", so that a pose at rest does not fill its file with
// noise such as "-3.1e-09"). Never an exponent form the schema refuses, and
// never "inf" or "nan": a value that is not finite is written as "0".
std::string blueprintNumber(float value);

// A pose as one translation followed by one rotation, as the reader composes
// them ("translate", then "rotate" about z, y and x): the rotation's three
// angles in degrees.
struct PoseParts {
    Vec3 translation;
    Vec3 angles;  // x, y, z as the "rotate" transform takes them
};
PoseParts poseParts(const Matrix44& pose);
// Whether the pose holds a rotation that is not the identity's.
bool isTurned(const PoseParts& parts);

// A "Transform" element of either kind, without line breaks.
std::string transformElement(const char* type, const Vec3& v, char quote);

// The layout of the elements a writer adds: the indentation of the element
// itself, one level of indentation more, the quote around values and the
// line break used in the file.
struct ElementLayout {
    std::string indent;
    std::string unit = "  ";
    char quote = '\'';
    std::string newline = "\n";
};
// A whole "Solid" element for a solid that has none yet, laid out as the
// shipped files lay them out; it starts with the indentation and ends with
// the closing tag (no line break after).
std::string solidElement(const SolidData& solid, const Matrix44& pose, const ElementLayout& layout);

}  // namespace pelk
