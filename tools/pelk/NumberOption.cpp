/*
 * Builds CLI11 validators that turn a bad numeric option into a readable message, and reads an
 * "x,y,z" vector once its validator has passed it. Each validator returns an empty string to
 * accept a value and the message otherwise; the range is also shown in the option's help text.
 */
#include "NumberOption.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace pelktool {

namespace {

// Default stream formatting, so 1e6 shows as "1e+06" and 1e-6 as "1e-06".
std::string shown(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The whole text as one decimal number; false when anything else is in it.
bool readNumber(const std::string& text, double& value) {
    // An empty text would give strtod nothing to parse, so it is turned down here.
    if (text.empty()) {
        return false;
    }
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(start, &end);
    // Both the start and the end are checked: "12abc" stops at 'a' and fails, and "abc" leaves end
    // at start. strtod also accepts "nan", "inf" and leading spaces, which is why checkNumber then
    // tests the value.
    return end != start && *end == '\0';
}

std::string checkNumber(const std::string& text, double low, double high) {
    double value = 0.0;
    if (!readNumber(text, value)) {
        return "'" + text + "' is not a number";
    }
    // "1e999" overflows to infinity in strtod and is caught here, as are "nan" and "inf".
    if (!std::isfinite(value)) {
        return "'" + text + "' is not a finite number";
    }
    if (value < low || value > high) {
        return "'" + text + "' is outside " + shown(low) + " to " + shown(high);
    }
    return std::string();
}

}  // namespace

CLI::Validator finiteNumber(double low, double high) {
    return CLI::Validator([low, high](std::string& text) { return checkNumber(text, low, high); },
                          "NUMBER in " + shown(low) + ".." + shown(high));
}

CLI::Validator wholeNumber(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            // Only plain digits pass, so signs, spaces, decimal points and exponents are all
            // turned down before strtoull sees the text.
            const bool digits =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (!digits) {
                // A leading minus gets its own message because a negative count is the usual
                // mistake.
                if (!text.empty() && text[0] == '-') {
                    return "'" + text + "' is negative; a count of at least " +
                           std::to_string(low) + " is needed";
                }
                return "'" + text + "' is not a whole number";
            }
            errno = 0;
            const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
            // strtoull sets ERANGE past 20 digits. For wholeNumber(1, 1000000000), "0" passes the
            // digit test and is then turned down by the low bound.
            if (errno == ERANGE || value > static_cast<unsigned long long>(high) ||
                static_cast<long long>(value) < low) {
                return "'" + text + "' is outside " + std::to_string(low) + " to " +
                       std::to_string(high);
            }
            return std::string();
        },
        "COUNT in " + std::to_string(low) + ".." + std::to_string(high));
}

CLI::Validator vectorOfThree(double limit) {
    return CLI::Validator(
        [limit](std::string& text) -> std::string {
            std::string parts[3];
            size_t start = 0;
            for (int i = 0; i < 3; ++i) {
                const size_t comma = text.find(',', start);
                // Requires exactly two commas: a comma must be found in the first two rounds and
                // none in the third. "1,2" fails in the second round; "1,2,3,4" fails in the
                // third.
                if ((i < 2) != (comma != std::string::npos)) {
                    return "'" + text + "' is not three numbers x,y,z";
                }
                parts[i] = text.substr(start, i < 2 ? comma - start : std::string::npos);
                start = comma + 1;
            }
            // An empty part such as the middle one of "1,,3" fails in readNumber.
            for (const std::string& part : parts) {
                const std::string problem = checkNumber(part, -limit, limit);
                if (!problem.empty()) {
                    return problem;
                }
            }
            return std::string();
        },
        "X,Y,Z");
}

pelk::Vec3 readVector(const std::string& text) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    size_t start = 0;
    // Once no comma is left, start jumps to the end, so any remaining parts read as empty text and
    // become 0.
    for (float& value : v) {
        const size_t comma = text.find(',', start);
        value = static_cast<float>(std::strtod(text.substr(start, comma - start).c_str(), nullptr));
        start = comma == std::string::npos ? text.size() : comma + 1;
    }
    return pelk::Vec3(v[0], v[1], v[2]);
}

}  // namespace pelktool
