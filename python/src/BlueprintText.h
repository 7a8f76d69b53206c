#pragma once

#include <string>

class TiXmlDocument;

namespace pelkpy {

// A blueprint file's bytes, read as the layer's reader reads them: regular
// files only, and no more than one byte beyond the reader's size limit, so
// that an oversized file is refused by the checker without being read whole.
// False when the file cannot be read at all.
bool readBlueprintBytes(const std::string& path, std::string& bytes);

// The text as the reader parses it: up to the first NUL byte, with "\r\n"
// and lone "\r" read as "\n". Line numbers of the result are the file's.
std::string normalisedText(const std::string& bytes);

// Parses normalised text into `doc` as the reader sets its documents up: a
// tab counts as one column and the document's value is the file name, which
// the reader's messages name. False when the text is not XML or has no root
// element. The text must have passed the checker without a fatal finding
// first: the checker refuses nesting deep enough to exhaust the stack.
bool parseBlueprintText(const std::string& text, const std::string& filename, TiXmlDocument& doc);

}  // namespace pelkpy
