/*
 * Turns a blueprint XML file into named Blueprint records held by one shared manager. loadFile
 * reads the bytes itself, refuses a file over kMaxFileBytes or nested deeper than kMaxNesting,
 * parses it with TinyXML, and hands each PelkBlueprint child of the root to loadBlueprint and then
 * addBlueprint. The element loaders never stop a file: a missing attribute logs a warning and
 * reads as 0 or an empty string, and a bad element logs an error while the rest is still read.
 * Every message goes through logWarning or logError, and the origin strings below name the step
 * that raised it. loadBlueprint is const and stores nothing, so BlueprintChecker can run the same
 * reading without filling the manager.
 */
#include "pelk/BlueprintManager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <tinyxml.h>

#include "pelk/Log.h"
#include "pelk/XmlNesting.h"

namespace pelk {

namespace {

// Origins passed to the log, so that each warning or error names the reading step it came from.
const char* const kGetAttribute = "pelk::BlueprintManager::getAttribute";
const char* const kLoadFile = "pelk::BlueprintManager::loadFile";
const char* const kLoadOffset = "pelk::BlueprintManager::loadOffset";
const char* const kLoadShape = "pelk::BlueprintManager::loadShape";
const char* const kLoadJoint = "pelk::BlueprintManager::loadJoint";
const char* const kAddBlueprint = "pelk::BlueprintManager::addBlueprint";
const char* const kGetBlueprint = "pelk::BlueprintManager::getBlueprint";

// The smallest magnitude that rounds to infinity when stored as a float.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// Both arrays are indexed by the axis number 0 to 2 in loadAxis, so the missing-direction message
// always matches the element being read.
const char* const kAxisElements[3] = {"Axis0", "Axis1", "Axis2"};
const char* const kDirectionMissing[3] = {
    "Direction element \t\t\t\t\t\t\t missing from Axis0 element",
    "Direction element \t\t\t\t\t\t\t\tmissing from Axis1 element",
    "Direction element \t\t\t\t\t\t\t\t\tmissing from Axis2 element"};

// Gives the joint type for a type attribute, and how many Axis elements loadJoint then reads; for
// example "universal" reads Axis0 and Axis1.
struct JointKeyword {
    const char* keyword;
    JointType type;
    int axes;  // how many axis elements the joint needs
};
// Matched exactly and case-sensitively, so "Hinge" finds no entry and the joint is reported as
// invalid.
const JointKeyword kJointKeywords[] = {
    {"hinge", HINGE_JOINT, 1},   {"universal", UNIVERSAL_JOINT, 2}, {"ball", BALL_JOINT, 3},
    {"slider", SLIDER_JOINT, 1}, {"hinge2", HINGE2_JOINT, 2},       {"fixed", FIXED_JOINT, 0}};

struct BreakKeyword {
    const char* keyword;
    JointBreakMode mode;
};
// A missing breakMode reads as an empty string, which matches no entry, so it is rejected like a
// misspelt one.
const BreakKeyword kBreakKeywords[] = {{"unbreakable", UNBREAKABLE_MODE},
                                       {"threshold", THRESHOLD_MODE},
                                       {"accumulated", ACCUMULATED_MODE}};

// TOO_LARGE is kept apart from FAILED so that loadFile can name the size limit in its message.
enum class FileRead { OK, FAILED, TOO_LARGE };

// Reads the file as the XML reader's own file loading would see it: up to
// the first NUL byte, with "\r\n" and lone "\r" turned into "\n". Only
// regular files are read, so a directory or a device never reaches it.
FileRead readDocument(const std::string& filename, std::string& text) {
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(filename, error)) {
        return FileRead::FAILED;
    }
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        return FileRead::FAILED;
    }
    std::string raw;
    char chunk[65536];
    // On the last partial chunk read() fails but gcount() is still above 0, so the tail is still
    // appended; the loop ends once a read gets nothing.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        raw.append(chunk, static_cast<size_t>(in.gcount()));
        // Checked after every chunk, so an oversized file is abandoned at most one 64 KiB chunk
        // past the limit; a file of exactly kMaxFileBytes is accepted.
        if (raw.size() > static_cast<size_t>(BlueprintManager::kMaxFileBytes)) {
            return FileRead::TOO_LARGE;
        }
    }
    // Reaching end of file sets eof and fail but not bad, so only a real read error is reported
    // here.
    if (in.bad()) {
        return FileRead::FAILED;
    }
    text.clear();
    text.reserve(raw.size() + 4);
    // Trace: the bytes "a\r\nb\rc\0d" become "a\nb\nc". The pair turns into one newline, the lone
    // carriage return into one, and everything from the NUL on is dropped.
    for (size_t i = 0; i < raw.size() && raw[i] != '\0'; ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += raw[i];
        }
    }
    // The XML reader may step up to three bytes past an incomplete UTF-8
    // character at the very end; these keep it inside the buffer.
    text.append(4, '\0');
    return FileRead::OK;
}

// Accepts a null parent, so a missing element passes null down the chain and the attribute readers
// report what is lacking instead of crashing.
const TiXmlElement* firstChild(const TiXmlElement* parent, const char* name) {
    return parent == nullptr ? nullptr : parent->FirstChildElement(name);
}

// Unlike firstChild this needs a non-null element; the loops only call it on the element they
// already hold.
const TiXmlElement* nextSibling(const TiXmlElement* element, const char* name) {
    return element->NextSiblingElement(name);
}

}  // namespace

// A function-local static, built on its first call, so loadFile callers and BlueprintChecker all
// use the same manager.
BlueprintManager& BlueprintManager::getInstance() {
    static BlueprintManager instance;
    return instance;
}

// ---------------------------------------------------------------- blueprints

void BlueprintManager::addBlueprint(const Blueprint& bp) {
    // The first blueprint of a name wins, even across files. A missing name reads as an empty
    // string, so a second unnamed blueprint is also dropped here.
    if (blueprints_.count(bp.getName()) != 0) {
        logWarning(kAddBlueprint,
                   "Blueprint " + bp.getName() + " already exists; ignoring Blueprint");
        return;
    }
    // Spaces add their solids to the blueprint, so only a blueprint with no solid anywhere and no
    // joint counts as empty.
    if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
        logWarning(kAddBlueprint, "Empty blueprint will be ignored");
        return;
    }
    blueprints_.emplace(bp.getName(), bp);
}

// Erasing a name that is not held does nothing.
void BlueprintManager::removeBlueprint(const std::string& name) {
    blueprints_.erase(name);
}

// The caller gets a copy. An unknown name logs an error and returns a default-constructed
// Blueprint.
Blueprint BlueprintManager::getBlueprint(const std::string& name) const {
    const auto found = blueprints_.find(name);
    if (found == blueprints_.end()) {
        logError(kGetBlueprint, "Invalid blueprint requested");
        return Blueprint();
    }
    return found->second;
}

void BlueprintManager::loadFile(const std::string& filename) {
    std::string text;
    switch (readDocument(filename, text)) {
        case FileRead::FAILED:
            logError(kLoadFile, "Failed to load XML file: " + filename);
            return;
        case FileRead::TOO_LARGE:
            // The shift gives whole MiB rounded down; for example a limit of 3 MiB plus a few
            // bytes still prints 3.
            logError(kLoadFile, "XML file larger than " + std::to_string(kMaxFileBytes >> 20) +
                                    " MiB: " + filename);
            return;
        case FileRead::OK:
            break;
    }
    // Depth is measured on the prepared text before parsing, so an over-deep file is refused
    // without its tree ever being built.
    if (xmlNestingDepth(text.c_str(), kMaxNesting) > kMaxNesting) {
        logError(kLoadFile, "Elements nested deeper than " + std::to_string(kMaxNesting) +
                                " levels in XML file: " + filename);
        return;
    }

    TiXmlDocument doc;
    // Parses the prepared buffer, whose line endings are already normalised and which ends at the
    // first NUL, as readDocument describes.
    doc.Parse(text.c_str());
    if (doc.Error()) {
        logError(kLoadFile, "Failed to load XML file: " + filename);
        return;
    }
    const TiXmlElement* root = doc.RootElement();
    if (root == nullptr) {
        logError(kLoadFile, "Missing root element in XML file: " + filename);
        return;
    }
    // Only direct children named PelkBlueprint are read. Other children are skipped without a
    // message, and a root that is itself a PelkBlueprint yields nothing.
    for (const TiXmlElement* e = firstChild(root, "PelkBlueprint"); e != nullptr;
         e = nextSibling(e, "PelkBlueprint")) {
        // Each result goes through addBlueprint, so duplicate and empty blueprints are warned
        // about and dropped there.
        addBlueprint(loadBlueprint(e, filename));
    }
}

Blueprint BlueprintManager::loadBlueprint(const TiXmlElement* element,
                                          const std::string& filename) const {
    Blueprint bp;
    // A missing name only warns; the blueprint is still built, under an empty name.
    bp.setName(getAttribute<std::string>(element, "name"));
    // All spaced solids first, then the others, then the joints, whatever
    // the order of the elements in the file.
    for (const TiXmlElement* e = firstChild(element, "Space"); e != nullptr;
         e = nextSibling(e, "Space")) {
        // loadSpace adds its solids to bp directly, so they are present before the top-level Solid
        // elements are added.
        loadSpace(e, bp, filename);
    }
    for (const TiXmlElement* e = firstChild(element, "Solid"); e != nullptr;
         e = nextSibling(e, "Solid")) {
        bp.addSolid(loadSolid(e, filename));
    }
    for (const TiXmlElement* e = firstChild(element, "Joint"); e != nullptr;
         e = nextSibling(e, "Joint")) {
        bp.addJoint(loadJoint(e, filename));
    }
    return bp;
}

void BlueprintManager::loadSpace(const TiXmlElement* space, Blueprint& bp,
                                 const std::string& filename) const {
    // Names are kept in element order.
    std::vector<std::string> names;
    for (const TiXmlElement* e = firstChild(space, "Solid"); e != nullptr;
         e = nextSibling(e, "Solid")) {
        const SolidData solid = loadSolid(e, filename);
        bp.addSolid(solid);
        // Listed even when it was a duplicate: the space then holds the
        // solid of that name that came first.
        names.push_back(solid.name);
    }
    // A Space with no Solid child logs a warning and adds no space.
    if (names.empty()) {
        logWarning(kLoadFile, "Empty space will be ignored in " + filename);
        return;
    }
    bp.addSpace(names);
}

// ---------------------------------------------------------------- attributes

template <>
std::string BlueprintManager::getAttribute<std::string>(const TiXmlNode* node,
                                                        const std::string& name) const {
    const TiXmlElement* element = node == nullptr ? nullptr : node->ToElement();
    const char* value = element == nullptr ? nullptr : element->Attribute(name.c_str());
    // An empty value counts as missing here, unlike the float reader, where "" reads as 0 without
    // any warning.
    if (value == nullptr || *value == '\0') {
        logWarning(kGetAttribute, "Missing attribute: " + name);
        return std::string();
    }
    return value;
}

template <>
float BlueprintManager::getAttribute<float>(const TiXmlNode* node, const std::string& name) const {
    const TiXmlElement* element = node == nullptr ? nullptr : node->ToElement();
    const char* value = element == nullptr ? nullptr : element->Attribute(name.c_str());
    if (value == nullptr) {
        logWarning(kGetAttribute, "Missing attribute: " + name);
        return 0.0f;
    }
    // The same reading as atof: leading blanks, the longest numeric prefix,
    // 0 when there is none.
    const double number = std::strtod(value, nullptr);
    // Examples: "3.5abc" reads 3.5 and "abc" reads 0 silently. "1e39" is a finite double but at
    // least kFloatOverflow, so it gives 0 with a warning, as "nan" and "inf" do.
    if (!std::isfinite(number) || std::fabs(number) >= kFloatOverflow) {
        logWarning(kGetAttribute, "Attribute " + name + " is not a finite number; using 0");
        return 0.0f;
    }
    return static_cast<float>(number);
}

// ---------------------------------------------------------------- elements

Vec3 BlueprintManager::loadVec3(const TiXmlElement* element) const {
    // Each missing coordinate warns on its own and reads as 0, so a null element gives three
    // warnings and a zero vector.
    const float x = getAttribute<float>(element, "x");
    const float y = getAttribute<float>(element, "y");
    const float z = getAttribute<float>(element, "z");
    return Vec3(x, y, z);
}

Matrix44 BlueprintManager::loadOffset(const TiXmlElement* offset,
                                      const std::string& filename) const {
    // Transform elements are applied to m one after another in document order, starting from a
    // default-constructed Matrix44.
    Matrix44 m;
    for (const TiXmlElement* t = firstChild(offset, "Transform"); t != nullptr;
         t = nextSibling(t, "Transform")) {
        const std::string type = getAttribute<std::string>(t, "type");
        if (type == "translate") {
            const Vec3 v = loadVec3(t);
            m.translate(v.x, v.y, v.z);
        } else if (type == "rotate") {
            const Vec3 v = loadVec3(t);
            // Rotations are applied about z, then y, then x, each by the angle held in the
            // matching coordinate.
            m.rotate(v.z, 0.0f, 0.0f, 1.0f);
            m.rotate(v.y, 0.0f, 1.0f, 0.0f);
            m.rotate(v.x, 1.0f, 0.0f, 0.0f);
        } else {
            // An unknown type is logged and skipped, and the transforms after it are still
            // applied.
            logError(kLoadOffset, "Invalid transform type requested in " + filename);
        }
    }
    return m;
}

ShapeData BlueprintManager::loadShape(const TiXmlElement* shape,
                                      const std::string& filename) const {
    ShapeData data;
    const std::string type = getAttribute<std::string>(shape, "type");
    // Dimensions may be missing; d is then null, and each attribute read below warns and gives 0.
    const TiXmlElement* d = firstChild(shape, "Dimensions");
    if (type == "box") {
        data.type = BOX_SHAPE;
        data.dimensions = loadVec3(d);
    } else if (type == "sphere") {
        data.type = SPHERE_SHAPE;
        data.radius = getAttribute<float>(d, "radius");
    } else if (type == "capsule") {
        data.type = CAPSULE_SHAPE;
        data.radius = getAttribute<float>(d, "radius");
        data.length = getAttribute<float>(d, "length");
    } else if (type == "plane") {
        data.type = PLANE_SHAPE;
        data.a = getAttribute<float>(d, "a");
        data.b = getAttribute<float>(d, "b");
        data.c = getAttribute<float>(d, "c");
        data.d = getAttribute<float>(d, "d");
    } else if (type == "ray") {
        data.type = RAY_SHAPE;
        data.origin.x = getAttribute<float>(d, "originx");
        data.origin.y = getAttribute<float>(d, "originy");
        data.origin.z = getAttribute<float>(d, "originz");
        data.direction.x = getAttribute<float>(d, "dirx");
        data.direction.y = getAttribute<float>(d, "diry");
        data.direction.z = getAttribute<float>(d, "dirz");
        data.length = getAttribute<float>(d, "length");
    } else {
        // An unknown type leaves data.type at ShapeData's default, while the offset and the
        // material are still read.
        logError(kLoadShape, "Invalid shape type requested in " + filename);
    }

    if (const TiXmlElement* offset = firstChild(shape, "Offset")) {
        data.offset = loadOffset(offset, filename);
    }
    if (const TiXmlElement* material = firstChild(shape, "Material")) {
        // A partial material keeps 0 for what it lacks, not the default.
        data.material.solidness = getAttribute<float>(material, "solidness");
        data.material.friction = getAttribute<float>(material, "friction");
        data.material.bounciness = getAttribute<float>(material, "bounciness");
        data.material.density = getAttribute<float>(material, "density");
    }
    return data;
}

void BlueprintManager::loadSolidParam(const TiXmlElement* param, SolidData& solid) const {
    // Only the first attribute of a Param decides what it sets. For example static="true" marks
    // the solid static, and any other value leaves the flag unchanged.
    const TiXmlAttribute* first = param->FirstAttribute();
    if (first == nullptr) {
        return;
    }
    const std::string name = first->Name();
    const std::string value = first->Value();
    if (name == "static") {
        if (value == "true") {
            solid.isStatic = true;
        }
    } else if (name == "lineardamping") {
        solid.linearDamping = getAttribute<float>(param, name);
    } else if (name == "angulardamping") {
        solid.angularDamping = getAttribute<float>(param, "value");
    } else {
        // Any other first attribute is kept as a name and value pair, in element order.
        solid.params.emplace_back(name, value);
    }
}

SolidData BlueprintManager::loadSolid(const TiXmlElement* solid,
                                      const std::string& filename) const {
    SolidData data;
    data.name = getAttribute<std::string>(solid, "name");
    // Only the first Params element is read; every Param inside it is applied in order.
    if (const TiXmlElement* params = firstChild(solid, "Params")) {
        for (const TiXmlElement* p = firstChild(params, "Param"); p != nullptr;
             p = nextSibling(p, "Param")) {
            loadSolidParam(p, data);
        }
    }
    if (const TiXmlElement* offset = firstChild(solid, "Offset")) {
        data.transform = loadOffset(offset, filename);
    }
    for (const TiXmlElement* s = firstChild(solid, "Shape"); s != nullptr;
         s = nextSibling(s, "Shape")) {
        data.shapes.push_back(loadShape(s, filename));
    }
    return data;
}

// Returns false after logging when the Axis element or its Direction is missing, which makes
// loadJoint stop there.
bool BlueprintManager::loadAxis(const TiXmlElement* joint, int axis, JointData& data,
                                const std::string& filename) const {
    const TiXmlElement* element = firstChild(joint, kAxisElements[axis]);
    if (element == nullptr) {
        logError(kLoadJoint, std::string(kAxisElements[axis]) + " element missing in " + filename);
        return false;
    }
    const TiXmlElement* direction = firstChild(element, "Direction");
    if (direction == nullptr) {
        logError(kLoadJoint, std::string(kDirectionMissing[axis]) + " in " + filename);
        return false;
    }
    data.axes[axis] = loadVec3(direction);
    if (const TiXmlElement* limits = firstChild(element, "Limits")) {
        // Limits switch on just by being present; a missing low or high reads as 0.
        data.limitsEnabled[axis] = true;
        data.limits[axis].low = getAttribute<float>(limits, "low");
        data.limits[axis].high = getAttribute<float>(limits, "high");
    }
    return true;
}

JointData BlueprintManager::loadJoint(const TiXmlElement* joint,
                                      const std::string& filename) const {
    // On an error the record is returned as read so far; the solid names,
    // read last, then stay empty.
    JointData data;
    data.name = getAttribute<std::string>(joint, "name");
    const std::string type = getAttribute<std::string>(joint, "type");
    const JointKeyword* keyword = nullptr;
    for (const JointKeyword& k : kJointKeywords) {
        if (type == k.keyword) {
            keyword = &k;
            break;
        }
    }
    if (keyword == nullptr) {
        logError(kLoadJoint, "Invalid joint type requested in " + filename);
        return data;
    }
    data.type = keyword->type;

    // Params is optional, and without it these fields keep JointData's defaults. When it is
    // present, a bad breakMode ends reading before Anchor.
    if (const TiXmlElement* params = firstChild(joint, "Params")) {
        data.kd = getAttribute<float>(params, "kd");
        data.ks = getAttribute<float>(params, "ks");
        data.breakThresh = getAttribute<float>(params, "breakThresh");
        data.accumThresh = getAttribute<float>(params, "accumThresh");
        const std::string mode = getAttribute<std::string>(params, "breakMode");
        const BreakKeyword* breakKeyword = nullptr;
        for (const BreakKeyword& k : kBreakKeywords) {
            if (mode == k.keyword) {
                breakKeyword = &k;
                break;
            }
        }
        if (breakKeyword == nullptr) {
            logError(kLoadJoint, "Invalid joint break mode requested in " + filename);
            return data;
        }
        data.breakMode = breakKeyword->mode;
    }

    const TiXmlElement* anchor = firstChild(joint, "Anchor");
    if (anchor == nullptr) {
        logError(kLoadJoint, "Anchor element missing in " + filename);
        return data;
    }
    const Vec3 a = loadVec3(anchor);
    data.anchor = Point3(a.x, a.y, a.z);

    // A fixed joint needs 0 axes, so this loop is skipped; a ball joint reads Axis0 to Axis2.
    for (int axis = 0; axis < keyword->axes; ++axis) {
        if (!loadAxis(joint, axis, data, filename)) {
            return data;
        }
    }

    const TiXmlElement* solids = firstChild(joint, "Solids");
    if (solids == nullptr) {
        logError(kLoadJoint, "Solids element missing in " + filename);
        return data;
    }
    data.solid1Name = getAttribute<std::string>(solids, "name1");
    data.solid2Name = getAttribute<std::string>(solids, "name2");
    // When both names are missing they are equal empty strings, so this warning is logged on top
    // of the two missing-attribute warnings.
    if (data.solid1Name == data.solid2Name) {
        logWarning(kLoadJoint,
                   "Joint " + data.name + " refers to the same Solid twice in " + filename);
    }
    return data;
}

}  // namespace pelk
