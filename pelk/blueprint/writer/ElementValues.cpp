/*
 * Reads a solid's and a joint's values back from an XmlSpans tree, where elements are integer
 * indices and a negative index marks an absent one. Every number goes through elementNumber, which
 * gives 0 for a missing element or attribute or an unusable value. Absent parts therefore leave
 * zeros or the SolidData and JointData defaults.
 */
#include "pelk/blueprint/writer/ElementValues.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "pelk/blueprint/BlueprintKeywords.h"

namespace pelk {

namespace {

Vec3 vec3(const XmlSpans& spans, int element) {
    return Vec3(elementNumber(spans, element, "x"), elementNumber(spans, element, "y"),
                elementNumber(spans, element, "z"));
}

Matrix44 offsetOf(const XmlSpans& spans, int offset) {
    Matrix44 m;
    // Transforms are applied onto one matrix in file order; any type but translate or rotate is
    // skipped.
    for (int t : spans.children(offset, "Transform")) {
        const std::string type = spans.value(t, "type");
        const Vec3 v = vec3(spans, t);
        if (type == "translate") {
            m.translate(v.x, v.y, v.z);
        } else if (type == "rotate") {
            // z, then y, then x: the order poseParts takes the rotation apart in.
            m.rotate(v.z, 0.0f, 0.0f, 1.0f);
            m.rotate(v.y, 0.0f, 1.0f, 0.0f);
            m.rotate(v.x, 1.0f, 0.0f, 0.0f);
        }
    }
    return m;
}

}  // namespace

float elementNumber(const XmlSpans& spans, int element, std::string_view name) {
    if (element < 0) {
        return 0.0f;
    }
    const XmlSpans::Attribute* a = spans.attribute(element, name);
    if (a == nullptr) {
        return 0.0f;
    }
    // The value lies in the file's text; its closing quote ends the number.
    const double number = std::strtod(spans.rawValue(*a).data(), nullptr);
    // A double beyond float range would become infinite in the cast, so it reads as 0, like inf
    // and nan.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return 0.0f;
    }
    return static_cast<float>(number);
}

SolidData solidValues(const XmlSpans& spans, int solid) {
    SolidData data;
    for (int p : spans.children(spans.firstChild(solid, "Params"), "Param")) {
        // Only each Param's first attribute decides what it sets; a Param without attributes is
        // skipped.
        const XmlSpans::Attribute* first = spans.firstAttribute(p);
        if (first == nullptr) {
            continue;
        }
        const std::string_view name = spans.attributeName(*first);
        if (name == "static") {
            // Or-ed, so a later static Param cannot clear an earlier "true".
            data.isStatic = data.isStatic || spans.value(*first) == "true";
        } else if (name == "lineardamping") {
            data.linearDamping = elementNumber(spans, p, name);
        } else if (name == "angulardamping") {
            data.angularDamping = elementNumber(spans, p, "value");
        }
    }
    const int offset = spans.firstChild(solid, "Offset");
    if (offset >= 0) {
        data.transform = offsetOf(spans, offset);
    }
    return data;
}

JointData jointValues(const XmlSpans& spans, int joint) {
    JointData data;
    const std::string type = spans.value(joint, "type");
    int axes = 0;
    // An unknown type keeps the default type and zero axes, so no axis elements are read.
    for (const JointKeyword& k : kJointKeywords) {
        if (type == k.keyword) {
            data.type = k.type;
            axes = k.axes;
        }
    }
    if (const int params = spans.firstChild(joint, "Params"); params >= 0) {
        data.kd = elementNumber(spans, params, "kd");
        data.ks = elementNumber(spans, params, "ks");
        data.breakThresh = elementNumber(spans, params, "breakThresh");
        data.accumThresh = elementNumber(spans, params, "accumThresh");
        const std::string mode = spans.value(params, "breakMode");
        for (const BreakKeyword& k : kBreakKeywords) {
            if (mode == k.keyword) {
                data.breakMode = k.mode;
            }
        }
    }
    const int anchor = spans.firstChild(joint, "Anchor");
    if (anchor >= 0) {
        const Vec3 a = vec3(spans, anchor);
        data.anchor = Point3(a.x, a.y, a.z);
    }
    for (int axis = 0; axis < axes; ++axis) {
        const int element = spans.firstChild(joint, kAxisElements[axis]);
        // A missing Direction gives (0, 0, 0), since elementNumber returns 0 for a negative index.
        data.axes[axis] = vec3(spans, spans.firstChild(element, "Direction"));
        const int limits = spans.firstChild(element, "Limits");
        if (limits >= 0) {
            data.limitsEnabled[axis] = true;
            data.limits[axis].low = elementNumber(spans, limits, "low");
            data.limits[axis].high = elementNumber(spans, limits, "high");
        }
    }
    return data;
}

}  // namespace pelk
