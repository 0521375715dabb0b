/*
 * Reads the header lines at the top of a table one at a time and moves pos past each accepted
 * line. It stops at the first line that is not a header, leaving pos at the start of that line,
 * where the words begin. A "sep=X" line counts only as the very first line, while "#key:value"
 * lines set the separator, the html flag, the meta columns or the columns text; tags, notetype and
 * deck are accepted and otherwise ignored. The separator, however it was given, is checked against
 * isSeparatorAllowed once, after the last header.
 */
#include "core/AnkiHeaders.h"

#include "core/AsciiText.h"
#include "core/Interchange.h"
#include "core/Messages.h"
#include "core/TableLines.h"

#include <charconv>
#include <string>
#include <utility>

namespace velix::core {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed, not other whitespace.
std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Of a one-byte code page or UTF-8 alike, a byte that stands for itself.
bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// A single byte names itself, so "#separator:;" gives ';'; longer values must be one of the names
// below, else nullopt.
std::optional<char> separatorNamed(std::string_view value) {
    if (value.size() == 1)
        return isAscii(value[0]) ? std::optional<char>(value[0]) : std::nullopt;
    static constexpr std::pair<std::string_view, char> Names[] = {
        {"tab", '\t'},  {"comma", ','}, {"semicolon", ';'},
        {"space", ' '}, {"pipe", '|'},  {"colon", ':'},
    };
    for (const auto& [name, c] : Names) {
        if (sameAsciiText(value, name))
            return c;
    }
    return std::nullopt;
}

std::string badHeader(std::string_view line, SourceText source) {
    // As UTF-8, and only as far as the message quotes it.
    CellText start(MessageExcerptChars + 1, source);
    start.append(line);
    return text::tableBadHeader(excerptForMessage(start.take()));
}

} // namespace

bool isSeparatorAllowed(char c) {
    return isAscii(c) && c != '"' && c != '\r' && c != '\n' && c != '\0';
}

Result<AnkiHeaders> readAnkiHeaders(std::string_view text, SourceText source, std::size_t& pos) {
    AnkiHeaders headers;
    bool firstLine = true;
    while (pos < text.size()) {
        const std::size_t end = lineEnd(text, pos);
        const std::string_view line = text.substr(pos, end - pos);
        // "sep=;" is exactly five bytes and gives ';'. "sep=" alone, or "sep=" on a later line, is
        // no header and ends the reading here.
        if (firstLine && startsWithAsciiText(line, "sep=") && line.size() == 5 &&
            isAscii(line[4])) {
            headers.separator = line[4];
        } else if (!line.empty() && line[0] == '#') {
            const std::size_t colon = line.find(':');
            // A "#" line without a colon is taken as the first line of words, not as a bad header.
            if (colon == std::string_view::npos)
                break;
            const std::string_view key = trimmedBlanks(line.substr(1, colon - 1));
            const std::string_view rawValue = line.substr(colon + 1);
            const std::string_view value = trimmedBlanks(rawValue);
            if (sameAsciiText(key, "separator")) {
                // A blank alone is the separator it is.
                headers.separator = separatorNamed(value.empty() ? rawValue : value);
                if (!headers.separator)
                    return Failure{badHeader(line, source)};
            } else if (sameAsciiText(key, "html")) {
                if (sameAsciiText(value, "true"))
                    headers.html = true;
                else if (sameAsciiText(value, "false"))
                    headers.html = false;
                else
                    return Failure{badHeader(line, source)};
            } else if (const auto meta = std::find_if(
                           std::begin(AnkiMetaColumnKeys), std::end(AnkiMetaColumnKeys),
                           [&](std::string_view name) { return sameAsciiText(key, name); });
                       meta != std::end(AnkiMetaColumnKeys)) {
                // "#tags column:3" stores 3 in the first slot; 0, a sign, or anything after the
                // digits fails.
                std::size_t column = 0;
                const auto [numberEnd, error] =
                    std::from_chars(value.data(), value.data() + value.size(), column);
                if (error != std::errc{} || numberEnd != value.data() + value.size() || column == 0)
                    return Failure{badHeader(line, source)};
                headers
                    .metaColumns[static_cast<std::size_t>(meta - std::begin(AnkiMetaColumnKeys))] =
                    column;
            } else if (sameAsciiText(key, "columns")) {
                // The view points into text, so text must outlive the headers.
                headers.columns = value;
            } else if (!sameAsciiText(key, "tags") && !sameAsciiText(key, "notetype") &&
                       !sameAsciiText(key, "deck")) {
                break; // not a header: the words start here
            }
            // Reached for every recognized key, tags, notetype and deck included; a "sep=" line
            // alone leaves anki false.
            headers.anki = true;
        } else {
            break;
        }
        firstLine = false;
        // pos advances only after a line is accepted, so a break leaves it at the start of that
        // line.
        pos = pastLineBreak(text, end);
    }
    // This catches a bad separator from a "sep=" line too, e.g. "sep=\"", with the general reason
    // rather than a quoted line.
    if (headers.separator && !isSeparatorAllowed(*headers.separator))
        return Failure{std::string(text::TableSeparatorReason)};
    return headers;
}

} // namespace velix::core
