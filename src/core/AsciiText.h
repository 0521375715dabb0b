#pragma once
// Tests on text taken as bytes, shared by the INI object and the settings
// operations: names that match without regard to the case of ASCII letters,
// and values that would not stay on one line of a file.
#include <cstddef>
#include <string_view>

namespace velix {

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the case of ASCII letters; every other byte (UTF-8 included)
// must match exactly, whatever the locale.
constexpr bool sameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// A CR or an LF anywhere: the text cannot be kept as one line.
constexpr bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace velix
