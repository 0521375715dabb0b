/*
 * Turns an Anki field into plain text in one left-to-right pass of appendAnkiText. Ordinary runs
 * are copied as they are; only at "[" (and for HTML also at "<" and "&") does it look closer, to
 * drop sound references and tags or to decode an entity. Whatever is not recognized is copied one
 * byte at a time. Block tags only set a pending break, which becomes a single blank where a word
 * follows a word. looksLikeHtml is a separate scan, and htmlToText runs appendAnkiText with no
 * size limit.
 */
#include "core/AnkiHtml.h"

#include "core/AsciiText.h"
#include "core/TableLines.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>

namespace velix::core {

namespace {

struct Entity {
    std::string_view name;
    std::uint32_t codePoint;
};
// Names match exactly, so "&AMP;" stays as written.
constexpr Entity NamedEntities[] = {
    {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0x00A0},   {"ndash", 0x2013}, {"mdash", 0x2014}, {"laquo", 0x00AB}, {"raquo", 0x00BB},
    {"hellip", 0x2026}, {"copy", 0x00A9},  {"euro", 0x20AC},
};

// The character an entity's name (between "&" and ";") stands for.
std::optional<std::uint32_t> entityCodePoint(std::string_view name) {
    // "#1078" reads as decimal 1078 and "#x436" as hex 0x436; "#x" with no digits, trailing text,
    // zero, values past 0x10FFFF and surrogates give nullopt, so the entity stays as written.
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
            return std::nullopt;
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        return value;
    }
    for (const Entity& entity : NamedEntities) {
        if (name == entity.name)
            return entity.codePoint;
    }
    return std::nullopt;
}

// A "<" before a blank or a digit, as in "a < b", is no tag and is kept as text.
bool isTagStart(char c) {
    return isAsciiLetter(c) || c == '/' || c == '!' || c == '?';
}

// Elements whose start and end break words, as a browser shows them on lines
// of their own; <br> is one of them.
constexpr std::string_view BlockElements[] = {
    "address", "article",  "aside",      "blockquote", "br",      "dd",    "div",   "dl",
    "dt",      "fieldset", "figcaption", "figure",     "footer",  "form",  "h1",    "h2",
    "h3",      "h4",       "h5",         "h6",         "header",  "hr",    "li",    "main",
    "nav",     "ol",       "p",          "pre",        "section", "table", "tbody", "td",
    "tfoot",   "th",       "thead",      "tr",         "ul",
};

// The name a tag's text (between "<" and ">") starts with, without a "/".
std::string_view tagName(std::string_view tag) {
    if (!tag.empty() && tag[0] == '/')
        tag.remove_prefix(1);
    std::size_t end = 0;
    // Digits belong to the name so that "h1" matches, and "br/" or "br class=x" still read as
    // "br".
    while (end < tag.size() && (isAsciiLetter(tag[end]) || (tag[end] >= '0' && tag[end] <= '9')))
        ++end;
    return tag.substr(0, end);
}

bool breaksWords(std::string_view tag) {
    const std::string_view name = tagName(tag);
    return std::any_of(std::begin(BlockElements), std::end(BlockElements),
                       [&](std::string_view block) { return sameAsciiText(name, block); });
}

// Anki's reference to a sound file, "[sound:name]" with a file's name (at
// most 255 bytes) on one line: the length it takes at pos, or 0.
std::size_t soundReferenceAt(std::string_view text, std::size_t pos) {
    constexpr std::string_view Start = "[sound:";
    constexpr std::size_t MaxNameBytes = 255;
    // "[sound:a.mp3]" takes 7 + 5 + 1 = 13 bytes. The name window is 256 bytes, so the "]" must
    // come within 255 bytes; a line break first means it is kept as text.
    if (text.substr(pos, Start.size()) != Start)
        return 0;
    const std::string_view name = text.substr(pos + Start.size(), MaxNameBytes + 1);
    const std::size_t close = name.find_first_of("]\r\n");
    if (close == std::string_view::npos || name[close] != ']')
        return 0;
    return Start.size() + close + 1;
}

} // namespace

void appendAnkiText(std::string_view text, bool html, CellText& out) {
    // A field that is not HTML only drops sound references.
    const std::string_view specials = html ? std::string_view("<&[") : std::string_view("[");
    bool textBefore = false; // a word stands before, where a break is a blank
    bool breakPending = false;
    const auto appendText = [&](std::string_view run) {
        if (run.empty())
            return;
        // The blank goes in only between two words: a break with nothing before it, or next to a
        // space, adds nothing. So "<div>бежать</div><div>бегать</div>" gives exactly one blank,
        // and none at either end.
        if (breakPending && textBefore && !isAsciiSpace(run.front()))
            out.append(' ');
        breakPending = false;
        out.append(run);
        textBefore = !isAsciiSpace(run.back());
    };
    // No ">" stands at or after this position: a text of many "<" is not
    // searched again for each of them.
    std::size_t noCloseFrom = SIZE_MAX;
    std::size_t pos = 0;
    while (pos < text.size() && !out.full()) {
        // Stopping once out is full leaves the rest of a long field unread.
        const std::size_t stop = text.find_first_of(specials, pos);
        if (stop == std::string_view::npos) {
            appendText(text.substr(pos));
            return;
        }
        appendText(text.substr(pos, stop - pos));
        pos = stop;
        const char c = text[pos];
        if (c == '[') {
            // A dropped reference sets no break, so "a[sound:x]b" reads "ab".
            if (const std::size_t reference = soundReferenceAt(text, pos)) {
                pos += reference;
                continue;
            }
        } else if (c == '<' && pos + 1 < text.size() && isTagStart(text[pos + 1])) {
            // Once a search from some position found no ">", none lies after any later "<" either.
            // Skipping the search keeps a run of "<" linear.
            const std::size_t close =
                pos + 1 >= noCloseFrom ? std::string_view::npos : text.find('>', pos + 1);
            if (close == std::string_view::npos)
                noCloseFrom = pos + 1;
            // An unclosed "<" falls through and is copied as one byte.
            if (close != std::string_view::npos) {
                if (breaksWords(text.substr(pos + 1, close - pos - 1)))
                    breakPending = true;
                pos = close + 1;
                continue;
            }
        } else if (c == '&') {
            const std::size_t semicolon = text.find(';', pos + 1);
            // The entity name may be at most 11 bytes; "&hellip;" spans 7.
            if (semicolon != std::string_view::npos && semicolon - pos <= 12) {
                if (const auto codePoint =
                        entityCodePoint(text.substr(pos + 1, semicolon - pos - 1))) {
                    // Cells hold no line breaks.
                    const std::uint32_t shown =
                        *codePoint == '\n' || *codePoint == '\r' ? ' ' : *codePoint;
                    // This keeps the same word-break rule as appendText for one decoded character;
                    // a decoded no-break space counts as text, a plain blank does not.
                    if (breakPending && textBefore && shown != ' ')
                        out.append(' ');
                    breakPending = false;
                    out.appendCodePoint(shown);
                    textBefore = shown != ' ';
                    pos = semicolon + 1;
                    continue;
                }
            }
        }
        // An unmatched "[", "<" or "&" is copied alone, and the search resumes right after it.
        appendText(text.substr(pos, 1));
        ++pos;
    }
}

bool looksLikeHtml(std::string_view text) {
    // The line of the last "<" or "&" looked at: where it ends, and where its
    // last ">" stands (npos: none), each found once per line.
    std::size_t end = 0;
    std::size_t lastClose = std::string_view::npos;
    for (std::size_t pos = text.find_first_of("<&"); pos != std::string_view::npos;
         pos = text.find_first_of("<&", pos + 1)) {
        // Each line's end and last ">" are found once, at its first "<" or "&", and are reused for
        // the rest of that line.
        if (pos >= end) {
            end = lineEnd(text, pos);
            const std::size_t close = text.substr(pos, end - pos).rfind('>');
            lastClose = close == std::string_view::npos ? close : pos + close;
        }
        if (text[pos] == '<') {
            std::size_t name = pos + 1;
            if (name < end && text[name] == '/')
                ++name;
            // "<b>" and "</p>" qualify; "<x" whose only ">" stands before it on the line does not.
            if (name < end && isAsciiLetter(text[name]) && lastClose != std::string_view::npos &&
                lastClose > name)
                return true;
            continue;
        }
        // At most the 12 bytes after "&", and never past the line's end: "&amp;" counts, "&foo;"
        // does not.
        const std::string_view entity =
            text.substr(pos + 1, std::min<std::size_t>(12, end - pos - 1));
        const std::size_t semicolon = entity.find(';');
        if (semicolon != std::string_view::npos && entityCodePoint(entity.substr(0, semicolon)))
            return true;
    }
    return false;
}

std::string htmlToText(std::string_view html) {
    // Unlimited, so nothing is cut off.
    CellText out(CellText::Unlimited);
    appendAnkiText(html, true, out);
    return out.take();
}

} // namespace velix::core
