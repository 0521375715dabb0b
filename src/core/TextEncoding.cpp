#include "core/TextEncoding.h"

#include <array>

namespace velix::core {

namespace {

// Length of the valid UTF-8 sequence at the start of rest, or 0 when it is
// not one.
std::size_t validSequenceLength(std::string_view rest) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b0 == 0xED)
            high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (rest.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// Windows-1251 bytes 0x80..0xBF; 0x98 is unassigned (0). 0xC0..0xFF are
// U+0410..U+044F in order.
constexpr std::array<std::uint16_t, 64> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr std::uint32_t Replacement = 0xFFFD;

// The UTF-8 bytes of each Windows-1251 byte from 0x80 on (0x98: U+FFFD), so
// that decoding writes them without encoding each anew.
struct Utf8Char {
    std::array<char, 3> bytes{};
    std::size_t size = 0;
};
constexpr std::array<Utf8Char, 128> Cp1251Utf8 = [] {
    std::array<Utf8Char, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint32_t codePoint = i >= 64 ? 0x0410 + (i - 64) : Cp1251High[i];
        if (codePoint == 0)
            codePoint = Replacement;
        Utf8Char& c = table[i];
        if (codePoint < 0x800) {
            c.bytes = {static_cast<char>(0xC0 | (codePoint >> 6)),
                       static_cast<char>(0x80 | (codePoint & 0x3F)), 0};
            c.size = 2;
        } else {
            c.bytes = {static_cast<char>(0xE0 | (codePoint >> 12)),
                       static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (codePoint & 0x3F))};
            c.size = 3;
        }
    }
    return table;
}();

bool isSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The unsigned value of size bytes at the start of bytes.
std::uint32_t unitAt(std::string_view bytes, std::size_t size, bool bigEndian) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bigEndian ? i : size - 1 - i]);
        value = value << 8 | byte;
    }
    return value;
}

std::string decodeUtf16(std::string_view units, bool bigEndian) {
    std::string out;
    out.reserve(units.size() / 2);
    std::size_t pos = 0;
    for (; pos + 2 <= units.size(); pos += 2) {
        const std::uint32_t unit = unitAt(units.substr(pos), 2, bigEndian);
        if (unit >= 0xD800 && unit <= 0xDBFF && pos + 4 <= units.size()) {
            const std::uint32_t low = unitAt(units.substr(pos + 2), 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                pos += 2;
                continue;
            }
        }
        appendUtf8(out, isSurrogate(unit) ? Replacement : unit);
    }
    if (pos < units.size())
        appendUtf8(out, Replacement);
    return out;
}

std::string decodeUtf32(std::string_view units, bool bigEndian) {
    std::string out;
    out.reserve(units.size() / 4);
    std::size_t pos = 0;
    for (; pos + 4 <= units.size(); pos += 4) {
        const std::uint32_t unit = unitAt(units.substr(pos), 4, bigEndian);
        appendUtf8(out, unit > 0x10FFFF || isSurrogate(unit) ? Replacement : unit);
    }
    if (pos < units.size())
        appendUtf8(out, Replacement);
    return out;
}

} // namespace

std::optional<std::string> decodeUtf16Or32(std::string_view bytes) {
    struct Mark {
        std::string_view bytes;
        std::size_t unitSize;
        bool bigEndian;
    };
    static constexpr Mark Marks[] = {
        {std::string_view("\xFF\xFE\0\0", 4), 4, false},
        {std::string_view("\0\0\xFE\xFF", 4), 4, true},
        {"\xFF\xFE", 2, false},
        {"\xFE\xFF", 2, true},
    };
    for (const Mark& mark : Marks) {
        if (!bytes.starts_with(mark.bytes))
            continue;
        const std::string_view units = bytes.substr(mark.bytes.size());
        return mark.unitSize == 4 ? decodeUtf32(units, mark.bigEndian)
                                  : decodeUtf16(units, mark.bigEndian);
    }
    return std::nullopt;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Runs of ASCII, the common case, go a byte at a time without the
        // sequence test.
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = validSequenceLength(bytes.substr(pos));
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::optional<std::string> decodeWindows1251(std::string_view bytes) {
    if (bytes.find('\x98') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 2);
    appendWindows1251(out, bytes);
    return out;
}

void appendWindows1251(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char* to = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *to++ = c;
            continue;
        }
        const Utf8Char& utf8 = Cp1251Utf8[b - 0x80u];
        for (std::size_t i = 0; i < utf8.size; ++i)
            *to++ = utf8.bytes[i];
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string toValidUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = validSequenceLength(bytes.substr(pos));
        if (length == 0) {
            appendUtf8(out, 0xFFFD);
            ++pos;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

} // namespace velix::core
