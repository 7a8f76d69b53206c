/*
 * Turns variant keys of the form ELEMENT_PATH@attribute into steps and walks those steps down a
 * TinyXML tree. It also spells single steps the same way, so that paths printed in messages and
 * paths parsed from keys agree. parse fills an ElementPath; resolve then follows its steps from
 * the children of the given root. A bracket is matched first as a name attribute and then, when it
 * is all digits, as a 1-based index among unnamed siblings. Failures come back as text in
 * `problem`, naming either the expected key form or the step that led nowhere and the children
 * found there instead.
 */
#include "ElementPath.h"

#include <tinyxml.h>

#include "Text.h"

namespace pelkpy {

namespace {

const char* const kKeyForm =
    "a variant's key is ELEMENT_PATH@attribute, such as "
    "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y";

// Accepts one to nine digits with no leading zero, so "0" and "07" can only be names and any index
// fits std::stol.
bool isIndex(const std::string& text) {
    if (text.empty() || text.size() > 9 || text[0] == '0') {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The 1-based place of `element` among its unnamed siblings of the same
// element name, and how many of them there are.
void unnamedPlace(const TiXmlElement* element, int& place, int& count) {
    // A parentless element gets place 0 and count 0, so stepName adds no index for it.
    place = 0;
    count = 0;
    const TiXmlNode* parent = element->Parent();
    if (parent == nullptr) {
        return;
    }
    for (const TiXmlElement* e = parent->FirstChildElement(element->ValueStr()); e != nullptr;
         e = e->NextSiblingElement(element->ValueStr())) {
        // Named siblings are skipped so that the index counts unnamed ones only: among Transform,
        // Transform with a name, Transform, the third has place 2 of 2.
        if (e->Attribute("name") != nullptr) {
            continue;
        }
        ++count;
        if (e == element) {
            place = count;
        }
    }
}

const TiXmlElement* findStep(const TiXmlElement* parent, const ElementPath::Step& step) {
    // The bracket is tried as a name first, so an element named "2" wins over the second unnamed
    // sibling.
    if (step.hasBracket) {
        for (const TiXmlElement* e = parent->FirstChildElement(step.element); e != nullptr;
             e = e->NextSiblingElement(step.element)) {
            const char* name = e->Attribute("name");
            if (name != nullptr && step.bracket == name) {
                return e;
            }
        }
        // A bracket that matches no name and is not a valid index leads nowhere.
        if (!isIndex(step.bracket)) {
            return nullptr;
        }
    }
    // A bare step means the first unnamed sibling and never matches a named element;
    // "Transform[2]" gives the second Transform without a name attribute.
    const long wanted = step.hasBracket ? std::stol(step.bracket) : 1;
    long seen = 0;
    for (const TiXmlElement* e = parent->FirstChildElement(step.element); e != nullptr;
         e = e->NextSiblingElement(step.element)) {
        if (e->Attribute("name") == nullptr && ++seen == wanted) {
            return e;
        }
    }
    return nullptr;
}

std::string childList(const TiXmlElement* parent) {
    std::string list;
    for (const TiXmlElement* e = parent->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        // Children are spelt with stepName, so the list shows them in the form a key would use.
        list += (list.empty() ? "" : ", ") + stepName(e);
    }
    return list;
}

}  // namespace

std::string stepName(const TiXmlElement* element) {
    std::string text = element->ValueStr();
    if (const char* name = element->Attribute("name")) {
        return text + "[" + name + "]";
    }
    int place = 0;
    int count = 0;
    unnamedPlace(element, place, count);
    // An index is added only when several unnamed siblings share the name.
    if (count > 1) {
        text += "[" + std::to_string(place) + "]";
    }
    return text;
}

bool ElementPath::parse(const std::string& key, ElementPath& out, std::string& problem) {
    out = ElementPath();
    // The split is at the last '@', so the attribute part cannot hold one; a key that starts or
    // ends with '@', or has none, is refused.
    const size_t at = key.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == key.size()) {
        problem = kKeyForm;
        return false;
    }
    out.attribute_ = key.substr(at + 1);
    out.elementText_ = key.substr(0, at);
    const std::string& path = out.elementText_;
    size_t i = 0;
    // The `<=` runs one more pass after a trailing '/', so "A/" yields an empty last step and is
    // refused. Each pass takes one step and its '/'.
    while (i <= path.size()) {
        Step step;
        while (i < path.size() && path[i] != '/' && path[i] != '[') {
            step.element += path[i++];
        }
        if (i < path.size() && path[i] == '[') {
            // A name may hold any character but the closing bracket.
            const size_t close = path.find(']', i);
            if (close == std::string::npos) {
                problem = "'[' without ']' in the element path; " + std::string(kKeyForm);
                return false;
            }
            step.bracket = path.substr(i + 1, close - i - 1);
            step.hasBracket = true;
            i = close + 1;
            // After ']' only a '/' or the end of the path may follow.
            if (i < path.size() && path[i] != '/') {
                problem = "text after ']' in the element path; " + std::string(kKeyForm);
                return false;
            }
        }
        if (step.element.empty()) {
            problem = "an empty step in the element path; " + std::string(kKeyForm);
            return false;
        }
        out.steps_.push_back(step);
        ++i;  // past the '/' (or the end)
    }
    for (const char c : out.attribute_) {
        if (c == '/' || c == '[' || c == ']' || c == ' ' || c == '=') {
            problem = "'" + out.attribute_ + "' is not an attribute name; " + kKeyForm;
            return false;
        }
    }
    return true;
}

const TiXmlElement* ElementPath::resolve(const TiXmlElement* root, std::string& problem) const {
    const TiXmlElement* at = root;
    // `where` is the path matched so far. On failure it names the step and the place, e.g. "no
    // element Solid[box]/Offset; Solid[box] holds Transform[1], Transform[2]".
    std::string where;
    for (const Step& step : steps_) {
        const TiXmlElement* next = findStep(at, step);
        const std::string spelt =
            step.element + (step.hasBracket ? "[" + step.bracket + "]" : std::string());
        if (next == nullptr) {
            const std::string children = childList(at);
            // When the first step fails there is no matched path yet, so the message speaks of the
            // top level instead.
            const std::string place = where.empty() ? "the file's top level" : where;
            problem =
                joinedText({"no element ", where, where.empty() ? "" : "/", spelt, "; ", place,
                            children.empty() ? " holds no elements" : " holds ", children});
            return nullptr;
        }
        where += (where.empty() ? "" : "/") + spelt;
        at = next;
    }
    return at;
}

}  // namespace pelkpy
