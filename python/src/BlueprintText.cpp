/*
 * Reads a blueprint file's bytes, normalises them and parses them the way the layer's reader does,
 * so that the line and column numbers the XML reader records match the file. The three functions
 * are meant to run in that order: read, then normalise, then parse.
 */
#include "BlueprintText.h"

#include <filesystem>
#include <fstream>

#include <tinyxml.h>

#include "pelk/blueprint/BlueprintManager.h"

namespace pelkpy {

bool readBlueprintBytes(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.clear();
    const auto limit = static_cast<size_t>(pelk::BlueprintManager::kMaxFileBytes);
    char chunk[65536];
    // Reading stops once more than `limit` bytes are held, but the last chunk read can carry the
    // total past the limit by up to a whole chunk.
    while (bytes.size() <= limit && (in.read(chunk, sizeof chunk) || in.gcount() > 0)) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    // A short final read sets failbit and eofbit but not badbit, so only a real read error gives
    // false.
    return !in.bad();
}

std::string normalisedText(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            // "\r\n" is one line break, so the '\n' after a '\r' is skipped rather than doubled.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += bytes[i];
        }
    }
    return text;
}

bool parseBlueprintText(const std::string& text, const std::string& filename, TiXmlDocument& doc) {
    // The XML reader may look up to three bytes past an incomplete UTF-8
    // character at the very end; the padding keeps it inside the buffer.
    const std::string padded = text + std::string(4, '\0');
    doc.SetTabSize(1);
    doc.Parse(padded.c_str());
    doc.SetValue(filename);
    return !doc.Error() && doc.RootElement() != nullptr;
}

}  // namespace pelkpy
