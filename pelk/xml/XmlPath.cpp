/*
 * Builds a readable path for a TinyXML element. It follows parent links up to, but not including,
 * the document's root element, then joins the steps top-down with "/". Each step is the tag name,
 * followed by the "name" attribute in brackets when there is one.
 */
#include "pelk/xml/XmlPath.h"

#include <vector>

#include <tinyxml.h>

namespace pelk {

namespace {

std::string step(const TiXmlElement& element) {
    std::string text = element.Value();
    // A name attribute that is present but empty still adds "[]".
    if (const char* name = element.Attribute("name")) {
        text += '[';
        text += name;
        text += ']';
    }
    return text;
}

bool isRoot(const TiXmlElement& element) {
    const TiXmlNode* parent = element.Parent();
    // An element with no parent, or whose parent is the document, counts as root.
    return parent == nullptr || parent->ToDocument() != nullptr;
}

}  // namespace

std::string xmlElementPath(const TiXmlElement* element) {
    if (element == nullptr) {
        return std::string();
    }
    if (isRoot(*element)) {
        return step(*element);
    }
    std::vector<const TiXmlElement*> chain;
    // The climb stops at the root element, which is left out, or at a parent that is not an
    // element. Under root <R>, the element <Shape/> inside <Solid name="crate1"> collects Shape
    // and then Solid[crate1]. Reversing these gives "Solid[crate1]/Shape".
    for (const TiXmlElement* e = element; e != nullptr && !isRoot(*e);) {
        chain.push_back(e);
        const TiXmlNode* parent = e->Parent();
        e = parent == nullptr ? nullptr : parent->ToElement();
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) {
            path += '/';
        }
        path += step(**it);
    }
    return path;
}

}  // namespace pelk
