#pragma once
// Tests on text taken as bytes, shared by the INI object, the settings
// operations and the readers of other programs' files: names, keys and file
// extensions that match without regard to the case of ASCII letters, ASCII
// classes of characters, and values that would not stay on one line of a file.
//
// None of them follows the C library's locale, which the GUI sets from the
// user's: under tr_TR, std::tolower leaves "I" as it is (its lower case is the
// dotless i), so "PIPE" would not match "pipe".
#include <cstddef>
#include <string_view>

namespace velix::core {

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

constexpr bool startsWithAsciiText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameAsciiText(text.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithAsciiText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           sameAsciiText(text.substr(text.size() - suffix.size()), suffix);
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Blank, tab, LF, vertical tab, form feed or CR.
constexpr bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A CR or an LF anywhere: the text cannot be kept as one line.
constexpr bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace velix::core
