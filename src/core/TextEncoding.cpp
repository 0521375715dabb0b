#include "core/TextEncoding.h"

#include "core/AsciiText.h"
#include "core/Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velix::core {

namespace {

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

// KOI8-R bytes 0x80..0xFF.
constexpr std::array<std::uint16_t, 128> Koi8rHigh = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, // 80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590, // 88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248, // 90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, // 98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, // A0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E, // A8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565, // B0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9, // B8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433, // C0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, // C8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432, // D0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A, // D8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, // E0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, // E8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412, // F0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A, // F8
};

// Latin-1's control characters 0x80..0x9F as Windows-1252 (and every web
// browser) reads them; five are unassigned (0). 0xA0..0xFF are U+00A0..U+00FF.
constexpr std::array<std::uint16_t, 32> Latin1Controls = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000, // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, // 98
};

constexpr std::uint32_t Replacement = 0xFFFD;

// The UTF-8 bytes of each byte from 0x80 on in a code page (unassigned:
// U+FFFD), so that decoding writes them without encoding each anew.
struct Utf8Char {
    std::array<char, 3> bytes{};
    std::size_t size = 0;
    bool assigned = true;
};
using HighHalf = std::array<Utf8Char, 128>;

template <typename CodePointOf> constexpr HighHalf highHalf(CodePointOf codePointOf) {
    HighHalf table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint32_t codePoint = codePointOf(i);
        Utf8Char& c = table[i];
        if (codePoint == 0) {
            codePoint = Replacement;
            c.assigned = false;
        }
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
}

constexpr HighHalf Cp1251Utf8 = highHalf(
    [](std::size_t i) -> std::uint32_t { return i >= 64 ? 0x0410 + (i - 64) : Cp1251High[i]; });
constexpr HighHalf Koi8rUtf8 =
    highHalf([](std::size_t i) -> std::uint32_t { return Koi8rHigh[i]; });
constexpr HighHalf Latin1Utf8 = highHalf([](std::size_t i) -> std::uint32_t {
    return i < Latin1Controls.size() ? Latin1Controls[i] : static_cast<std::uint32_t>(0x80 + i);
});

const HighHalf& highHalfOf(SourceEncoding encoding) {
    switch (encoding) {
    case SourceEncoding::Koi8r:
        return Koi8rUtf8;
    case SourceEncoding::Latin1:
        return Latin1Utf8;
    default:
        return Cp1251Utf8;
    }
}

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

// The zero bytes in each half of the two-byte units of (the start of) a
// text.
struct ZeroHalves {
    std::size_t units = 0;
    std::size_t first = 0;
    std::size_t second = 0;
};
ZeroHalves zeroHalves(std::string_view bytes) {
    constexpr std::size_t Sample = std::size_t{64} << 10;
    ZeroHalves zeros;
    const std::size_t end = std::min(bytes.size(), Sample) & ~std::size_t{1};
    zeros.units = end / 2;
    for (std::size_t i = 0; i < end; i += 2) {
        zeros.first += bytes[i] == '\0' ? 1 : 0;
        zeros.second += bytes[i + 1] == '\0' ? 1 : 0;
    }
    return zeros;
}

} // namespace

std::string decodeUtf16(std::string_view units, bool bigEndian, std::size_t* replaced) {
    std::string out;
    out.reserve(units.size() / 2);
    std::size_t bad = 0;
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
        bad += isSurrogate(unit) ? 1 : 0;
        appendUtf8(out, isSurrogate(unit) ? Replacement : unit);
    }
    if (pos < units.size()) {
        ++bad;
        appendUtf8(out, Replacement);
    }
    if (replaced != nullptr)
        *replaced = bad;
    return out;
}

std::string decodeUtf32(std::string_view units, bool bigEndian, std::size_t* replaced) {
    std::string out;
    out.reserve(units.size() / 4);
    std::size_t bad = 0;
    std::size_t pos = 0;
    for (; pos + 4 <= units.size(); pos += 4) {
        const std::uint32_t unit = unitAt(units.substr(pos), 4, bigEndian);
        const bool valid = unit <= 0x10FFFF && !isSurrogate(unit);
        bad += valid ? 0 : 1;
        appendUtf8(out, valid ? unit : Replacement);
    }
    if (pos < units.size()) {
        ++bad;
        appendUtf8(out, Replacement);
    }
    if (replaced != nullptr)
        *replaced = bad;
    return out;
}

std::optional<ByteOrderMark> byteOrderMark(std::string_view bytes) {
    struct Mark {
        std::string_view bytes;
        ByteOrderMark mark;
    };
    static constexpr Mark Marks[] = {
        {std::string_view("\xFF\xFE\0\0", 4), {SourceEncoding::Utf32, false, 4}},
        {std::string_view("\0\0\xFE\xFF", 4), {SourceEncoding::Utf32, true, 4}},
        {"\xFF\xFE", {SourceEncoding::Utf16, false, 2}},
        {"\xFE\xFF", {SourceEncoding::Utf16, true, 2}},
        {Utf8ByteOrderMark, {SourceEncoding::Utf8, false, 3}},
    };
    for (const Mark& mark : Marks) {
        if (bytes.starts_with(mark.bytes))
            return mark.mark;
    }
    return std::nullopt;
}

std::optional<std::string> decodeUtf16Or32(std::string_view bytes) {
    const std::optional<ByteOrderMark> mark = byteOrderMark(bytes);
    if (!mark || mark->encoding == SourceEncoding::Utf8)
        return std::nullopt;
    const std::string_view units = bytes.substr(mark->size);
    return mark->encoding == SourceEncoding::Utf32 ? decodeUtf32(units, mark->bigEndian)
                                                   : decodeUtf16(units, mark->bigEndian);
}

bool looksLikeUtf16BigEndian(std::string_view bytes) {
    const ZeroHalves zeros = zeroHalves(bytes);
    return zeros.first > zeros.second;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Runs of ASCII, the common case, go eight bytes at a time without
        // the sequence test.
        if (pos + 8 <= bytes.size()) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, bytes.data() + pos, sizeof eight);
            if ((eight & 0x8080808080808080u) == 0) {
                pos += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::size_t invalidUtf8Bytes(std::string_view bytes) {
    std::size_t invalid = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = utf8SequenceLength(bytes, pos);
        invalid += length == 0 ? 1 : 0;
        pos += length == 0 ? 1 : length;
    }
    return invalid;
}

SourceEncoding guessEncoding(std::string_view bytes) {
    if (const std::optional<ByteOrderMark> mark = byteOrderMark(bytes))
        return mark->encoding;
    if (const ZeroHalves zeros = zeroHalves(bytes);
        (zeros.first == 0) != (zeros.second == 0) &&
        32 * std::max(zeros.first, zeros.second) >= zeros.units)
        return SourceEncoding::Utf16;
    if (isValidUtf8(bytes))
        return SourceEncoding::Utf8; // the common case, told at the speed of the test

    std::size_t multiByte = 0;
    std::size_t stray = 0;
    std::size_t nextToLatin = 0;
    std::size_t high = 0;
    // Lower-case о е а и н т с in each code page.
    constexpr std::string_view FrequentCp1251 = "\xEE\xE5\xE0\xE8\xED\xF2\xF1";
    constexpr std::string_view FrequentKoi8r = "\xCF\xC5\xC1\xC9\xCE\xD4\xD3";
    std::size_t cp1251 = 0;
    std::size_t koi8r = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const char c = bytes[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            ++pos;
            continue;
        }
        ++high;
        if ((pos > 0 && isAsciiLetter(bytes[pos - 1])) ||
            (pos + 1 < bytes.size() && isAsciiLetter(bytes[pos + 1])))
            ++nextToLatin;
        cp1251 += FrequentCp1251.find(c) != std::string_view::npos ? 1 : 0;
        koi8r += FrequentKoi8r.find(c) != std::string_view::npos ? 1 : 0;
        const std::size_t length = utf8SequenceLength(bytes, pos);
        if (length == 0) {
            ++stray;
            ++pos;
        } else {
            ++multiByte;
            pos += length;
        }
    }
    if (stray == 0 || multiByte > stray)
        return SourceEncoding::Utf8;
    if (2 * nextToLatin > high)
        return SourceEncoding::Latin1;
    return koi8r > cp1251 ? SourceEncoding::Koi8r : SourceEncoding::Windows1251;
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
    appendOneByteText(out, bytes, SourceEncoding::Windows1251);
}

bool isOneByteEncoding(SourceEncoding encoding) {
    return encoding == SourceEncoding::Windows1251 || encoding == SourceEncoding::Koi8r ||
           encoding == SourceEncoding::Latin1;
}

void appendOneByteText(std::string& out, std::string_view bytes, SourceEncoding encoding) {
    const HighHalf& table = highHalfOf(encoding);
    const std::size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char* to = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *to++ = c;
            continue;
        }
        const Utf8Char& utf8 = table[b - 0x80u];
        for (std::size_t i = 0; i < utf8.size; ++i)
            *to++ = utf8.bytes[i];
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::size_t unassignedBytes(std::string_view bytes, SourceEncoding encoding) {
    const HighHalf& table = highHalfOf(encoding);
    std::size_t count = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        count += b >= 0x80 && !table[b - 0x80u].assigned ? 1 : 0;
    }
    return count;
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
        const std::size_t length = utf8SequenceLength(bytes, pos);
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
