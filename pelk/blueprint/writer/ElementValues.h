#pragma once

#include <string_view>

#include "pelk/blueprint/JointData.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/xml/XmlSpans.h"

namespace pelk {

// What a blueprint element holds, read from the file's text as the
// blueprint reader reads it, for the writer to compare with the world. Only
// the values a save may change are read; the reader's messages are not given
// again (the user heard them when the file was loaded).

// The attribute as a number the way the reader takes it: its numeric prefix,
// 0 when it has none, is missing, or is not a finite float.
float elementNumber(const XmlSpans& spans, int element, std::string_view name);
// A "Solid" element's pose, whether it is static, and its damping.
SolidData solidValues(const XmlSpans& spans, int solid);
// A "Joint" element's coefficients, breaking rule, anchor, axes and limits.
// Fields of a joint the reader would cut short keep their defaults.
JointData jointValues(const XmlSpans& spans, int joint);

}  // namespace pelk
