#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pelkpy {

// The parts one after another, built in one string: messages made of many
// pieces read as one list of them.
inline std::string joinedText(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

}  // namespace pelkpy
