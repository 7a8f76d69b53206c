#include "pelk/blueprint/BlueprintDocument.h"

#include <filesystem>
#include <fstream>

#include "pelk/xml/XmlNesting.h"

namespace pelk {

namespace {

enum class FileRead { OK, FAILED, TOO_LARGE };

// Only regular files are read, so a directory or a device never reaches the
// reader and a named pipe cannot block it.
FileRead readBytes(const std::string& filename, long maxBytes, std::string& raw) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(filename, error)) {
        return FileRead::FAILED;
    }
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        return FileRead::FAILED;
    }
    raw.clear();
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        raw.append(chunk, static_cast<size_t>(in.gcount()));
        if (raw.size() > static_cast<size_t>(maxBytes)) {
            return FileRead::TOO_LARGE;
        }
    }
    return in.bad() ? FileRead::FAILED : FileRead::OK;
}

// The document as the XML reader's own file loading would see it: up to the
// first NUL byte, with "\r\n" and lone "\r" turned into "\n".
std::string normalised(const std::string& raw) {
    std::string text;
    text.reserve(raw.size() + 4);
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
    return text;
}

}  // namespace

BlueprintDocument::Status BlueprintDocument::loadFile(const std::string& filename) {
    filename_ = filename;
    std::string raw;
    switch (readBytes(filename, maxFileBytes_, raw)) {
        case FileRead::FAILED:
            return UNREADABLE;
        case FileRead::TOO_LARGE:
            return TOO_LARGE;
        case FileRead::OK:
            break;
    }
    return parseNormalised(normalised(raw));
}

BlueprintDocument::Status BlueprintDocument::parse(const std::string& bytes,
                                                   const std::string& filename) {
    filename_ = filename;
    if (bytes.size() > static_cast<size_t>(maxFileBytes_)) {
        return TOO_LARGE;
    }
    return parseNormalised(normalised(bytes));
}

BlueprintDocument::Status BlueprintDocument::parseNormalised(const std::string& text) {
    if (xmlNestingDepth(text.c_str(), maxNesting_) > maxNesting_) {
        return TOO_DEEP;
    }
    // A tab counts as one column, as editors count columns when they jump
    // to "file:line:column".
    doc_.SetTabSize(1);
    doc_.Parse(text.c_str());
    doc_.SetValue(filename_);
    if (doc_.Error()) {
        // The reader knows no position for an empty document.
        errorLine_ = doc_.ErrorRow() > 0 ? doc_.ErrorRow() : 0;
        errorColumn_ = errorLine_ > 0 ? doc_.ErrorCol() : 0;
        errorText_ = doc_.ErrorDesc();
        empty_ = doc_.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
        return NOT_XML;
    }
    return doc_.RootElement() == nullptr ? NO_ROOT : LOADED;
}

}  // namespace pelk
