/*
 * Walks a TinyXML blueprint document in document order, checks each element's children and
 * attributes against what the reader takes, and records a warning in findings_ for whatever it
 * would ignore or misread. warn returns each finding's index, and side tables keep those indices
 * keyed by place: value findings by their attribute, misspellings by the element and the meant
 * name, and keyword findings by the element the reader reports them at. walkChildren remembers
 * each element before visiting it, which keeps places_ sorted for elementAt. locate turns a
 * BlueprintRules pointer into the place and key that match these tables, and lookups find only
 * what a walk has recorded.
 */
#include "pelk/blueprint/BlueprintSchema.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <tinyxml.h>

#include "pelk/blueprint/BlueprintKeywords.h"
#include "pelk/xml/NearestWord.h"
#include "pelk/xml/XmlPath.h"

namespace pelk {

namespace {

using Words = std::vector<std::string>;

// An empty word list, meaning no child elements, no attributes or no numbers depending on where it
// is passed; it is also what dimensionsOf returns for an unknown type.
const Words kNone;
const Words kXyz = {"x", "y", "z"};

// The "Dimensions" attributes of each shape type, in reading order.
const Words& dimensionsOf(const std::string& shapeType) {
    // An empty or unknown type gets kNone, which walkShape takes to mean that its Dimensions are
    // not read.
    static const std::map<std::string, Words> kDimensions = {
        {"box", {"x", "y", "z"}},
        {"sphere", {"radius"}},
        {"capsule", {"radius", "length"}},
        {"plane", {"a", "b", "c", "d"}},
        {"ray", {"originx", "originy", "originz", "dirx", "diry", "dirz", "length"}}};
    const auto found = kDimensions.find(shapeType);
    return found == kDimensions.end() ? kNone : found->second;
}

// Collects each table entry's keyword in table order, which is the order that listed names them
// in.
template <typename Table>
Words keywordsOf(const Table& table) {
    Words words;
    for (const auto& entry : table) {
        words.emplace_back(entry.keyword);
    }
    return words;
}

bool contains(const Words& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// "a, b or c" (or "a, b and c").
std::string listed(const Words& words, const char* last = " or ") {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // Only the separator before the final word differs: {"x", "y", "z"} with " and " gives
            // "x, y and z". One word gets no separator, and an empty list gives empty text.
            text += i + 1 == words.size() ? last : ", ";
        }
        text += words[i];
    }
    return text;
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// The smallest magnitude that rounds to infinity when stored as a float.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// The whitespace allowed after a number; anything else that strtod leaves unread is reported.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The attribute an unknown one probably stands for: the nearest known word,
// or else, when it is the element's only unknown attribute and the element
// lacks just one known attribute, that one (r for radius, yy for y). Empty
// when neither.
std::string meantAttribute(const TiXmlElement* element, const std::string& name,
                           const Words& known) {
    // Example for a sphere's Dimensions, where known is {radius}: take r="1" with no radius
    // attribute, and suppose nearestWord finds nothing. Then r is the only unknown attribute and
    // radius the only lacking one, so radius is returned. A second unknown attribute, or a second
    // lacking known one, gives empty text.
    std::string meant = nearestWord(name, known);
    if (!meant.empty()) {
        return meant;
    }
    int unknown = 0;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        unknown += contains(known, a->Name()) ? 0 : 1;
    }
    const std::string* lacking = nullptr;
    for (const std::string& word : known) {
        if (element->Attribute(word.c_str()) == nullptr) {
            // A second missing known attribute makes the guess ambiguous, so the search stops.
            if (lacking != nullptr) {
                return std::string();
            }
            lacking = &word;
        }
    }
    return unknown == 1 && lacking != nullptr ? *lacking : std::string();
}

// -1 marks a type that is not in the keyword table, as opposed to a known type with 0 axes;
// walkJoint then skips its unused-axis warnings.
int jointAxesOf(const std::string& type) {
    for (const JointKeyword& k : kJointKeywords) {
        if (type == k.keyword) {
            return k.axes;
        }
    }
    return -1;
}

}  // namespace

BlueprintSchema::BlueprintSchema(std::string file) : file_(std::move(file)) {}

void BlueprintSchema::walk(const TiXmlElement* root) {
    // A null root gives no findings.
    if (root == nullptr) {
        return;
    }
    // The root element's own name and attributes are free; what the reader
    // takes from it are its "PelkBlueprint" children. A root element that is
    // itself a blueprint holds none: the file is unusable, and saying so
    // once is enough.
    const bool rootIsBlueprint = std::string(root->Value()) == "PelkBlueprint" &&
                                 root->FirstChildElement("PelkBlueprint") == nullptr;
    // Returning here also skips the warnings about later top-level elements.
    if (rootIsBlueprint) {
        return;
    }
    walkChildren(root, {"PelkBlueprint"}, kNone,
                 [this](const TiXmlElement* child, size_t) { walkBlueprint(child); });
    // The root's siblings are the document's other top-level elements.
    for (const TiXmlElement* other = root->NextSiblingElement(); other != nullptr;
         other = other->NextSiblingElement()) {
        warn(other, other->Row(), other->Column(),
             "Only the first top-level element is read; " + quoted(other->Value()) + " is ignored");
    }
}

void BlueprintSchema::walkBlueprint(const TiXmlElement* blueprint) {
    checkAttributes(blueprint, {"name"}, kNone);
    // Index 0 is Space, 1 is Solid and 2 is Joint. None of them is first-only, so any number of
    // each is walked.
    walkChildren(blueprint, {"Space", "Solid", "Joint"}, kNone,
                 [this](const TiXmlElement* child, size_t which) {
                     if (which == 0) {
                         walkSpace(child);
                     } else if (which == 1) {
                         walkSolid(child);
                     } else {
                         walkJoint(child);
                     }
                 });
}

void BlueprintSchema::walkSpace(const TiXmlElement* space) {
    checkAttributes(space, kNone, kNone);
    // Solids inside a Space are walked just like those directly in the blueprint.
    walkChildren(space, {"Solid"}, kNone,
                 [this](const TiXmlElement* child, size_t) { walkSolid(child); });
}

void BlueprintSchema::walkSolid(const TiXmlElement* solid) {
    checkAttributes(solid, {"name"}, kNone);
    // Params and Offset are read once per solid, and Shape any number of times. The index follows
    // the order of the known list.
    walkChildren(solid, {"Params", "Offset", "Shape"}, {"Params", "Offset"},
                 [this](const TiXmlElement* child, size_t which) {
                     if (which == 0) {
                         walkSolidParams(child);
                     } else if (which == 1) {
                         walkOffset(child);
                     } else {
                         walkShape(child);
                     }
                 });
}

void BlueprintSchema::walkSolidParams(const TiXmlElement* params) {
    checkAttributes(params, kNone, kNone);
    // seen spans all Param children of this one Params element, so a name repeated among them is
    // found.
    std::set<std::string> seen;
    walkChildren(params, {"Param"}, kNone,
                 [this, &seen](const TiXmlElement* child, size_t) { walkParam(child, seen); });
}

void BlueprintSchema::walkParam(const TiXmlElement* param, std::set<std::string>& seen) {
    // A Param holds no elements, so the visitor never runs; walkChildren only reports what it
    // finds there.
    walkChildren(param, kNone, kNone, [](const TiXmlElement*, size_t) {});
    // The first attribute's name is the parameter and its value the setting, as in <Param
    // lineardamping="0.1"/>. angulardamping takes its number from a later value attribute, as in
    // <Param angulardamping="x" value="0.2"/>.
    const TiXmlAttribute* first = param->FirstAttribute();
    if (first == nullptr) {
        warn(param, param->Row(), param->Column(), "Param without an attribute is ignored");
        return;
    }
    const std::string name = first->Name();
    const std::string value = first->Value();
    static const Words kReserved = {"static", "lineardamping", "angulardamping"};
    if (name == "static") {
        // Only "true" and "false" pass silently. Any other text, "True" or "1" included, gets the
        // warning that the solid stays dynamic.
        if (value != "true" && value != "false") {
            warn(param, first->Row(), first->Column(),
                 "static=" + quoted(value) + " leaves the solid dynamic; only 'true' makes it " +
                     "static");
        }
    } else if (name == "lineardamping") {
        checkNumber(param, first);
    } else if (name != "angulardamping") {
        const std::string meant = nearestWord(name, kReserved);
        if (!meant.empty()) {
            warn(param, first->Row(), first->Column(),
                 "Parameter " + quoted(name) + " is kept as a free parameter; did you mean " +
                     quoted(meant) + "?");
        }
    }
    // Any static='true' makes the solid static, so only the others can be
    // overruled by a later one.
    if (!seen.insert(name).second && name != "static") {
        warn(param, first->Row(), first->Column(),
             "Parameter " + quoted(name) + " is given again in this solid; the last one counts");
    }
    // Every attribute after the first is reported as ignored, except angulardamping's value, which
    // is checked as a number.
    for (const TiXmlAttribute* a = first->Next(); a != nullptr; a = a->Next()) {
        if (name == "angulardamping" && std::string(a->Name()) == "value") {
            checkNumber(param, a);
            continue;
        }
        warn(param, a->Row(), a->Column(),
             "Only the first attribute of a Param counts; " + quoted(a->Name()) + " is ignored");
    }
}

void BlueprintSchema::walkOffset(const TiXmlElement* offset) {
    checkAttributes(offset, kNone, kNone);
    walkChildren(offset, {"Transform"}, kNone,
                 [this](const TiXmlElement* child, size_t) { walkTransform(child); });
}

void BlueprintSchema::walkTransform(const TiXmlElement* transform) {
    // type must be a keyword, and x, y and z must be numbers. The keyword test also runs when type
    // is absent, which gives a "No transform type given" finding.
    checkAttributes(transform, {"type", "x", "y", "z"}, kXyz);
    walkChildren(transform, kNone, kNone, [](const TiXmlElement*, size_t) {});
    // Built once, from the whole transform keyword table.
    static const Words kTypes(std::begin(kTransformKeywords), std::end(kTransformKeywords));
    checkKeyword(transform, transform, "type", "transform type", kTypes);
}

void BlueprintSchema::walkShape(const TiXmlElement* shape) {
    // The type is read before the children so that the Dimensions visitor knows which attributes
    // apply. The visitor captures type by reference and runs only within walkChildren.
    checkAttributes(shape, {"type"}, kNone);
    static const Words kTypes = keywordsOf(kShapeKeywords);
    checkKeyword(shape, shape, "type", "shape type", kTypes);
    const char* typeText = shape->Attribute("type");
    const std::string type = typeText == nullptr ? std::string() : typeText;
    // Dimensions, Offset and Material are each read once per shape.
    walkChildren(
        shape, {"Dimensions", "Offset", "Material"}, {"Dimensions", "Offset", "Material"},
        [this, &type](const TiXmlElement* child, size_t which) {
            if (which == 0) {
                walkChildren(child, kNone, kNone, [](const TiXmlElement*, size_t) {});
                const Words& known = dimensionsOf(type);
                if (known.empty()) {
                    return;  // the reader reads no dimensions of an unknown type
                }
                for (const TiXmlAttribute* a = child->FirstAttribute(); a != nullptr;
                     a = a->Next()) {
                    const std::string name = a->Name();
                    if (contains(known, name)) {
                        checkNumber(child, a);
                        continue;
                    }
                    const std::string meant = meantAttribute(child, name, known);
                    // The finding's index is kept so that it can later be matched to the value the
                    // reader then lacks.
                    const int index =
                        warn(child, a->Row(), a->Column(),
                             meant.empty() ? "Attribute " + quoted(name) + " is not read for a " +
                                                 type + " shape; it takes " + listed(known, " and ")
                                           : "Unknown attribute " + quoted(name) +
                                                 " on Dimensions " + "of a " + type +
                                                 " shape; did you mean " + quoted(meant) + "?");
                    // A guess is recorded only when the meant attribute is absent, keyed by the
                    // Dimensions element's place and the meant name; that is the key locate builds
                    // for a missing attribute.
                    if (!meant.empty() && child->Attribute(meant.c_str()) == nullptr) {
                        misspeltAttributes_.emplace(ValueKey{child->Row(), child->Column(), meant},
                                                    index);
                    }
                }
            } else if (which == 1) {
                // A plane's Offset is still walked, so its own contents are checked.
                if (type == "plane") {
                    warn(child, child->Row(), child->Column(),
                         "A plane lies in world coordinates; its Offset is ignored");
                }
                walkOffset(child);
            } else {
                static const Words kMaterial = {"solidness", "friction", "bounciness", "density"};
                // All four material attributes are known and numeric; any other attribute is
                // warned about, with a guess when one is found.
                checkAttributes(child, kMaterial, kMaterial);
                walkChildren(child, kNone, kNone, [](const TiXmlElement*, size_t) {});
            }
        });
}

void BlueprintSchema::walkJoint(const TiXmlElement* joint) {
    checkAttributes(joint, {"name", "type"}, kNone);
    static const Words kTypes = keywordsOf(kJointKeywords);
    checkKeyword(joint, joint, "type", "joint type", kTypes);
    const char* typeText = joint->Attribute("type");
    const std::string type = typeText == nullptr ? std::string() : typeText;
    // axes is -1 for an unknown or missing type, which turns off the unused-axis warning because
    // the axis count is not known.
    const int axes = jointAxesOf(type);
    static const Words kChildren = {"Params", "Anchor", "Axis0", "Axis1", "Axis2", "Solids"};
    // Each child element is read at most once. The indexes are 0 Params, 1 Anchor, 2 to 4 Axis0 to
    // Axis2, and 5 Solids.
    walkChildren(joint, kChildren, kChildren,
                 [this, &type, axes](const TiXmlElement* child, size_t which) {
                     if (which == 0) {
                         walkJointParams(child);
                         return;
                     }
                     if (which == 1) {
                         checkAttributes(child, kXyz, kXyz);
                         walkChildren(child, kNone, kNone, [](const TiXmlElement*, size_t) {});
                         return;
                     }
                     if (which == 5) {
                         checkAttributes(child, {"name1", "name2"}, kNone);
                         walkChildren(child, kNone, kNone, [](const TiXmlElement*, size_t) {});
                         return;
                     }
                     // Example: for a type with one axis, Axis1 gives axis 1, which is not below
                     // 1. It is warned about as unused but still walked for its own contents.
                     const int axis = static_cast<int>(which) - 2;
                     if (axes >= 0 && axis >= axes) {
                         warn(child, child->Row(), child->Column(),
                              std::string(kAxisElements[axis]) + " is not used by a " + type +
                                  " joint; it is ignored");
                     }
                     walkAxis(child);
                 });
}

void BlueprintSchema::walkJointParams(const TiXmlElement* params) {
    static const Words kNames = {"kd", "ks", "breakMode", "breakThresh", "accumThresh"};
    static const Words kNumbers = {"kd", "ks", "breakThresh", "accumThresh"};
    checkAttributes(params, kNames, kNumbers);
    walkChildren(params, kNone, kNone, [](const TiXmlElement*, size_t) {});
    static const Words kModes = keywordsOf(kBreakKeywords);
    // The break mode's finding is filed under the joint element rather than Params, so it shares
    // the key used by the joint type's finding. A Params with no element parent skips the keyword
    // check.
    const TiXmlNode* parent = params->Parent();
    const TiXmlElement* joint = parent == nullptr ? nullptr : parent->ToElement();
    checkKeyword(params, joint, "breakMode", "break mode", kModes);
}

void BlueprintSchema::walkAxis(const TiXmlElement* axis) {
    checkAttributes(axis, kNone, kNone);
    // Direction takes numeric x, y and z; Limits takes numeric low and high. Each is read once per
    // axis.
    walkChildren(axis, {"Direction", "Limits"}, {"Direction", "Limits"},
                 [this](const TiXmlElement* child, size_t which) {
                     if (which == 0) {
                         checkAttributes(child, kXyz, kXyz);
                     } else {
                         static const Words kLimits = {"low", "high"};
                         checkAttributes(child, kLimits, kLimits);
                     }
                     walkChildren(child, kNone, kNone, [](const TiXmlElement*, size_t) {});
                 });
}

void BlueprintSchema::checkAttributes(const TiXmlElement* element, const Words& known,
                                      const Words& numbers) {
    // Known attributes that are also in numbers are checked as numbers. Each unknown attribute
    // gets one warning.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        const std::string name = a->Name();
        if (contains(known, name)) {
            if (contains(numbers, name)) {
                checkNumber(element, a);
            }
            continue;
        }
        // Without a guess, the message lists what the element takes, or says it takes no
        // attributes when known is empty.
        const std::string meant = meantAttribute(element, name, known);
        std::string message = "Unknown attribute " + quoted(name) + " on " + element->Value();
        if (!meant.empty()) {
            message += "; did you mean " + quoted(meant) + "?";
        } else if (known.empty()) {
            message += " is ignored; " + std::string(element->Value()) + " takes no attributes";
        } else {
            message += " is ignored; it takes " + listed(known, " and ");
        }
        const int index = warn(element, a->Row(), a->Column(), message);
        // As in walkShape, a guess is recorded only when the meant attribute is absent, keyed by
        // this element's place and the meant name.
        if (!meant.empty() && element->Attribute(meant.c_str()) == nullptr) {
            misspeltAttributes_.emplace(ValueKey{element->Row(), element->Column(), meant}, index);
        }
    }
}

void BlueprintSchema::checkNumber(const TiXmlElement* element, const TiXmlAttribute* attribute) {
    const char* text = attribute->Value();
    char* end = nullptr;
    // strtod skips leading whitespace and leaves end at text when nothing parses. Texts it reads
    // as infinity or NaN also return at the next test.
    const double number = std::strtod(text, &end);
    // The reader itself reports numbers too large for a float.
    if (!std::isfinite(number) || std::fabs(number) >= kFloatOverflow) {
        return;
    }
    const std::string name = attribute->Name();
    // Keyed by the attribute's own place with no name, which is the key locate gives for an
    // attribute that is present.
    const ValueKey key{attribute->Row(), attribute->Column(), std::string()};
    // Nothing was parsed, as for "abc" or an empty value.
    if (end == text) {
        valueFindings_.emplace(key, warn(element, attribute->Row(), attribute->Column(),
                                         "Attribute " + name + "=" + quoted(text) +
                                             " is not a number; it reads as 0"));
        return;
    }
    // Only trailing blanks are allowed. "1.5 " passes, while "1.5m" is reported as reading as 1.5,
    // the part strtod consumed.
    for (const char* rest = end; *rest != '\0'; ++rest) {
        if (!isBlank(*rest)) {
            valueFindings_.emplace(key,
                                   warn(element, attribute->Row(), attribute->Column(),
                                        "Attribute " + name + "=" + quoted(text) + " reads as " +
                                            std::string(text, static_cast<size_t>(end - text)) +
                                            "; the rest is ignored"));
            return;
        }
    }
}

template <typename Visit>
void BlueprintSchema::walkChildren(const TiXmlElement* element, const Words& known,
                                   const Words& firstOnly, Visit visit) {
    // Holds the first-only names met so far among this element's children.
    std::set<std::string> seen;
    const std::string parent = element->Value();
    for (const TiXmlNode* node = element->FirstChild(); node != nullptr;
         node = node->NextSibling()) {
        // Text content is warned about at its own place and skipped.
        if (const TiXmlText* text = node->ToText()) {
            warn(element, text->Row(), text->Column(), "Text in " + parent + " is ignored");
            continue;
        }
        const TiXmlElement* child = node->ToElement();
        if (child == nullptr) {
            continue;  // comments and the like
        }
        const std::string name = child->Value();
        const auto found = std::find(known.begin(), known.end(), name);
        if (found == known.end()) {
            const std::string meant = nearestWord(name, known);
            std::string message = "Unknown element " + quoted(name) + " in " + parent;
            if (!meant.empty()) {
                message += "; did you mean " + quoted(meant) + "?";
            } else if (known.empty()) {
                message += " is ignored; " + parent + " holds no elements";
            } else {
                message += " is ignored; it holds " + listed(known, " and ");
            }
            const int index = warn(child, child->Row(), child->Column(), message);
            // Recorded only when the parent has no child of the meant name, keyed by the parent's
            // place, so a missing element can be traced back to the misspelt one.
            if (!meant.empty() && element->FirstChildElement(meant.c_str()) == nullptr) {
                misspeltElements_.emplace(ValueKey{element->Row(), element->Column(), meant},
                                          index);
            }
            continue;
        }
        // A repeated first-only element is warned about and neither remembered nor visited, so
        // elementAt cannot find it.
        if (contains(firstOnly, name) && !seen.insert(name).second) {
            std::string message = "Only the first " + name;
            message += " in " + parent + " is read; this one is ignored";
            warn(child, child->Row(), child->Column(), message);
            continue;
        }
        // Remembering before visiting keeps places_ in document order, parent before children. It
        // also lets locate calls made during the visit find this element.
        remember(child);
        // The visitor gets the name's position in known, and each caller maps that position to its
        // kind of element.
        visit(child, static_cast<size_t>(found - known.begin()));
    }
}

void BlueprintSchema::checkKeyword(const TiXmlElement* element, const TiXmlElement* reportedAt,
                                   const char* attribute, const char* what, const Words& keywords) {
    // A null reportedAt, which comes from a Params without an element parent, skips the check.
    if (reportedAt == nullptr) {
        return;
    }
    const char* value = element->Attribute(attribute);
    const std::string word = value == nullptr ? std::string() : value;
    // A missing attribute reads as empty text, which matches no keyword and is reported as "No ...
    // given".
    if (contains(keywords, word)) {
        return;
    }
    std::string message;
    if (word.empty()) {
        message = std::string("No ") + what + " given; expected " + listed(keywords);
    } else {
        const std::string meant = nearestWord(word, keywords);
        message = std::string("Invalid ") + what + " " + quoted(word) +
                  (meant.empty() ? "; expected " + listed(keywords)
                                 : "; did you mean " + quoted(meant) + "?");
    }
    // The finding points at the word; a missing word at the element that
    // lacks it.
    Keyword keyword{message, locate(SourceLocation{element->Row(), element->Column()},
                                    std::string("@") + attribute)};
    // The reader stops at the first bad word of a joint (its type before its
    // break mode), so the first one found here is the one it reports.
    keywords_.emplace(std::make_pair(reportedAt->Row(), reportedAt->Column()), std::move(keyword));
}

// Null when no keyword finding was filed under that place.
const BlueprintSchema::Keyword* BlueprintSchema::keyword(int line, int column) const {
    const auto found = keywords_.find({line, column});
    return found == keywords_.end() ? nullptr : &found->second;
}

// -1 when no misspelling was recorded for that place and name; otherwise the index in findings_ of
// the warning that named it.
int BlueprintSchema::misspeltAttribute(int line, int column, const std::string& meant) const {
    const auto found = misspeltAttributes_.find(ValueKey{line, column, meant});
    return found == misspeltAttributes_.end() ? -1 : found->second;
}

// The same lookup for misspelt elements, keyed by the parent's place.
int BlueprintSchema::misspeltElement(int line, int column, const std::string& meant) const {
    const auto found = misspeltElements_.find(ValueKey{line, column, meant});
    return found == misspeltElements_.end() ? -1 : found->second;
}

void BlueprintSchema::remember(const TiXmlElement* element) {
    places_.push_back(Place{element->Row(), element->Column(), element});
}

const TiXmlElement* BlueprintSchema::elementAt(const SourceLocation& where) const {
    // A binary search that relies on places_ being sorted by line and then column, as walkChildren
    // fills it. Only an exact match counts.
    const auto found = std::lower_bound(
        places_.begin(), places_.end(), where, [](const Place& p, const SourceLocation& w) {
            return p.line < w.line || (p.line == w.line && p.column < w.column);
        });
    if (found == places_.end() || found->line != where.line || found->column != where.column) {
        return nullptr;
    }
    return found->element;
}

std::string BlueprintSchema::pathAt(const SourceLocation& where) const {
    // A place with no remembered element passes null to xmlElementPath.
    return xmlElementPath(elementAt(where));
}

std::string BlueprintSchema::nameAt(const SourceLocation& where) const {
    // Empty when nothing was remembered at that place.
    const TiXmlElement* element = elementAt(where);
    return element == nullptr ? std::string() : std::string(element->Value());
}

namespace {

// The child that one step of a pointer names: the first of that name, or
// for "Param=first" the last "Param" whose first attribute is named so.
const TiXmlElement* childOf(const TiXmlElement* element, const std::string& step) {
    // Taking the last match follows walkParam, where the last Param of a name counts. For example,
    // "Param=lineardamping" picks the last Param whose first attribute is lineardamping.
    const size_t equals = step.find('=');
    if (equals == std::string::npos) {
        return element->FirstChildElement(step.c_str());
    }
    const std::string name = step.substr(0, equals);
    const std::string first = step.substr(equals + 1);
    const TiXmlElement* last = nullptr;
    for (const TiXmlElement* child = element->FirstChildElement(name.c_str()); child != nullptr;
         child = child->NextSiblingElement(name.c_str())) {
        const TiXmlAttribute* a = child->FirstAttribute();
        if (a != nullptr && first == a->Name()) {
            last = child;
        }
    }
    return last;
}

// Returns the first attribute with exactly that name, or null.
const TiXmlAttribute* attributeOf(const TiXmlElement* element, const std::string& name) {
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        if (name == a->Name()) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

BlueprintSchema::Spot BlueprintSchema::locate(const SourceLocation& where,
                                              const std::string& pointer) const {
    // The spot stays unfound when the record's element was never remembered.
    Spot spot;
    const TiXmlElement* element = elementAt(where);
    if (element == nullptr) {
        return spot;
    }
    // Example: "Params/Param=angulardamping@value" splits into the steps Params and
    // Param=angulardamping and the attribute value. A pointer without '@' is all steps, and an
    // empty pointer names the element itself.
    const size_t at = pointer.find('@');
    const std::string steps = pointer.substr(0, at);
    bool complete = true;
    for (size_t begin = 0; begin < steps.size() && complete;) {
        size_t end = steps.find('/', begin);
        if (end == std::string::npos) {
            end = steps.size();
        }
        const TiXmlElement* child = childOf(element, steps.substr(begin, end - begin));
        // A missing step stops the walk. The spot stays at the deepest element found, and no
        // attribute is looked up.
        if (child == nullptr) {
            complete = false;
        } else {
            element = child;
        }
        begin = end + 1;
    }
    spot.found = true;
    spot.line = element->Row();
    spot.column = element->Column();
    spot.path = xmlElementPath(element);
    if (at == std::string::npos) {
        return spot;
    }
    const std::string name = pointer.substr(at + 1);
    const TiXmlAttribute* attribute = complete ? attributeOf(element, name) : nullptr;
    // An absent attribute, or a text attribute left empty, is keyed by its element's place and the
    // attribute name, the key that misspellings are filed under. A present attribute is keyed by
    // its own place with no name, the key of value findings.
    const bool empty =
        attribute == nullptr || (isTextAttribute(name.c_str()) && *attribute->Value() == '\0');
    spot.key = empty ? ValueKey{element->Row(), element->Column(), name}
                     : ValueKey{attribute->Row(), attribute->Column(), std::string()};
    // The line and column move to the attribute only when it exists.
    if (attribute != nullptr) {
        spot.line = attribute->Row();
        spot.column = attribute->Column();
    }
    return spot;
}

int BlueprintSchema::warn(const TiXmlElement* element, int line, int column,
                          const std::string& message) {
    // Every finding made here is a warning. The returned index is its position in findings_, which
    // is what the side tables store.
    Diagnostic d;
    d.file = file_;
    d.line = line;
    d.column = column;
    d.severity = DIAGNOSTIC_WARNING;
    d.message = message;
    d.elementPath = xmlElementPath(element);
    findings_.push_back(d);
    return static_cast<int>(findings_.size()) - 1;
}

}  // namespace pelk
