#pragma once
// The one rule for a well-formed UTF-8 sequence, shared by the readers, the
// progress file, the word window's cut and the answer check's folding.
#include <cstddef>
#include <string_view>

namespace velix::core {

// The length of the well-formed UTF-8 sequence at text[at]: 1 for an ASCII
// byte, 2 to 4 for a longer sequence, 0 where none starts (a stray or
// continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, or a sequence cut off by the end of text). Inline: readers run it
// over every byte of a file. at lies within text.
constexpr std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return 1;
    // The length, and the range the second byte must lie in.
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace velix::core
