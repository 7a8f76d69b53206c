/*
 * Turns solid, shape and pose data into blueprint XML text, the inverse of what ElementValues.cpp
 * reads. Every number passes through blueprintNumber. poseParts splits a pose matrix into a
 * translation and three angles that "rotate" composes back as z, then y, then x. solidElement
 * builds a Solid from Params, an Offset and one single-line Shape per shape, leaving out defaults:
 * identity shape offsets, the default material, default damping and rotations that print as zero.
 */
#include "pelk/blueprint/writer/BlueprintText.h"

#include <charconv>
#include <cmath>

#include "pelk/blueprint/BlueprintKeywords.h"
#include "pelk/math/Identity.h"
#include "pelk/xml/XmlSpans.h"

namespace pelk {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// Below this a number is noise of the engine's arithmetic, not a place.
constexpr float kZero = 1e-7f;

// The value goes with the quote to XmlSpans::escape, and the leading space lets attributes be
// chained straight after a tag name.
std::string attribute(const std::string& name, const std::string& value, char quote) {
    return " " + name + "=" + quote + XmlSpans::escape(value, quote) + quote;
}

std::string numberAttribute(const std::string& name, float value, char quote) {
    return attribute(name, blueprintNumber(value), quote);
}

// Exact float comparison: a material that differs from defaultMaterial by any amount is written in
// full.
bool sameMaterial(const Material& a, const Material& b) {
    return a.solidness == b.solidness && a.friction == b.friction && a.bounciness == b.bounciness &&
           a.density == b.density;
}

// The compact Offset for inside a Shape has no line breaks: translate always, rotate only when
// isTurned.
std::string offsetElement(const Matrix44& pose, char quote) {
    const PoseParts parts = poseParts(pose);
    std::string text = "<Offset>" + transformElement("translate", parts.translation, quote);
    if (isTurned(parts)) {
        text += transformElement("rotate", parts.angles, quote);
    }
    return text + "</Offset>";
}

// Only the attributes of the shape's own type are written; a type outside these five cases gives a
// bare "<Dimensions/>".
std::string dimensions(const ShapeData& shape, char quote) {
    std::string text = "<Dimensions";
    switch (shape.type) {
        case BOX_SHAPE:
            text += numberAttribute("x", shape.dimensions.x, quote) +
                    numberAttribute("y", shape.dimensions.y, quote) +
                    numberAttribute("z", shape.dimensions.z, quote);
            break;
        case SPHERE_SHAPE:
            text += numberAttribute("radius", shape.radius, quote);
            break;
        case CAPSULE_SHAPE:
            text += numberAttribute("radius", shape.radius, quote) +
                    numberAttribute("length", shape.length, quote);
            break;
        case PLANE_SHAPE:
            text += numberAttribute("a", shape.a, quote) + numberAttribute("b", shape.b, quote) +
                    numberAttribute("c", shape.c, quote) + numberAttribute("d", shape.d, quote);
            break;
        case RAY_SHAPE:
            text += numberAttribute("originx", shape.origin.x, quote) +
                    numberAttribute("originy", shape.origin.y, quote) +
                    numberAttribute("originz", shape.origin.z, quote) +
                    numberAttribute("dirx", shape.direction.x, quote) +
                    numberAttribute("diry", shape.direction.y, quote) +
                    numberAttribute("dirz", shape.direction.z, quote) +
                    numberAttribute("length", shape.length, quote);
            break;
    }
    return text + "/>";
}

const char* shapeKeyword(ShapeType type) {
    for (const ShapeKeyword& k : kShapeKeywords) {
        if (k.type == type) {
            return k.keyword;
        }
    }
    // Any type missing from kShapeKeywords is written as "box".
    return "box";
}

std::string shapeElement(const ShapeData& shape, char quote) {
    std::string text = "<Shape" + attribute("type", shapeKeyword(shape.type), quote) + ">" +
                       dimensions(shape, quote);
    if (!isIdentity(shape.offset)) {
        text += offsetElement(shape.offset, quote);
    }
    if (!sameMaterial(shape.material, defaultMaterial)) {
        const Material& m = shape.material;
        text += "<Material" + numberAttribute("solidness", m.solidness, quote) +
                numberAttribute("friction", m.friction, quote) +
                numberAttribute("bounciness", m.bounciness, quote) +
                numberAttribute("density", m.density, quote) + "/>";
    }
    return text + "</Shape>";
}

}  // namespace

std::string blueprintNumber(float value) {
    // Negative zero and tiny values both land here, so "-0" is never written; e.g. -3.1e-09 gives
    // "0".
    if (!std::isfinite(value) || std::fabs(value) < kZero) {
        return "0";
    }
    // The shortest text that reads back as this float.
    char buffer[64];
    // 64 bytes hold any float: the fixed form of the largest, about 3.4e38, is 39 digits with no
    // fraction.
    const std::to_chars_result shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, shortest.ptr);
    // "3e+01" reads back right but is not how anyone writes 30: whole
    // numbers of any size are written out.
    if (text.find('e') != std::string::npos && std::fabs(value) >= 1.0f) {
        const std::to_chars_result fixed =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        text.assign(buffer, fixed.ptr);
    }
    return text;
}

PoseParts poseParts(const Matrix44& pose) {
    // pose = T * Rz(z) * Ry(y) * Rx(x); element (row r, column c) is 4c + r.
    // The angle about y from both its sine and its cosine, so that it keeps
    // its precision near a quarter turn. There x and z come from tiny
    // elements and are each imprecise; only their sum or difference is
    // known well. So z is taken from what is left once x is undone
    // (R * Rx(-x) = Rz(z) * Ry(y), whose middle column is (-sin z, cos z, 0)),
    // which keeps the pair consistent, whatever x came out as.
    const auto m = [&pose](int i) { return static_cast<double>(pose[i]); };
    // For the identity, cosY is 1 and all three angles come out 0 (z as -0, which blueprintNumber
    // prints as "0").
    PoseParts parts;
    parts.translation = Vec3(pose[12], pose[13], pose[14]);
    // Column 0 is (cos z cos y, sin z cos y, -sin y), so its first two entries give cos y as a
    // non-negative length, keeping y within -90 to 90 degrees.
    const double cosY = std::hypot(m(0), m(1));
    const double y = std::atan2(-m(2), cosY);
    // At a quarter turn about y, x and z cannot be told apart, so x is set to 0 and the whole turn
    // lands in z.
    const double x = cosY > 1e-6 ? std::atan2(m(6), m(10)) : 0.0;
    const double cx = std::cos(x);
    const double sx = std::sin(x);
    const double z = std::atan2(-(m(4) * cx - m(8) * sx), m(5) * cx - m(9) * sx);
    parts.angles = Vec3(static_cast<float>(x * kRadToDeg), static_cast<float>(y * kRadToDeg),
                        static_cast<float>(z * kRadToDeg));
    return parts;
}

// Compares printed text rather than raw angles, so angles that all print as "0" count as no
// rotation, matching what would be written.
bool isTurned(const PoseParts& parts) {
    return blueprintNumber(parts.angles.x) != "0" || blueprintNumber(parts.angles.y) != "0" ||
           blueprintNumber(parts.angles.z) != "0";
}

std::string transformElement(const char* type, const Vec3& v, char quote) {
    return "<Transform" + attribute("type", type, quote) + numberAttribute("x", v.x, quote) +
           numberAttribute("y", v.y, quote) + numberAttribute("z", v.z, quote) + "/>";
}

// Each child line starts with newline, indent and one unit, and Param and Transform lines go one
// unit deeper. With indent "  " and unit "  ", Solid sits at 2 spaces, Params and Offset at 4,
// each Param at 6.
std::string solidElement(const SolidData& solid, const Matrix44& pose,
                         const ElementLayout& layout) {
    const char q = layout.quote;
    const std::string inner = layout.newline + layout.indent + layout.unit;
    const std::string innermost = inner + layout.unit;
    std::string text = layout.indent + "<Solid" + attribute("name", solid.name, q) + ">";

    std::string params;
    if (solid.isStatic) {
        params += innermost + "<Param" + attribute("static", "true", q) + "/>";
    }
    for (const auto& [name, value] : solid.params) {
        params += innermost + "<Param" + attribute(name, value, q) + "/>";
    }
    // Compared exactly with a default-constructed SolidData, so only a changed damping adds a
    // Param.
    if (solid.linearDamping != SolidData().linearDamping) {
        params +=
            innermost + "<Param" + numberAttribute("lineardamping", solid.linearDamping, q) + "/>";
    }
    if (solid.angularDamping != SolidData().angularDamping) {
        // Written twice, as "angulardamping" and as "value"; solidValues reads it back from
        // "value".
        params += innermost + "<Param" +
                  numberAttribute("angulardamping", solid.angularDamping, q) +
                  numberAttribute("value", solid.angularDamping, q) + "/>";
    }
    if (!params.empty()) {
        text += inner + "<Params>" + params + inner + "</Params>";
    }

    // Unlike a shape's offset, the solid's Offset is always written, with at least its translate.
    const PoseParts parts = poseParts(pose);
    text += inner + "<Offset>" + innermost + transformElement("translate", parts.translation, q);
    if (isTurned(parts)) {
        text += innermost + transformElement("rotate", parts.angles, q);
    }
    text += inner + "</Offset>";
    for (const ShapeData& shape : solid.shapes) {
        text += inner + shapeElement(shape, q);
    }
    return text + layout.newline + layout.indent + "</Solid>";
}

}  // namespace pelk
