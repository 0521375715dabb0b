#pragma once
// Dictionary bytes made independently of the code under test: the stored form
// of a text, byte by byte, and the three lines that precede the entries.
#include <string>

namespace velix::testing {

inline std::string scramble(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        out.push_back(static_cast<char>((c + 0x5A) & 0xFF));
    return out;
}

inline std::string unscramble(const std::string& stored) {
    std::string out;
    for (unsigned char c : stored)
        out.push_back(static_cast<char>((c + 0x100 - 0x5A) & 0xFF));
    return out;
}

// Header, an empty line 2 and line 3 "$", each ended by LF CR (not scrambled).
inline const std::string Preamble = "Velix higher 1.6\n\r\n\r$\n\r";

} // namespace velix::testing
