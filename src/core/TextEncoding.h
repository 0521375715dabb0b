#pragma once
// Bytes of files from elsewhere as UTF-8 text: the byte-order marks, UTF-16
// and UTF-32, the test for valid UTF-8, the one-byte code pages an import
// reads (Windows-1251 of Russian spreadsheets saved on Windows, KOI8-R of
// older Unix files, Latin-1), the guess of a file's encoding, and the
// cleaning a writer applies so that what it promises as UTF-8 is UTF-8.
#include "core/ImportOptions.h"

#include <cstddef>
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

// UTF-16 and UTF-32 units (without a mark) as UTF-8. A unit that is no
// character (a lone surrogate, a value above U+10FFFF) and a broken unit at
// the end become U+FFFD, each counted in *replaced when given.
std::string decodeUtf16(std::string_view units, bool bigEndian, std::size_t* replaced = nullptr);
std::string decodeUtf32(std::string_view units, bool bigEndian, std::size_t* replaced = nullptr);

// The encoding a byte-order mark at the start names (UTF-32 before UTF-16, as
// above), and the mark's size; nullopt without one.
struct ByteOrderMark {
    SourceEncoding encoding;
    bool bigEndian;
    std::size_t size;
};
std::optional<ByteOrderMark> byteOrderMark(std::string_view bytes);

// Text of UTF-16 without a mark: whether its zero bytes (the high halves of
// Latin characters and digits) stand first in each unit.
bool looksLikeUtf16BigEndian(std::string_view bytes);

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// The bytes that start or continue no valid UTF-8 sequence.
std::size_t invalidUtf8Bytes(std::string_view bytes);

// The encoding an import of the bytes pre-selects:
// - a byte-order mark names it (UTF-8, UTF-16, UTF-32);
// - without one, text whose zero bytes all stand in the same half of the
//   two-byte units, in at least one unit in 32 of its first 64 KB, is UTF-16
//   (tabs, line breaks, digits and Latin letters have a zero half; no other
//   text holds zero bytes at all);
// - valid UTF-8 is UTF-8, and so is text whose valid multi-byte UTF-8
//   characters outnumber its stray bytes: one Latin-1 byte in a UTF-8 file
//   stays one stray byte (shown as U+FFFD) in a UTF-8 text;
// - else a one-byte code page: Latin-1 when most bytes above 0x7F stand next
//   to a Latin letter (accented letters inside Latin words), else Cyrillic:
//   KOI8-R when the seven most frequent Russian letters (о е а и н т с) in
//   lower case are more often KOI8-R's bytes than Windows-1251's, else
//   Windows-1251.
SourceEncoding guessEncoding(std::string_view bytes);

// The bytes read as Windows-1251, as UTF-8. Every byte has a character except
// 0x98, which the code page leaves unassigned: a text holding it is not
// Windows-1251, and the result is then empty (nullopt).
std::optional<std::string> decodeWindows1251(std::string_view bytes);
// Appends the bytes read as Windows-1251, as UTF-8; 0x98 becomes U+FFFD.
void appendWindows1251(std::string& out, std::string_view bytes);

// The one-byte code pages: Windows-1251, KOI8-R, Latin-1.
bool isOneByteEncoding(SourceEncoding encoding);
// Appends the bytes read in that code page, as UTF-8; a byte it leaves
// unassigned (0x98 in Windows-1251; 0x81, 0x8D, 0x8F, 0x90 and 0x9D in
// Latin-1) becomes U+FFFD.
void appendOneByteText(std::string& out, std::string_view bytes, SourceEncoding encoding);
// How many of the bytes that code page leaves unassigned.
std::size_t unassignedBytes(std::string_view bytes, SourceEncoding encoding);

// Appends the code point as UTF-8 (the caller passes a valid scalar value).
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The text with every byte that does not start or continue a valid UTF-8
// sequence replaced by U+FFFD; valid text comes back unchanged.
std::string toValidUtf8(std::string_view bytes);

} // namespace velix::core
