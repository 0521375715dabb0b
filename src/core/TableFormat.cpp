#include "core/TableFormat.h"

#include "core/AsciiText.h"
#include "core/CellText.h"
#include "core/ImportGuess.h"
#include "core/Messages.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>

namespace velix::core {

namespace {

constexpr std::size_t DetectionLines = 100;

// Where the line that starts at pos ends (at its CR or LF, or the end).
std::size_t lineEnd(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

// Past the line break at pos (CR LF, LF or CR), if there is one.
std::size_t pastLineBreak(std::string_view text, std::size_t pos) {
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    return pos;
}

// The numbers of the lines at positions that only grow: each call counts the
// line breaks since the last one.
class LineCounter {
  public:
    LineCounter(std::string_view text, std::size_t line) : text_(text), line_(line) {}

    std::size_t lineAt(std::size_t pos) {
        for (; pos_ < pos && pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\n' ||
                (text_[pos_] == '\r' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n')))
                ++line_;
        }
        return line_;
    }

  private:
    std::string_view text_;
    std::size_t line_;
    std::size_t pos_ = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// One cell as it stands in the text, not yet decoded.
struct RawCell {
    // Between the opening and the closing quote, doubled quotes and line
    // breaks as written; empty when the cell is not quoted.
    std::string_view quoted;
    // After the closing quote (the whole cell when it is not quoted) up to
    // the separator or the end of the line.
    std::string_view plain;

    bool empty() const { return quoted.empty() && plain.empty(); }
};

// Splits the text into records, one at a time, handing over their cells one
// by one: a record of any number of cells needs no list of them.
class RecordReader {
  public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }

    // The line as it stands, and past it.
    std::string_view takeLine() {
        const std::size_t end = lineEnd(text_, pos_);
        const std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = pastLineBreak(text_, end);
        return line;
    }

    // Calls onCell(index, cell) for each cell of the next record, in order;
    // notClosed tells whether a cell opened a quote that is never closed
    // (it is then read as it stands).
    template <typename OnCell> void next(OnCell&& onCell, bool& notClosed) {
        notClosed = false;
        for (std::size_t index = 0;; ++index) {
            RawCell cell;
            if (pos_ < text_.size() && text_[pos_] == '"' && !takeQuoted(cell.quoted))
                notClosed = notClosed || openToTheEnd_;
            cell.plain = plainRun();
            onCell(index, cell);
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            pos_ = pastLineBreak(text_, pos_);
            return;
        }
    }

  private:
    bool endsCell(std::size_t pos) const {
        return pos >= text_.size() || text_[pos] == separator_ || text_[pos] == '\r' ||
               text_[pos] == '\n';
    }

    // From the opening quote to past the closing one (a lone quote). False,
    // the position unchanged, when the cell is to be read as it stands: its
    // quote is never closed, or, with tabs, the closing quote does not end
    // the cell (a quote is then part of the text: "Война и мир" Толстого).
    bool takeQuoted(std::string_view& inside) {
        openToTheEnd_ = false;
        std::size_t at = pos_ + 1;
        while (true) {
            const std::size_t quote =
                at >= noQuoteFrom_ ? std::string_view::npos : text_.find('"', at);
            if (quote == std::string_view::npos) {
                // No later cell needs to look again.
                noQuoteFrom_ = std::min(noQuoteFrom_, at);
                openToTheEnd_ = true;
                return false;
            }
            if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                at = quote + 2;
                continue;
            }
            if (separator_ == '\t' && !endsCell(quote + 1))
                return false;
            inside = text_.substr(pos_ + 1, quote - pos_ - 1);
            pos_ = quote + 1;
            return true;
        }
    }

    // Up to the separator or the end of the line.
    std::string_view plainRun() {
        std::size_t stop = pos_;
        while (!endsCell(stop))
            ++stop;
        const std::string_view run = text_.substr(pos_, stop - pos_);
        pos_ = stop;
        return run;
    }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    // No quote stands at or after this position.
    std::size_t noQuoteFrom_ = SIZE_MAX;
    bool openToTheEnd_ = false;
};

// Appends the text inside a cell's quotes: a doubled quote is one quote, a
// line break (CR LF, LF or CR) one space. Stops once out is full.
void appendUnquoted(std::string_view quoted, CellText& out) {
    std::size_t pos = 0;
    while (pos < quoted.size() && !out.full()) {
        const std::size_t stop = quoted.find_first_of("\"\r\n", pos);
        if (stop == std::string_view::npos) {
            out.append(quoted.substr(pos));
            return;
        }
        out.append(quoted.substr(pos, stop - pos));
        if (quoted[stop] == '"') {
            out.append('"'); // the first of a doubled quote
            pos = stop + 2;
            continue;
        }
        out.append(' ');
        pos = pastLineBreak(quoted, stop);
    }
}

// Anki's keys that name a column holding no word.
constexpr std::string_view MetaColumnKeys[] = {"tags column", "notetype column", "deck column",
                                               "guid column"};

struct Headers {
    // Any header line of Anki's was there.
    bool anki = false;
    std::optional<char> separator;
    std::optional<bool> html;
    // The column (from 1) each of MetaColumnKeys names, 0 for none; a key
    // given again names another column instead, so that a file of nothing
    // but header lines holds no list of them.
    std::array<std::size_t, std::size(MetaColumnKeys)> metaColumns{};
    std::optional<std::string_view> columns;

    // column: from 0.
    bool isMeta(std::size_t column) const {
        return std::find(metaColumns.begin(), metaColumns.end(), column + 1) != metaColumns.end();
    }
    // The first two columns that are not meta columns.
    std::array<std::size_t, 2> wordColumns() const {
        std::array<std::size_t, 2> chosen{};
        std::size_t found = 0;
        for (std::size_t column = 0; found < 2; ++column) {
            if (!isMeta(column))
                chosen[found++] = column;
        }
        return chosen;
    }
};

// A separator is one ASCII character: a byte above that is part of a
// character in UTF-8, and a letter in a one-byte code page.
bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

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
    return "неверный заголовок «" + excerptForMessage(start.take()) + "»";
}

bool isSeparatorAllowed(char c) {
    return c != '"' && c != '\r' && c != '\n' && c != '\0';
}

// Reads the header lines at the top; pos moves past them. Keys and values are
// taken without the blanks around them, as Anki takes them.
Result<Headers> readHeaders(std::string_view text, SourceText source, std::size_t& pos) {
    Headers headers;
    bool firstLine = true;
    while (pos < text.size()) {
        const std::size_t end = lineEnd(text, pos);
        const std::string_view line = text.substr(pos, end - pos);
        if (firstLine && startsWithAsciiText(line, "sep=") && line.size() == 5 &&
            isAscii(line[4])) {
            headers.separator = line[4];
        } else if (!line.empty() && line[0] == '#') {
            const std::size_t colon = line.find(':');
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
                           std::begin(MetaColumnKeys), std::end(MetaColumnKeys),
                           [&](std::string_view name) { return sameAsciiText(key, name); });
                       meta != std::end(MetaColumnKeys)) {
                std::size_t column = 0;
                const auto [numberEnd, error] =
                    std::from_chars(value.data(), value.data() + value.size(), column);
                if (error != std::errc{} || numberEnd != value.data() + value.size() || column == 0)
                    return Failure{badHeader(line, source)};
                headers.metaColumns[static_cast<std::size_t>(meta - std::begin(MetaColumnKeys))] =
                    column;
            } else if (sameAsciiText(key, "columns")) {
                headers.columns = value;
            } else if (!sameAsciiText(key, "tags") && !sameAsciiText(key, "notetype") &&
                       !sameAsciiText(key, "deck")) {
                break; // not a header: the words start here
            }
            headers.anki = true;
        } else {
            break;
        }
        firstLine = false;
        pos = pastLineBreak(text, end);
    }
    if (headers.separator && !isSeparatorAllowed(*headers.separator))
        return Failure{
            std::string("разделитель столбцов не может быть кавычкой или переводом строки")};
    return headers;
}

constexpr char Candidates[] = {'\t', ';', ',', '|'};
constexpr std::size_t CandidateCount = std::size(Candidates);

int candidateIndex(char c) {
    for (std::size_t i = 0; i < CandidateCount; ++i) {
        if (Candidates[i] == c)
            return static_cast<int>(i);
    }
    return -1;
}

// How each candidate splits the first lines of a table.
struct Trial {
    // Per line: the cells it gives.
    std::vector<std::size_t> cells;
    // Lines in which it is followed by a blank somewhere, as punctuation in
    // a text is ("cat; tomcat"), which a program's separator never is.
    std::size_t linesSplitInText = 0;
};

// The candidate that splits the first lines (empty ones, and comments under
// Anki's rules, not counted) into the same number of cells, at least two, in
// the most of them, less the lines in which it is followed by a blank; ties go
// to the one in the most lines of that count, then to the earlier candidate;
// with none that splits a line, tab. A double quote opens a quoted cell at the
// start of a line or right after any candidate, so that a quoted cell hides
// its separators from every trial; a quote never closed is text.
char detectSeparator(std::string_view body, bool ankiComments) {
    std::array<Trial, CandidateCount> trials;
    std::array<std::size_t, CandidateCount> seen{};
    std::array<bool, CandidateCount> blankAfter{};
    std::size_t noQuoteFrom = SIZE_MAX;
    std::size_t lines = 0;
    std::size_t pos = 0;
    while (pos < body.size() && lines < DetectionLines) {
        const std::size_t end = lineEnd(body, pos);
        if (end == pos || (ankiComments && body[pos] == '#')) {
            pos = pastLineBreak(body, end);
            continue;
        }
        seen.fill(0);
        blankAfter.fill(false);
        bool cellStart = true;
        while (pos < body.size() && body[pos] != '\r' && body[pos] != '\n') {
            const char c = body[pos];
            if (c == '"' && cellStart) {
                // Past the closing quote; a doubled quote stays inside.
                std::size_t close = pos + 1;
                while (true) {
                    close = close >= noQuoteFrom ? std::string_view::npos : body.find('"', close);
                    if (close == std::string_view::npos || close + 1 >= body.size() ||
                        body[close + 1] != '"')
                        break;
                    close += 2;
                }
                if (close == std::string_view::npos) {
                    noQuoteFrom = std::min(noQuoteFrom, pos + 1);
                    cellStart = false;
                    ++pos;
                    continue;
                }
                pos = close + 1;
                cellStart = false;
                continue;
            }
            const int candidate = candidateIndex(c);
            if (candidate >= 0) {
                const auto i = static_cast<std::size_t>(candidate);
                ++seen[i];
                if (pos + 1 < body.size() && body[pos + 1] == ' ')
                    blankAfter[i] = true;
            }
            cellStart = candidate >= 0;
            ++pos;
        }
        for (std::size_t i = 0; i < CandidateCount; ++i) {
            trials[i].cells.push_back(seen[i] + 1);
            trials[i].linesSplitInText += blankAfter[i] ? 1 : 0;
        }
        ++lines;
        pos = pastLineBreak(body, pos);
    }

    char best = '\t';
    bool found = false;
    long bestScore = 0;
    std::size_t bestSteady = 0;
    for (std::size_t i = 0; i < CandidateCount; ++i) {
        const std::vector<std::size_t>& cells = trials[i].cells;
        // The count of cells most lines have; of two, the larger.
        std::size_t steadyCells = 0;
        std::size_t steady = 0;
        for (const std::size_t count : cells) {
            const auto matching =
                static_cast<std::size_t>(std::count(cells.begin(), cells.end(), count));
            if (matching > steady || (matching == steady && count > steadyCells)) {
                steady = matching;
                steadyCells = count;
            }
        }
        if (steadyCells < 2)
            continue;
        const long score =
            static_cast<long>(steady) - static_cast<long>(trials[i].linesSplitInText);
        if (!found || score > bestScore || (score == bestScore && steady > bestSteady)) {
            found = true;
            best = Candidates[i];
            bestScore = score;
            bestSteady = steady;
        }
    }
    return best;
}

struct Entity {
    std::string_view name;
    std::uint32_t codePoint;
};
constexpr Entity NamedEntities[] = {
    {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0x00A0},   {"ndash", 0x2013}, {"mdash", 0x2014}, {"laquo", 0x00AB}, {"raquo", 0x00BB},
    {"hellip", 0x2026}, {"copy", 0x00A9},  {"euro", 0x20AC},
};

// The character an entity's name (between "&" and ";") stands for.
std::optional<std::uint32_t> entityCodePoint(std::string_view name) {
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
    if (text.substr(pos, Start.size()) != Start)
        return 0;
    const std::string_view name = text.substr(pos + Start.size(), MaxNameBytes + 1);
    const std::size_t close = name.find_first_of("]\r\n");
    if (close == std::string_view::npos || name[close] != ']')
        return 0;
    return Start.size() + close + 1;
}

// Appends the text of an Anki field, as htmlToText describes it (html) or,
// for a field that is not HTML, without its sound references; stops once out
// is full.
void appendAnkiText(std::string_view text, bool html, CellText& out) {
    const std::string_view specials = html ? std::string_view("<&[") : std::string_view("[");
    bool textBefore = false; // a word stands before, where a break is a blank
    bool breakPending = false;
    const auto appendText = [&](std::string_view run) {
        if (run.empty())
            return;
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
        const std::size_t stop = text.find_first_of(specials, pos);
        if (stop == std::string_view::npos) {
            appendText(text.substr(pos));
            return;
        }
        appendText(text.substr(pos, stop - pos));
        pos = stop;
        const char c = text[pos];
        if (c == '[') {
            if (const std::size_t reference = soundReferenceAt(text, pos)) {
                pos += reference;
                continue;
            }
        } else if (c == '<' && pos + 1 < text.size() && isTagStart(text[pos + 1])) {
            const std::size_t close =
                pos + 1 >= noCloseFrom ? std::string_view::npos : text.find('>', pos + 1);
            if (close == std::string_view::npos)
                noCloseFrom = pos + 1;
            if (close != std::string_view::npos) {
                if (breaksWords(text.substr(pos + 1, close - pos - 1)))
                    breakPending = true;
                pos = close + 1;
                continue;
            }
        } else if (c == '&') {
            const std::size_t semicolon = text.find(';', pos + 1);
            if (semicolon != std::string_view::npos && semicolon - pos <= 12) {
                if (const auto codePoint =
                        entityCodePoint(text.substr(pos + 1, semicolon - pos - 1))) {
                    // Cells hold no line breaks.
                    const std::uint32_t shown =
                        *codePoint == '\n' || *codePoint == '\r' ? ' ' : *codePoint;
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
        appendText(text.substr(pos, 1));
        ++pos;
    }
}

// Whether text holds HTML as Anki's importer finds it in a file that does not
// say: a tag (a "<", maybe a "/", a letter, and a ">" on the same line) or an
// entity that stands for a character.
bool looksLikeHtml(std::string_view text) {
    // The line of the last "<" or "&" looked at: where it ends, and where its
    // last ">" stands (npos: none), each found once per line.
    std::size_t end = 0;
    std::size_t lastClose = std::string_view::npos;
    for (std::size_t pos = text.find_first_of("<&"); pos != std::string_view::npos;
         pos = text.find_first_of("<&", pos + 1)) {
        if (pos >= end) {
            end = lineEnd(text, pos);
            const std::size_t close = text.substr(pos, end - pos).rfind('>');
            lastClose = close == std::string_view::npos ? close : pos + close;
        }
        if (text[pos] == '<') {
            std::size_t name = pos + 1;
            if (name < end && text[name] == '/')
                ++name;
            if (name < end && isAsciiLetter(text[name]) && lastClose != std::string_view::npos &&
                lastClose > name)
                return true;
            continue;
        }
        const std::string_view entity =
            text.substr(pos + 1, std::min<std::size_t>(12, end - pos - 1));
        const std::size_t semicolon = entity.find(';');
        if (semicolon != std::string_view::npos && entityCodePoint(entity.substr(0, semicolon)))
            return true;
    }
    return false;
}

// How a table's cells become text.
struct CellRules {
    bool anki = false; // sound references are dropped
    bool html = false; // tags, entities and breaks as htmlToText says
};

// The cell's text into out.
void decodeCell(const RawCell& cell, CellRules rules, CellText& out) {
    if (!rules.anki) {
        appendUnquoted(cell.quoted, out);
        out.append(cell.plain);
    } else if (cell.quoted.empty()) {
        appendAnkiText(cell.plain, rules.html, out);
    } else {
        // A tag may run from inside the quotes into the text after them.
        CellText whole(CellText::Unlimited);
        appendUnquoted(cell.quoted, whole);
        whole.append(cell.plain);
        appendAnkiText(whole.take(), rules.html, out);
    }
}

// Whether the cell has any text; decodes no more of it than one character.
bool hasText(const RawCell& cell, CellRules rules) {
    if (!rules.anki)
        return !cell.empty();
    CellText first(1);
    decodeCell(cell, rules, first);
    return !first.empty();
}

// The table's text as the encoding gives it: the bytes themselves when the
// encoding leaves all that shapes a table (quotes, separators, line breaks,
// headers) as ASCII, so that only what the cells keep is decoded; for UTF-16
// and UTF-32 a decoded copy, in the caller's string.
struct TableText {
    std::string_view text;
    SourceText source = SourceText::Utf8;
    std::size_t replaced = 0;
};

// checkUtf8: whether UTF-8 is checked for stray bytes; a guess that only
// compares ASCII text need not (a stray byte matches nothing it looks for).
Result<TableText> decodeTable(std::string_view bytes, SourceEncoding encoding, std::string& decoded,
                              bool checkUtf8) {
    TableText table;
    switch (encoding) {
    case SourceEncoding::Utf16:
    case SourceEncoding::Utf32: {
        const std::optional<ByteOrderMark> mark = byteOrderMark(bytes);
        std::string_view units = bytes;
        bool bigEndian = false;
        if (mark && mark->encoding == encoding) {
            units = bytes.substr(mark->size);
            bigEndian = mark->bigEndian;
        } else if (encoding == SourceEncoding::Utf16) {
            bigEndian = looksLikeUtf16BigEndian(bytes);
        }
        decoded = encoding == SourceEncoding::Utf16
                      ? decodeUtf16(units, bigEndian, &table.replaced)
                      : decodeUtf32(units, bigEndian, &table.replaced);
        table.text = decoded;
        break;
    }
    case SourceEncoding::Utf8:
        table.text = withoutUtf8ByteOrderMark(bytes);
        if (checkUtf8 && !isValidUtf8(table.text)) {
            table.source = SourceText::Utf8StrayBytes;
            table.replaced = invalidUtf8Bytes(table.text);
        }
        break;
    case SourceEncoding::Windows1251:
    case SourceEncoding::Koi8r:
    case SourceEncoding::Latin1:
        table.text = bytes;
        table.source = encoding == SourceEncoding::Windows1251 ? SourceText::Windows1251
                       : encoding == SourceEncoding::Koi8r     ? SourceText::Koi8r
                                                               : SourceText::Latin1;
        table.replaced = unassignedBytes(bytes, encoding);
        break;
    }
    if (table.text.find('\0') != std::string_view::npos)
        return Failure{std::string("это не текстовый файл: в нём есть нулевые байты")};
    return table;
}

// Anki's "#columns:" names, split at the separator: all of them as the
// preview's titles, those of the rows' two columns as the import's names.
void nameColumns(const Headers& headers, const ImportOptions& options, SourceText source,
                 Import& import, PreviewLines* shown) {
    if (!headers.columns)
        return;
    std::string_view rest = *headers.columns;
    for (std::size_t column = 0; column < ImportMaxColumns; ++column) {
        const std::size_t stop = rest.find(options.separator);
        CellText text(CellMaxChars, source);
        text.append(rest.substr(0, stop));
        std::string name = text.take();
        if (column == options.wordColumn)
            import.columnNames[0] = name;
        if (column == options.translationColumn)
            import.columnNames[1] = name;
        if (shown)
            shown->columnTitles.push_back(std::move(name));
        if (stop == std::string_view::npos)
            break;
        rest.remove_prefix(stop + 1);
    }
}

// The text, its headers and where the words start: what a read and a guess
// both begin with.
struct TableStart {
    TableText table;
    Headers headers;
    std::string_view body;
    std::size_t bodyLine = 1; // the body's first line, from 1
};

// decoded: where a decoded copy of the text is kept.
Result<TableStart> startTable(std::string_view bytes, SourceEncoding encoding, std::string& decoded,
                              bool checkUtf8 = true) {
    TableStart start;
    auto table = decodeTable(bytes, encoding, decoded, checkUtf8);
    if (!table)
        return Failure{table.error()};
    start.table = *table;
    const std::string_view text = start.table.text;
    std::size_t pos = 0;
    auto headers = readHeaders(text, start.table.source, pos);
    if (!headers)
        return Failure{headers.error()};
    start.headers = *headers;
    start.body = text.substr(pos);
    start.bodyLine = LineCounter(text, 1).lineAt(pos);
    return start;
}

} // namespace

std::string htmlToText(std::string_view html) {
    CellText out(CellText::Unlimited);
    appendAnkiText(html, true, out);
    return out.take();
}

ImportOptions guessTableOptions(std::string_view bytes) {
    ImportOptions options;
    options.encoding = guessEncoding(bytes);
    std::string decoded;
    const auto start = startTable(bytes, options.encoding, decoded, false);
    if (!start)
        return options; // the read will say why
    const Headers& headers = start->headers;
    options.anki = headers.anki;
    options.separator =
        headers.separator ? *headers.separator : detectSeparator(start->body, options.anki);
    const std::array<std::size_t, 2> columns = headers.wordColumns();
    const std::size_t word = columns[0];
    const std::size_t translation = columns[1];
    options.wordColumn = word;
    options.translationColumn = translation;
    if (headers.columns)
        return options; // Anki names the columns itself

    // The first line that holds text, its word and translation as the rows
    // would get them.
    RecordReader reader(start->body, options.separator);
    const CellRules rules{options.anki, false};
    while (!reader.atEnd()) {
        if (options.anki && start->body[reader.position()] == '#') {
            reader.takeLine();
            continue;
        }
        CellText cells[2] = {CellText(CellMaxChars, start->table.source),
                             CellText(CellMaxChars, start->table.source)};
        bool anyText = false;
        bool notClosed = false;
        reader.next(
            [&](std::size_t index, const RawCell& cell) {
                anyText = anyText || !cell.empty();
                if (index == word)
                    decodeCell(cell, rules, cells[0]);
                else if (index == translation)
                    decodeCell(cell, rules, cells[1]);
            },
            notClosed);
        if (anyText) {
            options.headerRow = looksLikeHeaderRow(cells[0].take(), cells[1].take());
            break;
        }
    }
    return options;
}

Result<Import> readTable(std::string_view bytes) {
    return readTable(bytes, guessTableOptions(bytes));
}

Result<Import> readTable(std::string_view bytes, const ImportOptions& options,
                         PreviewLines* shown) {
    Import import;
    import.encoding = options.encoding;
    if (!isAscii(options.separator) || !isSeparatorAllowed(options.separator))
        return Failure{
            std::string("разделитель столбцов не может быть кавычкой или переводом строки")};
    std::string decoded;
    auto start = startTable(bytes, options.encoding, decoded);
    if (!start)
        return Failure{start.error()};
    const SourceText source = start->table.source;
    const Headers& headers = start->headers;
    const std::string_view body = start->body;
    import.bytesReplaced = start->table.replaced;
    import.separator = options.separator;
    const std::size_t word = options.wordColumn;
    const std::size_t translation = options.translationColumn;
    import.otherColumns = headers.wordColumns() != std::array<std::size_t, 2>{word, translation};
    const CellRules rules{options.anki,
                          options.anki && (headers.html ? *headers.html : looksLikeHtml(body))};
    nameColumns(headers, options, source, import, shown);

    // Of a record only the two cells of the rows' columns are kept, each up to
    // CellMaxChars, and of the rest only whether one holds text: a line of
    // millions of cells or of megabytes costs no more. The preview's lines
    // keep their first ImportMaxColumns cells.
    RecordReader reader(body, options.separator);
    LineCounter lines(body, start->bodyLine);
    CellText kept[2] = {CellText(CellMaxChars, source), CellText(CellMaxChars, source)};
    std::vector<std::string> shownCells;
    bool headerPending = options.headerRow;
    const auto collectLine = [&] {
        return shown != nullptr && (headerPending || shown->lines.size() < shown->maxLines);
    };
    const auto showLine = [&](std::size_t at, std::optional<Skip> skipped) {
        if (shown == nullptr || shown->lines.size() >= shown->maxLines)
            return;
        shown->columns = std::max(shown->columns, shownCells.size());
        shown->lines.push_back({lines.lineAt(at), std::move(shownCells), skipped});
        shownCells.clear();
    };
    while (!reader.atEnd()) {
        const std::size_t at = reader.position();
        if (options.anki && body[at] == '#') {
            const std::string_view line = reader.takeLine();
            ++import.skippedFor(Skip::Comment);
            if (collectLine() && !headerPending) {
                CellText comment(CellMaxChars, source);
                comment.append(line);
                shownCells.assign(1, comment.take());
                showLine(at, Skip::Comment);
            }
            continue;
        }
        std::size_t cells = 0;
        bool extraText = false;
        bool anyText = false;
        bool notClosed = false;
        const bool collect = collectLine();
        kept[0].clear();
        kept[1].clear();
        reader.next(
            [&](std::size_t index, const RawCell& cell) {
                anyText = anyText || !cell.empty();
                if (index == word)
                    decodeCell(cell, rules, kept[0]);
                if (index == translation)
                    decodeCell(cell, rules, kept[1]);
                if (index != word && index != translation && !headers.isMeta(index) && !extraText)
                    extraText = hasText(cell, rules);
                if (collect && index < ImportMaxColumns) {
                    CellText text(CellMaxChars, source);
                    decodeCell(cell, rules, text);
                    shownCells.push_back(text.take());
                }
                ++cells;
            },
            notClosed);
        if (headerPending && anyText) {
            // The names of the columns, no row.
            headerPending = false;
            if (shown != nullptr) {
                shown->columnTitles = std::move(shownCells);
                shown->columns = std::max(shown->columns, shown->columnTitles.size());
            }
            shownCells.clear();
            continue;
        }
        if (notClosed)
            ++import.quotesNotClosed;
        std::optional<Skip> skipped;
        if (kept[0].empty() && kept[1].empty() && !extraText)
            skipped = Skip::EmptyLine;
        else if (cells <= translation)
            skipped = Skip::NoTranslation;
        else if (cells <= word || (kept[0].empty() && kept[1].empty()))
            skipped = Skip::NoWord; // no word's column, or text only in other columns
        if (collect)
            showLine(at, skipped);
        if (skipped) {
            ++import.skippedFor(*skipped);
            continue;
        }
        if (import.rows.size() == ImportMaxRows)
            return Failure{text::importTooManyRows(ImportMaxRows)};
        bool cut[2] = {};
        import.rows.push_back({kept[0].take(&cut[0]), kept[1].take(&cut[1])});
        import.cellsCut += static_cast<std::size_t>(cut[0]) + static_cast<std::size_t>(cut[1]);
        if (extraText)
            ++import.rowsWithExtraCells;
    }
    if (shown != nullptr)
        shown->columns = std::min(shown->columns, ImportMaxColumns);
    return import;
}

char separatorForFileName(std::string_view name) {
    return endsWithAsciiText(name, ".csv") ? ',' : '\t';
}

std::string writeTable(const std::vector<DictRow>& rows, char separator) {
    const std::string_view lineBreak = separator == ',' ? "\r\n" : "\n";
    std::string out;
    std::size_t size = 0;
    for (const DictRow& row : rows)
        size += row[0].size() + row[1].size() + 4;
    out.reserve(size);
    bool firstRow = true;
    for (const DictRow& row : rows) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (i == 1)
                out += separator;
            std::string cell = toValidUtf8(row[i]);
            std::size_t zero = 0;
            while ((zero = cell.find('\0', zero)) != std::string::npos)
                cell.replace(zero, 1, "\xEF\xBF\xBD");
            // Anki reads a line that starts with "#" as a comment, and a
            // first line as a header or a declaration.
            const bool looksLikeHeader =
                i == 0 &&
                (cell.starts_with('#') || (firstRow && (startsWithAsciiText(cell, "sep=") ||
                                                        cell.starts_with(Utf8ByteOrderMark))));
            // Any of the separators that detection tries is quoted too, so
            // that a cell holding one cannot tip the detection.
            const bool quote = looksLikeHeader ||
                               cell.find_first_of("\"\r\n\t;,|") != std::string::npos ||
                               cell.find(separator) != std::string::npos;
            if (!quote) {
                out += cell;
                continue;
            }
            out += '"';
            for (const char c : cell) {
                if (c == '"')
                    out += '"';
                out += c;
            }
            out += '"';
        }
        out += lineBreak;
        firstRow = false;
    }
    return out;
}

} // namespace velix::core
