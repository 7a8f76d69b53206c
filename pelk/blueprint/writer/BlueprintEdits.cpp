/*
 * Collects changes to a blueprint file's text and applies them in one pass over the original
 * bytes. Each change replaces a span [from, to) of the original, and an insertion is an empty
 * span. The constructor and learnIndentUnit pick up the file's line breaks, quote and indentation
 * so that new text matches what is around it. apply orders the changes by where they start,
 * insertions before a replacement at the same place and otherwise in the order they were made, and
 * drops any change that starts inside a span already replaced.
 */
#include "pelk/blueprint/writer/BlueprintEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace pelk {

BlueprintEdits::BlueprintEdits(const std::string& text, const XmlSpans& spans)
    : text_(text), spans_(spans) {
    // One "\r\n" anywhere makes every new line break "\r\n".
    layout_.newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // The quote the file uses, from its first attribute below the root.
    for (int e = spans.root() + 1; e > 0 && e < spans.count(); ++e) {
        const XmlSpans::Attribute* a = spans.firstAttribute(e);
        if (a != nullptr && a->quote != '\0') {
            layout_.quote = a->quote;
            break;
        }
    }
}

void BlueprintEdits::learnIndentUnit(int element) {
    const XmlSpans::Element& e = spans_.element(element);
    // Learning needs both the element and its first child to start their own lines; otherwise the
    // unit stays as it was.
    if (e.firstChild < 0 || !spans_.startsLine(element) || !spans_.startsLine(e.firstChild)) {
        return;
    }
    const std::string outer = spans_.indentOf(element);
    const std::string inner = spans_.indentOf(e.firstChild);
    // The unit is what the child's indent adds to the parent's: an outer "  " and an inner "    "
    // give "  ". A child that does not extend the parent's indent teaches nothing.
    if (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0) {
        layout_.unit = inner.substr(outer.size());
    }
}

// A first child on its own line sets the indent for its siblings; otherwise the parent's indent
// plus one unit is used.
std::string BlueprintEdits::childIndent(int parent) const {
    const XmlSpans::Element& e = spans_.element(parent);
    if (e.firstChild >= 0 && spans_.startsLine(e.firstChild)) {
        return spans_.indentOf(e.firstChild);
    }
    return spans_.indentOf(parent) + layout_.unit;
}

void BlueprintEdits::add(std::size_t from, std::size_t to, std::string text) {
    // The running count is the tie-breaker in apply, so insertions at one place come out in the
    // order they were made.
    edits_.push_back(Edit{from, to, std::move(text), edits_.size()});
}

bool BlueprintEdits::setNumber(int element, const char* name, float value, float tolerance) {
    const XmlSpans::Attribute* a = spans_.attribute(element, name);
    if (a != nullptr) {
        // The closing quote ends the number.
        const float old = static_cast<float>(std::strtod(text_.c_str() + a->valueBegin, nullptr));
        // A tolerance of 0 rewrites the value unless the float read back equals it exactly.
        if (std::isfinite(old) && std::fabs(old - value) <= tolerance) {
            return false;
        }
    }
    return setText(element, name, blueprintNumber(value));
}

bool BlueprintEdits::setText(int element, const char* name, const std::string& value) {
    const XmlSpans::Element& e = spans_.element(element);
    const XmlSpans::Attribute* a = spans_.attribute(element, name);
    if (a != nullptr) {
        if (spans_.value(*a) == value) {
            return false;
        }
        // The new value is escaped for the quote the attribute already uses, and only the text
        // between the quotes changes.
        add(a->valueBegin, a->valueEnd, XmlSpans::escape(value, a->quote));
        return true;
    }
    // Before "/>" or ">", after the last attribute.
    const std::size_t at = e.selfClosing ? e.tagEnd - 2 : e.tagEnd - 1;
    const char q = layout_.quote;
    add(at, at, std::string(" ") + name + "=" + q + XmlSpans::escape(value, q) + q);
    return true;
}

std::string BlueprintEdits::separatorBefore(int sibling) const {
    return spans_.startsLine(sibling) ? layout_.newline + spans_.indentOf(sibling) : std::string();
}

void BlueprintEdits::insertFirstChild(int parent, const std::string& element) {
    const XmlSpans::Element& e = spans_.element(parent);
    // A self-closing parent is rewritten once, however many children it gets: its "/>" becomes
    // ">", and its closing tag is queued at the same place with the largest order, so it sorts
    // after every child inserted there.
    if (e.selfClosing) {
        if (std::find(opened_.begin(), opened_.end(), parent) == opened_.end()) {
            opened_.push_back(parent);
            add(e.tagEnd - 2, e.tagEnd, ">");
            edits_.push_back(Edit{e.tagEnd, e.tagEnd, "</" + std::string(spans_.name(parent)) + ">",
                                  std::numeric_limits<std::size_t>::max()});
        }
        add(e.tagEnd, e.tagEnd, element);
    } else if (e.firstChild >= 0) {
        // The new child goes straight after the start tag, followed by a break and the first
        // child's indent; the whitespace already before the first child then separates the two,
        // e.g. "<P>\n  <new>\n  <first>".
        add(e.tagEnd, e.tagEnd, separatorBefore(e.firstChild) + element);
    } else {
        // A parent with no children gets the element right after its start tag, with no line
        // break.
        add(e.tagEnd, e.tagEnd, element);
    }
}

void BlueprintEdits::insertAfter(int sibling, const std::string& element) {
    // Placed at the sibling's end, with the sibling's line break and indent in front, so the new
    // element lines up with it.
    add(spans_.element(sibling).end, spans_.element(sibling).end,
        separatorBefore(sibling) + element);
}

void BlueprintEdits::replaceElements(int first, int last, const std::string& text) {
    add(spans_.element(first).begin, spans_.element(last).end, text);
}

void BlueprintEdits::insertAt(std::size_t at, const std::string& text) {
    add(at, at, text);
}

void BlueprintEdits::remove(int element) {
    std::size_t from = 0;
    std::size_t to = 0;
    // XmlSpans decides the span taken out, which is more than the element's own text when it
    // stands on its own line.
    spans_.removalSpan(element, from, to);
    add(from, to, std::string());
}

std::string BlueprintEdits::apply() const {
    std::vector<const Edit*> order;
    order.reserve(edits_.size());
    for (const Edit& e : edits_) {
        order.push_back(&e);
    }
    // At one place, insertions go before a span that is replaced there, so
    // that a new element after one that stays is not lost when the element
    // after it (with the line break before it) is taken out.
    std::stable_sort(order.begin(), order.end(), [](const Edit* a, const Edit* b) {
        if (a->from != b->from) {
            return a->from < b->from;
        }
        const bool aInserts = a->from == a->to;
        const bool bInserts = b->from == b->to;
        return aInserts != bInserts ? aInserts : a->order < b->order;
    });
    std::string out;
    // Room for the original text and an eighth more, enough for most saves without reallocating.
    out.reserve(text_.size() + text_.size() / 8);
    std::size_t at = 0;
    for (const Edit* e : order) {
        // An edit inside a span already taken out has nothing left to change.
        if (e->from < at) {
            continue;
        }
        out.append(text_, at, e->from - at);
        out += e->text;
        at = e->to;
    }
    out.append(text_, at, std::string::npos);
    return out;
}

}  // namespace pelk
