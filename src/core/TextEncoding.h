#pragma once
// Bytes of files from elsewhere as UTF-8 text: the byte-order marks, UTF-16
// and UTF-32 after theirs, the test for valid UTF-8, the Windows-1251 code
// page of Russian spreadsheets saved on Windows, and the cleaning a writer
// applies so that what it promises as UTF-8 is UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velix::core {

// What Windows editors put before UTF-8 text; not part of the text.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
// The bytes without a UTF-8 byte-order mark at their start.
constexpr std::string_view withoutUtf8ByteOrderMark(std::string_view bytes) {
    return bytes.starts_with(Utf8ByteOrderMark) ? bytes.substr(Utf8ByteOrderMark.size()) : bytes;
}

// Text that starts with a UTF-16 or UTF-32 byte-order mark, in either byte
// order (Excel's "Unicode text" is UTF-16 LE with a mark), as UTF-8 without
// the mark; nullopt for bytes that start with neither. The UTF-32 marks are
// tried first: the little-endian one begins with that of UTF-16 (a UTF-16
// text would go on with the character U+0000, which no text holds). A unit
// that is no character (a lone surrogate, a value above U+10FFFF) and a
// broken unit at the end become U+FFFD.
std::optional<std::string> decodeUtf16Or32(std::string_view bytes);

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The bytes read as Windows-1251, as UTF-8. Every byte has a character except
// 0x98, which the code page leaves unassigned: a text holding it is not
// Windows-1251, and the result is then empty (nullopt).
std::optional<std::string> decodeWindows1251(std::string_view bytes);
// Appends the bytes read as Windows-1251, as UTF-8; 0x98 becomes U+FFFD.
void appendWindows1251(std::string& out, std::string_view bytes);

// Appends the code point as UTF-8 (the caller passes a valid scalar value).
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The text with every byte that does not start or continue a valid UTF-8
// sequence replaced by U+FFFD; valid text comes back unchanged.
std::string toValidUtf8(std::string_view bytes);

} // namespace velix::core
