#pragma once
// Anki's fields as text: HTML tags and entities (a decoder of its own, as
// Anki's html-to-text takes them) and Anki's sound references.
#include "core/CellText.h"

#include <string>
#include <string_view>

namespace velix::core {

// Plain text of an Anki field's HTML, as Anki's own html-to-text gives it:
// tags are removed; the start and the end of a block element (div, p, li,
// tr, td, h1...) and <br> in any form break words (a blank between two
// words, never at the start or the end); "[sound:name]" references are
// dropped (an <img> goes with the tags); the entities amp, lt, gt, quot,
// apos, nbsp, ndash, mdash, laquo, raquo, hellip, copy and euro and numeric
// ones (&#1078; &#x436;) are decoded, a line break among them as a blank;
// anything else stays as written. So "<div>бежать</div><div>бегать</div>"
// reads «бежать бегать».
std::string htmlToText(std::string_view html);

// Appends the text of an Anki field, as htmlToText describes it (html) or,
// for a field that is not HTML, without its sound references; stops once out
// is full.
void appendAnkiText(std::string_view text, bool html, CellText& out);

// Whether text holds HTML as Anki's importer finds it in a file that does not
// say: a tag (a "<", maybe a "/", a letter, and a ">" on the same line) or an
// entity that stands for a character.
bool looksLikeHtml(std::string_view text);

} // namespace velix::core
