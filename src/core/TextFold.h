#pragma once
// Letters as the answer check compares them, decided here and not by the C
// library's locale (std::tolower knows one byte at a time and follows the
// user's locale): UTF-8 decoding, lower case for the Latin, Greek and
// Cyrillic alphabets, "ё" as "е", and what counts as a blank.
#include <cstddef>
#include <string>
#include <string_view>

namespace velix::core {

// One code point of UTF-8 text. A byte that starts no well-formed sequence
// (overlong, surrogate, beyond U+10FFFF, cut short) is one character of its
// own: codePoint is then U+FFFD and length 1.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = true;
};
// The character at text[at] (at < text.size()).
Utf8Char decodeUtf8(std::string_view text, std::size_t at);
void appendUtf8(std::string& out, char32_t codePoint);

// The character with its case and the "ё" / "е" difference taken out:
// Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic capitals
// become small letters ("İ" becomes "i", "ſ" "s", final "ς" "σ"), "ё" and
// "Ё" become "е". Every other character is returned as it is.
char32_t foldLetter(char32_t codePoint);

// Blanks: space, tab and the other ASCII white space, no-break space and the
// Unicode spaces (U+1680, U+2000..U+200A, U+202F, U+205F, U+3000).
bool isBlank(char32_t codePoint);
// Characters that carry nothing a learner types: zero-width spaces and
// joiners, the byte-order mark, the soft hyphen, and the combining acute and
// grave accents that dictionaries put on stressed vowels ("соба́ка").
bool isIgnorable(char32_t codePoint);

// Nothing but blanks and ignorable characters (or nothing at all).
bool isBlankText(std::string_view text);

} // namespace velix::core
