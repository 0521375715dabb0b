#include "core/TextFold.h"

#include "core/Utf8.h"

namespace velix::core {

namespace {

constexpr char32_t Replacement = 0xFFFD;

unsigned byteAt(std::string_view text, std::size_t at) {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
}

// Even code points of a range are capitals, each followed by its small letter.
constexpr bool evenCapital(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last && (c - first) % 2 == 0;
}

} // namespace

Utf8Char decodeUtf8(std::string_view text, std::size_t at) {
    const std::size_t length = utf8SequenceLength(text, at);
    const unsigned lead = byteAt(text, at);
    if (length == 0)
        return {Replacement, 1, false};
    // The lead byte's bits of the code point, then six from each byte after.
    char32_t value = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (byteAt(text, at + i) & 0x3F);
    return {value, length, true};
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t foldLetter(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    // Latin-1 and Latin Extended-A.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x130)
        return 'i';
    if (c == 0x178)
        return 0xFF;
    if (c == 0x17F)
        return 's';
    if (evenCapital(c, 0x100, 0x12F) || evenCapital(c, 0x132, 0x137) ||
        evenCapital(c, 0x14A, 0x177))
        return c + 1;
    if (evenCapital(c, 0x139, 0x148) || evenCapital(c, 0x179, 0x17E))
        return c + 1;
    // Greek.
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB))
        return c + 0x20;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c == 0x3C2)
        return 0x3C3;
    // Cyrillic; "Ё" and "ё" end as "е".
    if (c == 0x401 || c == 0x451)
        return 0x435;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c == 0x4C0)
        return 0x4CF;
    if (evenCapital(c, 0x460, 0x481) || evenCapital(c, 0x48A, 0x4BF) ||
        evenCapital(c, 0x4C1, 0x4CE) || evenCapital(c, 0x4D0, 0x52F))
        return c + 1;
    return c;
}

bool isBlank(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isIgnorable(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || c == 0xAD ||
           c == 0x300 || c == 0x301;
}

bool isBlankText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char ch = decodeUtf8(text, at);
        if (!ch.valid || (!isBlank(ch.codePoint) && !isIgnorable(ch.codePoint)))
            return false;
        at += ch.length;
    }
    return true;
}

} // namespace velix::core
