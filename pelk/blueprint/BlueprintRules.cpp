/*
 * Checks a read blueprint record by record for what instantiation would skip, replace or leave
 * out, and hands each finding to a Sink. check walks every solid, and each shape of it, then every
 * joint, then the spaces' solid lists. Each check builds a Report that stamps the finding with the
 * blueprint's file, the record's location and a path made from names. Joint checks run in stages,
 * and a joint the layer would not make gets no later finding. readerErrors_, set beforehand
 * through setReaderErrors, silences joints the reader cut short and the zero-size warning of
 * shapes at those locations.
 */
#include "pelk/blueprint/BlueprintRules.h"

#include <cmath>
#include <limits>

#include "pelk/blueprint/BlueprintKeywords.h"
#include "pelk/log/MessageText.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/JointAxis.h"
#include "pelk/rules/ShapeInput.h"

namespace pelk {

namespace {

// The layer's own limits, which its checks apply when a solid, shape or
// joint is built: poses and offsets beyond kMaxCoordinate (Finite.h) never
// reach the engine, and two joint axes closer than kParallelLimit
// (JointAxis.h) count as parallel.
constexpr double kFloatMax = std::numeric_limits<float>::max();
// Used only by massBound, for the sphere and capsule volumes.
constexpr double kPi = 3.14159265358979323846;

// Wraps a name in single quotes for messages, so an empty name shows as ''.
std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

// A usable size is finite and not negative. Zero passes here and is left to the zero-size warning,
// while NaN and infinities fail.
bool isSize(float v) {
    return isFinite(v) && v >= 0.0f;
}

// The type's word at the start of a message; any value outside the five known types reads as
// "Shape".
const char* typeName(ShapeType type) {
    switch (type) {
        case BOX_SHAPE:
            return "Box";
        case SPHERE_SHAPE:
            return "Sphere";
        case CAPSULE_SHAPE:
            return "Capsule";
        case PLANE_SHAPE:
            return "Plane";
        case RAY_SHAPE:
            return "Ray";
    }
    return "Shape";
}

// The sizes a shape is built from, as its message shows them.
std::string sizeText(const ShapeData& shape) {
    // Planes and unknown types have no sizes here and give empty text; a box lists its three
    // dimensions joined by " x ".
    switch (shape.type) {
        case BOX_SHAPE:
            return messageText(shape.dimensions.x) + " x " + messageText(shape.dimensions.y) +
                   " x " + messageText(shape.dimensions.z);
        case SPHERE_SHAPE:
            return "radius " + messageText(shape.radius);
        case CAPSULE_SHAPE:
            return "radius " + messageText(shape.radius) + ", length " + messageText(shape.length);
        case RAY_SHAPE:
            return "length " + messageText(shape.length);
        default:
            return std::string();
    }
}

// Whether every size the type is built from passes isSize. A plane or an unknown type has none to
// check and counts as usable, so callers test the type first.
bool sizesUsable(const ShapeData& shape) {
    switch (shape.type) {
        case BOX_SHAPE:
            return isSize(shape.dimensions.x) && isSize(shape.dimensions.y) &&
                   isSize(shape.dimensions.z);
        case SPHERE_SHAPE:
            return isSize(shape.radius);
        case CAPSULE_SHAPE:
            return isSize(shape.radius) && isSize(shape.length);
        case RAY_SHAPE:
            return isSize(shape.length);
        default:
            return true;
    }
}

// A ray counts as zero by its length alone, since checkShape judges its origin and direction.
// Every other type goes by hasZeroExtent.
bool hasZeroSize(const ShapeData& shape) {
    return shape.type == RAY_SHAPE ? shape.length == 0.0f : hasZeroExtent(shape);
}

// The types whose mass can count in a dynamic body; planes and rays add none.
bool hasMass(ShapeType type) {
    return type == BOX_SHAPE || type == SPHERE_SHAPE || type == CAPSULE_SHAPE;
}

// An upper bound of what an engine meets when it adds the shape's mass to
// its body: the mass, and the largest inertia value once the shape is
// turned and moved by its offset (the trace of its own inertia plus the
// mass times the squared offset distance). Both in double, as the engine
// computes them.
struct MassBound {
    double mass = 0.0;
    double inertia = 0.0;
};

// Both callers pass only boxes, spheres and capsules (each gates on hasMass), so the last branch
// is the capsule. The double arithmetic lets a product beyond float range show up as a large value
// that fitsEngine rejects.
MassBound massBound(const ShapeData& shape) {
    const double density = shape.material.density;
    MassBound b;
    double trace = 0.0;
    if (shape.type == BOX_SHAPE) {
        const double x = shape.dimensions.x;
        const double y = shape.dimensions.y;
        const double z = shape.dimensions.z;
        // Box: the mass is density times volume, and the trace of a solid box's inertia is m/6
        // times the sum of squared sides. For density 1 and sides 1, 2, 2 the mass is 4 and the
        // trace is 4/6 x 9 = 6.
        b.mass = density * x * y * z;
        trace = b.mass / 6.0 * (x * x + y * y + z * z);
    } else if (shape.type == SPHERE_SHAPE) {
        const double r = shape.radius;
        // Sphere: each diagonal inertia value is 0.4 m r², so the trace is 1.2 m r². Radius 1 at
        // density 1 gives a mass of about 4.19 and a trace of about 5.03.
        b.mass = density * 4.0 / 3.0 * kPi * r * r * r;
        trace = 1.2 * b.mass * r * r;
    } else {
        const double r = shape.radius;
        const double l = shape.length;
        // Capsule: a cylinder of radius r and length l, plus two hemispherical ends that together
        // weigh one sphere of radius r. across is the inertia about an axis at right angles to the
        // capsule and along is the inertia about its own axis; the trace counts across twice
        // because there are two such axes.
        const double cylinder = kPi * r * r * l * density;
        const double ends = 4.0 / 3.0 * kPi * r * r * r * density;
        b.mass = cylinder + ends;
        const double across = cylinder * (0.25 * r * r + l * l / 12.0) +
                              ends * (0.4 * r * r + 0.375 * r * l + 0.25 * l * l);
        const double along = (0.5 * cylinder + 0.4 * ends) * r * r;
        trace = 2.0 * across + along;
    }
    // Elements 12 to 14 of the offset are read as its translation. The shift adds the mass times
    // the squared distance, so a shape of mass 2 offset by (3, 4, 0) adds 2 x 25 = 50 to the
    // inertia bound.
    const double tx = shape.offset[12];
    const double ty = shape.offset[13];
    const double tz = shape.offset[14];
    b.inertia = trace + b.mass * (tx * tx + ty * ty + tz * tz);
    return b;
}

// The mass must be finite, above zero and within float range, and the inertia must be finite and
// within float range; NaN fails every one of these tests.
bool fitsEngine(const MassBound& b) {
    return std::isfinite(b.mass) && b.mass > 0.0 && b.mass <= kFloatMax &&
           std::isfinite(b.inertia) && b.inertia <= kFloatMax;
}

// An axis as the joint stores it (unitJointAxis), and whether the joint
// replaces the one given.
Vec3 jointAxis(const Vec3& axis, bool& replaced) {
    // unitJointAxis reports through fault whether it could use the axis. Any fault other than NONE
    // means the stored axis differs from the given one.
    AxisFault fault = AxisFault::NONE;
    const Vec3 unit = unitJointAxis(axis, fault);
    replaced = fault != AxisFault::NONE;
    return unit;
}

// The joint types whose anchor is read; for other types a non-finite anchor draws no warning.
bool usesAnchor(JointType type) {
    return type == HINGE_JOINT || type == UNIVERSAL_JOINT || type == BALL_JOINT ||
           type == HINGE2_JOINT;
}

// The "Dimensions" attributes of a shape's sizes that are zero, or that are
// negative or not finite, in reading order.
std::vector<std::string> sizeAttributes(const ShapeData& shape, bool zero) {
    // zero picks the test: exactly zero, where a negative zero also counts, or failing isSize. In
    // zero mode a capsule names only its radius, and its length is named only when it is negative
    // or not finite.
    auto bad = [zero](float v) { return zero ? v == 0.0f : !isSize(v); };
    std::vector<std::string> names;
    switch (shape.type) {
        case BOX_SHAPE:
            for (const auto& [name, value] :
                 {std::pair<const char*, float>{"x", shape.dimensions.x},
                  {"y", shape.dimensions.y},
                  {"z", shape.dimensions.z}}) {
                if (bad(value)) {
                    names.emplace_back(name);
                }
            }
            break;
        case SPHERE_SHAPE:
        case CAPSULE_SHAPE:
            if (bad(shape.radius)) {
                names.emplace_back("radius");
            }
            if (shape.type == CAPSULE_SHAPE && !zero && bad(shape.length)) {
                names.emplace_back("length");
            }
            break;
        case RAY_SHAPE:
            if (bad(shape.length)) {
                names.emplace_back("length");
            }
            break;
        default:
            break;
    }
    return names;
}

// Turns attribute names into pointers at an element in the form Pointer::from uses: "Dimensions"
// with {"x", "z"} gives "Dimensions@x" and "Dimensions@z".
std::vector<std::string> within(const std::string& element, const std::vector<std::string>& names) {
    std::vector<std::string> pointers;
    pointers.reserve(names.size());
    for (const std::string& name : names) {
        std::string pointer = element;
        pointer += '@';
        pointer += name;
        pointers.push_back(std::move(pointer));
    }
    return pointers;
}

// Lowers only an ASCII capital first letter, so "Box shape of solid 'a'" becomes "box shape of
// solid 'a'" and can follow "the ".
std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// A plain list of findings at their records' elements.
class ListSink : public BlueprintRules::Sink {
public:
    // Holds a reference to the caller's vector, which must outlive the sink; check(bp, out) makes
    // one on its own stack for the length of the call.
    explicit ListSink(std::vector<Diagnostic>& out) : out_(out) {}
    void add(Diagnostic finding, const SourceLocation& /*record*/,
             const BlueprintRules::Pointer& /*pointer*/) override {
        // The record location and the pointer are dropped, so each finding stays at its record's
        // line, column and name path.
        out_.push_back(std::move(finding));
    }

private:
    std::vector<Diagnostic>& out_;
};

}  // namespace

// One finding about one record: where it is and how to add findings.
struct BlueprintRules::Report {
    const Blueprint& bp;
    // The record's location. Every finding of this report is placed here, whatever its pointer
    // names.
    SourceLocation where;
    std::string path;
    Sink& sink;

    void add(DiagnosticSeverity severity, const std::string& message,
             const Pointer& pointer) const {
        Diagnostic d;
        d.file = bp.getSourceFile();
        d.line = where.line;
        // A location with no line (0 or below) also loses its column.
        d.column = where.line > 0 ? where.column : 0;
        d.severity = severity;
        d.message = message;
        d.elementPath = path;
        // The record's location and the pointer are passed beside the finding, so a sink has what
        // it needs to place it more exactly; ListSink ignores both.
        sink.add(d, where, pointer);
    }
    void error(const std::string& message, const Pointer& pointer = Pointer()) const {
        add(DIAGNOSTIC_ERROR, message, pointer);
    }
    void warning(const std::string& message, const Pointer& pointer = Pointer()) const {
        add(DIAGNOSTIC_WARNING, message, pointer);
    }
};

// Replaces any earlier set. The entries are (line, column) pairs, matched against the source
// locations of joints and shapes.
void BlueprintRules::setReaderErrors(std::set<std::pair<int, int>> errors) {
    readerErrors_ = std::move(errors);
}

void BlueprintRules::check(const Blueprint& bp, std::vector<Diagnostic>& out) const {
    // Appends after whatever out already holds.
    ListSink sink(out);
    check(bp, sink);
}

// Findings come out in this order: each solid with its shapes, then each joint, then the space
// lists.
void BlueprintRules::check(const Blueprint& bp, Sink& sink) const {
    for (const auto& entry : bp.getSolids()) {
        checkSolid(bp, entry.second, sink);
    }
    for (const auto& entry : bp.getJoints()) {
        checkJoint(bp, entry.second, sink);
    }
    checkSpaces(bp, sink);
}

void BlueprintRules::checkSolid(const Blueprint& bp, const SolidData& solid, Sink& sink) const {
    const std::string blueprintPath = "PelkBlueprint[" + bp.getName() + "]";
    const Report report{bp, solid.source, blueprintPath + "/Solid[" + solid.name + "]", sink};
    const std::string name = quoted(solid.name);
    // The two pose tests exclude each other, so a pose that is not finite gets only the first
    // warning.
    if (!isFinite(solid.transform)) {
        report.warning("Solid " + name + ": its pose is not finite; it starts at the origin",
                       {"Offset", {}, ""});
    } else if (!isInWorld(solid.transform)) {
        report.warning(
            "Solid " + name + " starts farther than 1e6 from the origin; it starts at the origin",
            {"Offset", {}, ""});
    }
    // Each damping has its own pointer. Linear damping is read from the lineardamping attribute of
    // its Param, and angular damping from the value attribute of its Param.
    const struct {
        const char* what;
        float value;
        const char* pointer;
    } dampings[] = {{"linear", solid.linearDamping, "Params/Param=lineardamping@lineardamping"},
                    {"angular", solid.angularDamping, "Params/Param=angulardamping@value"}};
    for (const auto& damping : dampings) {
        // Finiteness is tested before sign, so -inf draws the "not finite" warning rather than the
        // "uses 0" one.
        if (!isFinite(damping.value)) {
            report.warning(
                "Solid " + name + ": its " + damping.what + " damping is not finite; it is ignored",
                {damping.pointer, {}, ""});
        } else if (damping.value < 0.0f) {
            // Only a negative value carries its source attribute and a consequence, for when the
            // number came from text that was already reported.
            report.warning("Solid " + name + " has negative " + damping.what + " damping " +
                               messageText(damping.value) + "; the engine uses 0",
                           {damping.pointer,
                            {damping.pointer},
                            "solid " + name + " has negative " + damping.what +
                                " damping and the engine uses 0"});
        }
    }

    // Sums only the shapes that add mass on their own. Skipped are: shapes of a static solid,
    // planes and rays, an unusable or zero size, a density not above zero, and a shape too heavy
    // alone (warned in checkShape). For example, two shapes of mass 2e38 each fit a float alone,
    // but their total of 4e38 does not, so the solid draws one warning here.
    MassBound total;
    for (const ShapeData& shape : solid.shapes) {
        // checkShape runs for every shape, including those of a static solid.
        checkShape(bp, solid, shape, sink);
        if (!solid.isStatic && hasMass(shape.type) && sizesUsable(shape) && !hasZeroSize(shape) &&
            shape.material.density > 0.0f) {
            const MassBound b = massBound(shape);
            if (fitsEngine(b)) {
                total.mass += b.mass;
                total.inertia += b.inertia;
            }
        }
    }
    // The total.mass > 0 test keeps a solid with no massive shape from failing fitsEngine's
    // positive-mass test.
    if (total.mass > 0.0 && !fitsEngine(total)) {
        report.warning("Solid " + name +
                       " is too heavy for the engine in all; some of its mass is ignored");
    }
}

void BlueprintRules::checkShape(const Blueprint& bp, const SolidData& solid, const ShapeData& shape,
                                Sink& sink) const {
    const Report report{bp, shape.source,
                        "PelkBlueprint[" + bp.getName() + "]/Solid[" + solid.name + "]/Shape",
                        sink};
    // what opens each message ("Box shape of solid 'crate'"), and theShape opens each consequence
    // ("the box shape of solid 'crate'").
    const std::string what =
        std::string(typeName(shape.type)) + " shape of solid " + quoted(solid.name);
    const std::string theShape = "the " + lowerFirst(what);

    // In the order the engine checks, stopping where it leaves the shape out.
    if (shape.type == PLANE_SHAPE) {
        // A plane on a dynamic solid is an error but does not return, so its normal is still
        // checked below.
        if (!solid.isStatic) {
            report.error(what + ", which is not static: a plane belongs to a static solid");
        }
        const float a = shape.a;
        const float b = shape.b;
        const float c = shape.c;
        // The length is computed in float, so a component above about 1.8e19 squares to infinity
        // and makes the normal unusable.
        const float length = std::sqrt(a * a + b * b + c * c);
        if (!isFinite(length) || length == 0.0f || !isFinite(shape.d) ||
            !isFiniteMaterial(shape.material)) {
            // The normal's components are named as the source only when the length is zero. An
            // infinite or NaN normal, a bad d or a bad material points at Dimensions alone.
            report.error(what + " has no usable normal (a, b, c) or offset d; it is left out",
                         {"Dimensions",
                          length == 0.0f ? within("Dimensions", {"a", "b", "c"})
                                         : std::vector<std::string>(),
                          theShape + " has no usable normal and is left out"});
            return;
        }
    } else if (static_cast<int>(shape.type) < BOX_SHAPE ||
               static_cast<int>(shape.type) > RAY_SHAPE) {
        // Planes were handled above, so this catches values below BOX_SHAPE or above RAY_SHAPE. It
        // is a warning, unlike the errors that follow.
        report.warning("Shape of solid " + quoted(solid.name) + " has an unknown type " +
                       std::to_string(static_cast<int>(shape.type)) + "; it is left out");
        return;
    } else {
        // From here each failure returns, so a shape gets at most one of these errors, in this
        // order: sizes, offset finite, offset in world, material, ray origin and direction.
        if (!sizesUsable(shape)) {
            // The pointer aims at the first bad attribute, or at Dimensions when none is named.
            const std::vector<std::string> bad = within("Dimensions", sizeAttributes(shape, false));
            report.error(what + " has a negative or not finite size (" + sizeText(shape) +
                             "); it is left out",
                         {bad.empty() ? "Dimensions" : bad.front(), bad,
                          theShape + " has a negative size and is left out"});
            return;
        }
        if (!isFinite(shape.offset)) {
            report.error(what + ": its offset is not finite; it is left out", {"Offset", {}, ""});
            return;
        }
        if (!isInWorld(shape.offset)) {
            report.error(what + " is offset farther than 1e6 from its solid; it is left out",
                         {"Offset", {}, ""});
            return;
        }
        if (!isFiniteMaterial(shape.material)) {
            report.error(what + ": its material is not finite; it is left out",
                         {"Material", {}, ""});
            return;
        }
        // A ray needs a finite origin, a finite direction and a direction that is not all zeros;
        // its length was already checked with the sizes.
        if (shape.type == RAY_SHAPE && (!isFinite(shape.origin) || !isFinite(shape.direction) ||
                                        (shape.direction.x == 0.0f && shape.direction.y == 0.0f &&
                                         shape.direction.z == 0.0f))) {
            report.error(what + " has no usable origin and direction; it is left out",
                         {"Dimensions", within("Dimensions", {"dirx", "diry", "dirz"}),
                          theShape + " has no direction and is left out"});
            return;
        }
    }

    // The engine makes every shape that reaches this point; what follows are warnings about values
    // it replaces or ignores.
    const bool dynamic = !solid.isStatic;
    const bool zero = hasZeroSize(shape);
    // True for a box, sphere or capsule on a dynamic solid. A zero-size shape of a static solid is
    // still warned, but without the mass clause.
    const bool addsNoMass = dynamic && hasMass(shape.type);
    // A shape of a type the reader did not know has the sizes of none.
    if (zero && readerErrors_.count({shape.source.line, shape.source.column}) == 0) {
        const std::vector<std::string> zeros = within("Dimensions", sizeAttributes(shape, true));
        report.warning(what + " has zero size (" + sizeText(shape) + ")" +
                           (addsNoMass ? "; it adds no mass" : ""),
                       {zeros.empty() ? "Dimensions" : zeros.front(), zeros,
                        theShape + " has zero size" + (addsNoMass ? " and adds no mass" : "")});
    }
    // A zero-size shape was warned just above, so the density and weight checks skip it.
    if (addsNoMass && !zero) {
        // The negated comparison also catches NaN, which fails > 0.
        if (!(shape.material.density > 0.0f)) {
            report.warning(
                what + " has density " + messageText(shape.material.density) + "; it adds no mass",
                {"Material@density", {"Material@density"}, theShape + " adds no mass"});
        } else if (!fitsEngine(massBound(shape))) {
            report.warning(what + " is too heavy for the engine (density " +
                               messageText(shape.material.density) + ", " + sizeText(shape) +
                               "); it adds no mass",
                           {"Material@density", {}, ""});
        }
    }
    const Material& m = shape.material;
    // Each range test is a plain comparison, so NaN draws no warning. Solidness and bounciness
    // must lie in 0 to 1, and friction must only not be negative.
    const struct {
        const char* name;
        float value;
        bool outside;
        const char* range;
    } ranges[] = {
        {"solidness", m.solidness, m.solidness < 0.0f || m.solidness > 1.0f, " is outside 0 to 1"},
        {"bounciness", m.bounciness, m.bounciness < 0.0f || m.bounciness > 1.0f,
         " is outside 0 to 1"},
        {"friction", m.friction, m.friction < 0.0f, " is negative"}};
    for (const auto& r : ranges) {
        if (r.outside) {
            const std::string pointer = std::string("Material@") + r.name;
            report.warning(
                what + ": " + r.name + " " + messageText(r.value) + r.range,
                {pointer, {pointer}, "the " + std::string(r.name) + " of " + theShape + r.range});
        }
    }
}

void BlueprintRules::checkJoint(const Blueprint& bp, const JointData& joint, Sink& sink) const {
    // The reader already said why this joint was cut short.
    if (readerErrors_.count({joint.source.line, joint.source.column}) != 0) {
        return;
    }
    const Report report{bp, joint.source,
                        "PelkBlueprint[" + bp.getName() + "]/Joint[" + joint.name + "]", sink};
    // The later checks assume the joint is made. Each one reports on its own, so one joint can
    // draw several warnings.
    if (!checkJointIsMade(report, joint)) {
        return;
    }
    checkJointAxes(report, joint);
    checkJointParams(report, joint);
    checkJointLimits(report, joint);
    checkJointBreaking(report, joint);
}

bool BlueprintRules::checkJointIsMade(const Report& report, const JointData& joint) {
    const std::string name = quoted(joint.name);
    const std::string theJoint = "joint " + name;

    // Whether the joint is made at all, in the order the layer decides it.
    if (joint.solid1Name == joint.solid2Name) {
        // Two empty names are equal too, which is why the consequence then says the joint names no
        // solid.
        report.error(
            "Joint " + name + " joins solid " + quoted(joint.solid1Name) +
                " to itself; it is left out",
            {"Solids@name2",
             {"Solids@name2", "Solids@name1"},
             theJoint + (joint.solid1Name.empty() ? " names no solid and is left out"
                                                  : " joins solid " + quoted(joint.solid1Name) +
                                                        " to itself and is left out")});
        return false;
    }
    const auto& solids = report.bp.getSolids();
    const auto s1 = solids.find(joint.solid1Name);
    const auto s2 = solids.find(joint.solid2Name);
    // When both solids are absent, only the first is reported.
    if (s1 == solids.end() || s2 == solids.end()) {
        const bool first = s1 == solids.end();
        const std::string& absent = first ? joint.solid1Name : joint.solid2Name;
        const std::string pointer = first ? "Solids@name1" : "Solids@name2";
        report.error("Joint " + name + " refers to solid " + quoted(absent) +
                         ", which does not exist; it is left out",
                     {pointer,
                      {pointer},
                      theJoint + (absent.empty() ? " refers to no solid and is left out"
                                                 : " refers to solid " + quoted(absent) +
                                                       ", which does not exist, and is left out")});
        return false;
    }
    const bool static1 = s1->second.isStatic;
    const bool static2 = s2->second.isStatic;
    if (static1 && static2) {
        report.error("Joint " + name + " joins two static solids; it is left out",
                     {"Solids", {}, ""});
        return false;
    }
    // A fixed joint has no axes but is a known type; any other type with no axes is unknown.
    if (axisCountOf(joint.type) == 0 && joint.type != FIXED_JOINT) {
        report.error("Joint " + name + " has an unknown type " +
                     std::to_string(static_cast<int>(joint.type)) + "; it is left out");
        return false;
    }
    // This runs after the both-static test, so here exactly one of the solids is static.
    if (joint.type == HINGE2_JOINT && (static1 || static2)) {
        report.error("Joint " + name + " is a hinge2 joint, which needs two dynamic solids; it " +
                         "is left out",
                     {"Solids", {}, ""});
        return false;
    }
    return true;
}

void BlueprintRules::checkJointAxes(const Report& report, const JointData& joint) {
    const std::string name = quoted(joint.name);
    const std::string theJoint = "joint " + name;

    // What the joint replaces or ignores once it is made: its anchor and axes.
    if (usesAnchor(joint.type) && !isFinite(joint.anchor)) {
        report.warning(
            "Joint " + name +
                ": its anchor is not finite; the point midway between its solids is used",
            {"Anchor", {}, ""});
    }
    // Only the axes the type uses are checked. Each stored value is what unitJointAxis returns,
    // and the message says (1, 0, 0) is used when the given axis is replaced.
    const int used = axisCountOf(joint.type);
    Vec3 axes[3];
    for (int i = 0; i < used; ++i) {
        bool replaced = false;
        axes[i] = jointAxis(joint.axes[i], replaced);
        if (replaced) {
            const std::string direction = std::string(kAxisElements[i]) + "/Direction";
            report.warning("Joint " + name + ": axis " + std::to_string(i) + " " +
                               messageText(joint.axes[i]) + " has no direction; (1, 0, 0) is used",
                           {direction, within(direction, {"x", "y", "z"}),
                            "axis " + std::to_string(i) + " of " + theJoint +
                                " has no direction and (1, 0, 0) is used"});
        }
    }
    // A ball joint compares axis 0 with axis 2, and every other type compares it with axis 1. The
    // comparison uses the stored axes, so an axis replaced above is compared as replaced.
    const int other = joint.type == BALL_JOINT ? 2 : 1;
    if (used >= 2 && areParallel(axes[0], axes[other])) {
        const std::string direction = std::string(kAxisElements[other]) + "/Direction";
        const std::string turned =
            "axis " + std::to_string(other) + " is turned at right angles to axis 0";
        report.warning(
            "Joint " + name + ": axes 0 and " + std::to_string(other) + " are parallel; " + turned,
            {direction, within(direction, {"x", "y", "z"}),
             "axes 0 and " + std::to_string(other) + " of " + theJoint + " are parallel and " +
                 turned});
    }
}

void BlueprintRules::checkJointParams(const Report& report, const JointData& joint) {
    const std::string name = quoted(joint.name);
    const std::string theJoint = "joint " + name;

    const struct {
        const char* what;
        float value;
    } coefficients[] = {{"kd", joint.kd}, {"ks", joint.ks}};
    for (const auto& c : coefficients) {
        const std::string pointer = std::string("Params@") + c.what;
        // NaN is ignored rather than clamped. Any other value outside 0 to 1, infinities included,
        // is clamped: -0.5 gives "0 is used", while 2 or +inf gives "1 is used".
        if (std::isnan(c.value)) {
            report.warning("Joint " + name + ": " + c.what + " is not a number; it is ignored",
                           {pointer, {}, ""});
        } else if (c.value < 0.0f || c.value > 1.0f) {
            const char* used = c.value < 0.0f ? "0" : "1";
            std::string consequence = c.what;
            consequence += " of " + theJoint + " is outside 0 to 1 and ";
            consequence += used;
            consequence += " is used";
            report.warning("Joint " + name + ": " + c.what + " " + messageText(c.value) +
                               " is outside 0 to 1; " + used + " is used",
                           {pointer, {pointer}, consequence});
        }
    }
}

void BlueprintRules::checkJointLimits(const Report& report, const JointData& joint) {
    const std::string name = quoted(joint.name);
    const std::string theJoint = "joint " + name;

    // After the loop, axis holds the first axis without limits enabled, or 3 when all three have
    // them.
    int axis = 0;
    // Limits are read only up to the first axis without them. With enabled = {true, false, true},
    // axis 0 is checked, the loop stops at 1, and axis 2 draws the "ignored" warning below.
    for (; axis < 3 && joint.limitsEnabled[axis]; ++axis) {
        const JointLimits& limits = joint.limits[axis];
        const std::string element = std::string(kAxisElements[axis]) + "/Limits";
        // Finiteness is tested before order, so an infinite low limit draws only this warning.
        if (!isFinite(limits.low) || !isFinite(limits.high)) {
            report.warning("Joint " + name + ": the limits of axis " + std::to_string(axis) +
                               " are not finite; they are ignored",
                           {element, {}, ""});
        } else if (limits.low > limits.high) {
            report.warning("Joint " + name + ": low limit " + messageText(limits.low) +
                               " is above high limit " + messageText(limits.high) + " on axis " +
                               std::to_string(axis) + "; the limits are ignored",
                           {element, within(element, {"low", "high"}),
                            "the limits of axis " + std::to_string(axis) + " of " + theJoint +
                                " are the wrong way round and ignored"});
        }
    }
    for (int later = axis + 1; later < 3; ++later) {
        if (joint.limitsEnabled[later]) {
            report.warning("Joint " + name + ": the limits of axis " + std::to_string(later) +
                               " are ignored, since axis " + std::to_string(axis) + " has none",
                           {std::string(kAxisElements[later]) + "/Limits", {}, ""});
        }
    }
}

void BlueprintRules::checkJointBreaking(const Report& report, const JointData& joint) {
    const std::string name = quoted(joint.name);
    const std::string theJoint = "joint " + name;
    // Only the two threshold modes use breakThresh. Zero, a negative value and NaN all fail the >
    // 0 test.
    if ((joint.breakMode == THRESHOLD_MODE || joint.breakMode == ACCUMULATED_MODE) &&
        !(joint.breakThresh > 0.0f)) {
        report.warning(
            "Joint " + name + " breaks at its first step: its break threshold is " +
                messageText(joint.breakThresh),
            {"Params@breakThresh", {"Params@breakThresh"}, theJoint + " breaks at its first step"});
    }
}

void BlueprintRules::checkSpaces(const Blueprint& bp, Sink& sink) const {
    const auto& solids = bp.getSolids();
    const auto& spaces = bp.getSpaces();
    // Spaces are numbered from 1 in messages. Each finding goes to the blueprint's own location,
    // because a space entry here is only a list of names; a missing name listed twice draws two
    // warnings.
    for (size_t k = 0; k < spaces.size(); ++k) {
        for (const std::string& solidName : spaces[k]) {
            if (solids.count(solidName) != 0) {
                continue;
            }
            const Report report{bp, bp.getSourceLocation(), "PelkBlueprint[" + bp.getName() + "]",
                                sink};
            report.warning("Space " + std::to_string(k + 1) + " lists solid " + quoted(solidName) +
                           ", which does not exist; it is ignored");
        }
    }
}

}  // namespace pelk
