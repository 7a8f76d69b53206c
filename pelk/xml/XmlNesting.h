#pragma once

namespace pelk {

// The deepest element nesting that TinyXML's parser reaches on `text` (a
// NUL-terminated document exactly as it would be handed to
// TiXmlDocument::Parse), counting the first top-level element as depth 1.
//
// The parser recurses once per open element, both while parsing and while
// destroying the document, so a deeply nested file exhausts the stack. This
// walk lets the caller refuse such a file first. It follows the parser's own
// reading rules (comments, CDATA, declarations and the encoding they select,
// quoted attribute values, entities, multi-byte UTF-8 characters) and stops
// where the parser would stop with an error, so it never reports less than
// the parser would reach. It is iterative and stops counting once `limit`
// is exceeded, returning a value above `limit`.
int xmlNestingDepth(const char* text, int limit);

}  // namespace pelk
