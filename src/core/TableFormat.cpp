#include "core/TableFormat.h"

#include "core/AsciiText.h"
#include "core/CellText.h"
#include "core/Messages.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>

namespace velix::interchange {

namespace {

constexpr std::size_t DetectionLines = 20;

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

// 1-based number of the line that holds text[pos].
std::size_t lineNumberAt(std::string_view text, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// One cell as it stands in the text, not yet decoded.
struct RawCell {
    // Between the opening and the closing quote, doubled quotes and line
    // breaks as written; empty when the cell starts with no quote.
    std::string_view quoted;
    // After the closing quote (the whole cell when it has none) up to the
    // separator or the end of the line.
    std::string_view plain;

    bool empty() const { return quoted.empty() && plain.empty(); }
};

// Splits the text into records, one at a time, handing over their cells one
// by one: a record of any number of cells needs no list of them.
class RecordReader {
  public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // Where the record that failed started its open quote.
    std::size_t openQuoteAt() const { return openQuote_; }

    // Calls onCell(index, cell) for each cell of the next record, in order;
    // false when a quote is left open at the end of the text.
    template <typename OnCell> bool next(OnCell&& onCell) {
        for (std::size_t index = 0;; ++index) {
            RawCell cell;
            if (pos_ < text_.size() && text_[pos_] == '"' && !skipQuoted(cell.quoted))
                return false;
            cell.plain = plainRun();
            onCell(index, cell);
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            pos_ = pastLineBreak(text_, pos_);
            return true;
        }
    }

  private:
    // From the opening quote to past the closing one, a lone quote.
    bool skipQuoted(std::string_view& inside) {
        openQuote_ = pos_;
        std::size_t at = pos_ + 1;
        while (true) {
            const std::size_t quote = text_.find('"', at);
            if (quote == std::string_view::npos) {
                pos_ = text_.size();
                return false;
            }
            if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                at = quote + 2;
                continue;
            }
            inside = text_.substr(pos_ + 1, quote - pos_ - 1);
            pos_ = quote + 1;
            return true;
        }
    }

    // Up to the separator or the end of the line.
    std::string_view plainRun() {
        std::size_t stop = pos_;
        while (stop < text_.size()) {
            const char c = text_[stop];
            if (c == separator_ || c == '\r' || c == '\n')
                break;
            ++stop;
        }
        const std::string_view run = text_.substr(pos_, stop - pos_);
        pos_ = stop;
        return run;
    }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    std::size_t openQuote_ = 0;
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
    std::optional<char> separator;
    bool html = false;
    // The column (from 1) each of MetaColumnKeys names, 0 for none; a key
    // given again names another column instead, so that a file of nothing
    // but header lines holds no list of them.
    std::array<std::size_t, std::size(MetaColumnKeys)> metaColumns{};
    std::optional<std::string_view> columns;

    bool isMeta(std::size_t column) const {
        return std::find(metaColumns.begin(), metaColumns.end(), column) != metaColumns.end();
    }
};

// A separator is one ASCII character: a byte above that is part of a
// character in UTF-8, and a letter in Windows-1251.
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

// Reads the header lines at the top; pos moves past them.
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
            const std::string_view key = line.substr(1, colon - 1);
            const std::string_view value = line.substr(colon + 1);
            if (sameAsciiText(key, "separator")) {
                headers.separator = separatorNamed(value);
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
        } else {
            break;
        }
        firstLine = false;
        pos = pastLineBreak(text, end);
    }
    if (headers.separator &&
        (*headers.separator == '"' || *headers.separator == '\r' || *headers.separator == '\n'))
        return Failure{
            std::string("разделитель столбцов не может быть кавычкой или переводом строки")};
    return headers;
}

constexpr char Candidates[] = {'\t', ';', ','};

int candidateIndex(char c) {
    for (int i = 0; i < 3; ++i) {
        if (Candidates[i] == c)
            return i;
    }
    return -1;
}

// The candidate separator found outside quotes in the most of the first
// lines; ties go to the earlier candidate, and tab when none is found. A
// double quote opens a quoted cell at the start of a line or right after any
// candidate, so that a quoted cell hides its separators from every trial.
char detectSeparator(std::string_view body) {
    std::size_t score[3] = {};
    bool seen[3] = {};
    bool cellStart = true;
    std::size_t lines = 0;
    std::size_t pos = 0;
    const auto endLine = [&] {
        for (int i = 0; i < 3; ++i) {
            score[i] += seen[i] ? 1 : 0;
            seen[i] = false;
        }
        ++lines;
    };
    while (pos < body.size() && lines < DetectionLines) {
        const char c = body[pos];
        if (c == '"' && cellStart) {
            // Past the closing quote; a doubled quote stays inside.
            std::size_t close = pos + 1;
            while (true) {
                close = body.find('"', close);
                if (close == std::string_view::npos || close + 1 >= body.size() ||
                    body[close + 1] != '"')
                    break;
                close += 2;
            }
            if (close == std::string_view::npos)
                break; // open to the end: the cells so far still count
            pos = close + 1;
            cellStart = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            endLine();
            pos = pastLineBreak(body, pos);
            cellStart = true;
            continue;
        }
        const int candidate = candidateIndex(c);
        if (candidate >= 0)
            seen[candidate] = true;
        cellStart = candidate >= 0;
        ++pos;
    }
    if (lines < DetectionLines)
        endLine();
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (score[i] > score[best])
            best = i;
    }
    return Candidates[best];
}

void nameColumns(const Headers& headers, char separator, SourceText source, Import& import) {
    if (!headers.columns)
        return;
    std::string_view rest = *headers.columns;
    std::size_t column = 0;
    std::size_t named = 0;
    while (named < 2) {
        ++column;
        const std::size_t stop = rest.find(separator);
        const std::string_view name = rest.substr(0, stop);
        if (!headers.isMeta(column)) {
            CellText text(CellMaxChars, source);
            text.append(name);
            import.columnNames[named++] = text.take();
        }
        if (stop == std::string_view::npos)
            break;
        rest.remove_prefix(stop + 1);
    }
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

// Appends the plain text of HTML, as htmlToText describes it; stops once out
// is full.
void appendHtmlText(std::string_view html, CellText& out) {
    std::size_t pos = 0;
    while (pos < html.size() && !out.full()) {
        const char c = html[pos];
        if (c == '<' && pos + 1 < html.size() && isTagStart(html[pos + 1])) {
            const std::size_t close = html.find('>', pos + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = html.substr(pos + 1, close - pos - 1);
                if (!tag.empty() && tag[0] == '/')
                    tag.remove_prefix(1);
                if (startsWithAsciiText(tag, "br") &&
                    (tag.size() == 2 || tag[2] == '/' || isAsciiSpace(tag[2])))
                    out.append(' ');
                pos = close + 1;
                continue;
            }
        } else if (c == '&') {
            const std::size_t semicolon = html.find(';', pos + 1);
            if (semicolon != std::string_view::npos && semicolon - pos <= 12) {
                if (const auto codePoint =
                        entityCodePoint(html.substr(pos + 1, semicolon - pos - 1))) {
                    // Cells hold no line breaks.
                    out.appendCodePoint(*codePoint == '\n' || *codePoint == '\r' ? ' '
                                                                                 : *codePoint);
                    pos = semicolon + 1;
                    continue;
                }
            }
        }
        out.append(c);
        ++pos;
    }
}

// The cell's text into out, as plain text when html.
void decodeCell(const RawCell& cell, bool html, CellText& out) {
    if (!html) {
        appendUnquoted(cell.quoted, out);
        out.append(cell.plain);
    } else if (cell.quoted.empty()) {
        appendHtmlText(cell.plain, out);
    } else {
        // A tag may run from inside the quotes into the text after them.
        CellText whole(CellText::Unlimited);
        appendUnquoted(cell.quoted, whole);
        whole.append(cell.plain);
        appendHtmlText(whole.take(), out);
    }
}

// Whether the cell has any text, as plain text when html; decodes no more of
// it than one character.
bool hasText(const RawCell& cell, bool html) {
    if (!html)
        return !cell.empty();
    CellText first(1);
    decodeCell(cell, html, first);
    return !first.empty();
}

} // namespace

std::string htmlToText(std::string_view html) {
    CellText out(CellText::Unlimited);
    appendHtmlText(html, out);
    return out.take();
}

Result<Import> readTable(std::string_view bytes) {
    Import import;
    const std::optional<std::string> decoded = decodeUtf16Or32(bytes);
    std::string_view text = decoded ? std::string_view(*decoded) : withoutUtf8ByteOrderMark(bytes);
    if (text.find('\0') != std::string_view::npos)
        return Failure{std::string("это не текстовый файл: в нём есть нулевые байты")};
    // Text that is not UTF-8 is Windows-1251, read as it stands: every byte
    // that gives a table its shape (quotes, separators, line breaks, headers)
    // is ASCII and means the same in both, so only what is kept of the cells
    // is decoded, as it is gathered, and no copy of the whole text is made.
    if (!decoded && !isValidUtf8(text)) {
        if (text.find('\x98') != std::string_view::npos)
            return Failure{std::string("текст не в кодировке UTF-8 и не в Windows-1251")};
        import.fromWindows1251 = true;
    }
    const SourceText source = import.fromWindows1251 ? SourceText::Windows1251 : SourceText::Utf8;

    std::size_t pos = 0;
    auto headers = readHeaders(text, source, pos);
    if (!headers)
        return Failure{headers.error()};
    const std::string_view body = text.substr(pos);
    const char separator = headers->separator ? *headers->separator : detectSeparator(body);
    import.separator = separator;
    nameColumns(*headers, separator, source, import);

    // Of a record only the first two cells that are not meta columns are
    // kept, each up to CellMaxChars, and of the rest only whether one holds
    // text: a line of millions of cells or of megabytes costs no more.
    RecordReader reader(body, separator);
    CellText kept[2] = {CellText(CellMaxChars, source), CellText(CellMaxChars, source)};
    while (!reader.atEnd()) {
        std::size_t cells = 0; // that are not meta columns
        bool extraText = false;
        kept[0].clear();
        kept[1].clear();
        const bool whole = reader.next([&](std::size_t index, const RawCell& cell) {
            if (headers->isMeta(index + 1))
                return;
            if (cells < 2)
                decodeCell(cell, headers->html, kept[cells]);
            else if (!extraText)
                extraText = hasText(cell, headers->html);
            ++cells;
        });
        if (!whole) {
            const std::size_t line = lineNumberAt(text, pos + reader.openQuoteAt());
            return Failure{"кавычка в строке " + std::to_string(line) +
                           " не закрыта до конца файла"};
        }
        if (kept[0].empty() && kept[1].empty() && !extraText) {
            ++import.skippedFor(Skip::EmptyLine);
            continue;
        }
        if (cells < 2) {
            ++import.skippedFor(Skip::NoTranslation);
            continue;
        }
        if (kept[0].empty() && kept[1].empty()) {
            ++import.skippedFor(Skip::NoWord); // text only in later cells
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
    return import;
}

char separatorForFileName(std::string_view name) {
    return endsWithAsciiText(name, ".csv") ? ',' : '\t';
}

std::string writeTable(const std::vector<Row>& rows, char separator) {
    const std::string_view lineBreak = separator == ',' ? "\r\n" : "\n";
    std::string out;
    std::size_t size = 0;
    for (const Row& row : rows)
        size += row[0].size() + row[1].size() + 4;
    out.reserve(size);
    bool firstRow = true;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (i == 1)
                out += separator;
            std::string cell = toValidUtf8(row[i]);
            std::size_t zero = 0;
            while ((zero = cell.find('\0', zero)) != std::string::npos)
                cell.replace(zero, 1, "\xEF\xBF\xBD");
            const bool looksLikeHeader =
                firstRow && i == 0 &&
                (cell.starts_with('#') || startsWithAsciiText(cell, "sep=") ||
                 cell.starts_with(Utf8ByteOrderMark));
            // Any of the separators that detection tries is quoted too, so
            // that a cell holding one cannot tip the detection.
            const bool quote = looksLikeHeader ||
                               cell.find_first_of("\"\r\n\t;,") != std::string::npos ||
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

} // namespace velix::interchange
