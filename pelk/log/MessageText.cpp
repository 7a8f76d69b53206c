/*
 * Formats through an ostringstream with default settings, so a float prints with at most six
 * significant digits and a vector prints as "(x, y, z)".
 */
#include "pelk/log/MessageText.h"

#include <sstream>

namespace pelk {

std::string messageText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string messageText(const Vec3& v) {
    return "(" + messageText(v.x) + ", " + messageText(v.y) + ", " + messageText(v.z) + ")";
}

}  // namespace pelk
