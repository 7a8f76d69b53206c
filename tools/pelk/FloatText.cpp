/*
 * Turns floats and doubles into the shortest decimal text that reads back to the same value,
 * appending it to a caller's string so that rows can be built without temporaries.
 */
#include "FloatText.h"

#include <charconv>

namespace pelktool {

void appendFloat(std::string& out, float value) {
    char buffer[32];
    // With no format or precision given, std::to_chars writes the shortest round-trip form; 32
    // characters hold any float or double written this way.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string floatText(float value) {
    std::string out;
    appendFloat(out, value);
    return out;
}

void appendDouble(std::string& out, double value) {
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace pelktool
