#pragma once

#include <string>

namespace pelktool {

// The shortest text that reads back as exactly the same float (strtof gives
// the same bits): "0.1", "-19.62", "1e-07", "nan", "inf". Appended to `out`.
void appendFloat(std::string& out, float value);
std::string floatText(float value);

// The same for a double.
void appendDouble(std::string& out, double value);

}  // namespace pelktool
