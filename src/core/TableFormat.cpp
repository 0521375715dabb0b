#include "core/TableFormat.h"

#include "core/AsciiText.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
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

// Splits the text into records, one at a time, into a reused list of cells.
class RecordReader {
  public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // Where the record that failed started its open quote.
    std::size_t openQuoteAt() const { return openQuote_; }

    // The next record's cells into cells[0..count); false when a quote is
    // left open at the end of the text (count then includes the open cell).
    bool next(std::vector<std::string>& cells, std::size_t& count) {
        count = 0;
        while (true) {
            if (count == cells.size())
                cells.emplace_back();
            std::string& cell = cells[count++];
            cell.clear();
            if (pos_ < text_.size() && text_[pos_] == '"') {
                if (!readQuoted(cell))
                    return false;
            }
            readPlain(cell);
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            pos_ = pastLineBreak(text_, pos_);
            return true;
        }
    }

  private:
    // From the opening quote to past the closing one.
    bool readQuoted(std::string& cell) {
        openQuote_ = pos_;
        ++pos_;
        while (true) {
            const std::size_t stop = text_.find_first_of("\"\r\n", pos_);
            if (stop == std::string_view::npos) {
                pos_ = text_.size();
                return false;
            }
            cell.append(text_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (text_[pos_] == '"') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    cell += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            // One line break, CR LF or not, is one space.
            cell += ' ';
            pos_ = pastLineBreak(text_, pos_);
        }
    }

    // Up to the separator or the end of the line.
    void readPlain(std::string& cell) {
        std::size_t stop = pos_;
        while (stop < text_.size()) {
            const char c = text_[stop];
            if (c == separator_ || c == '\r' || c == '\n')
                break;
            ++stop;
        }
        cell.append(text_.substr(pos_, stop - pos_));
        pos_ = stop;
    }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    std::size_t openQuote_ = 0;
};

struct Headers {
    std::optional<char> separator;
    bool html = false;
    std::vector<std::size_t> metaColumns; // 1-based
    std::optional<std::string_view> columns;
};

std::optional<char> separatorNamed(std::string_view value) {
    if (value.size() == 1)
        return value[0];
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

std::string badHeader(std::string_view line) {
    return "неверный заголовок «" + toValidUtf8(line) + "»";
}

// Reads the header lines at the top; pos moves past them.
Result<Headers> readHeaders(std::string_view text, std::size_t& pos) {
    Headers headers;
    bool firstLine = true;
    while (pos < text.size()) {
        const std::size_t end = lineEnd(text, pos);
        const std::string_view line = text.substr(pos, end - pos);
        if (firstLine && startsWithAsciiText(line, "sep=") && line.size() == 5) {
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
                    return Failure{badHeader(line)};
            } else if (sameAsciiText(key, "html")) {
                if (sameAsciiText(value, "true"))
                    headers.html = true;
                else if (sameAsciiText(value, "false"))
                    headers.html = false;
                else
                    return Failure{badHeader(line)};
            } else if (sameAsciiText(key, "tags column") || sameAsciiText(key, "notetype column") ||
                       sameAsciiText(key, "deck column") || sameAsciiText(key, "guid column")) {
                std::size_t column = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), column);
                if (error != std::errc{} || end != value.data() + value.size() || column == 0)
                    return Failure{badHeader(line)};
                headers.metaColumns.push_back(column);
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

bool isMeta(const Headers& headers, std::size_t column) {
    return std::find(headers.metaColumns.begin(), headers.metaColumns.end(), column) !=
           headers.metaColumns.end();
}

void nameColumns(const Headers& headers, char separator, Import& import) {
    if (!headers.columns)
        return;
    std::string_view rest = *headers.columns;
    std::size_t column = 0;
    std::size_t named = 0;
    while (named < 2) {
        ++column;
        const std::size_t stop = rest.find(separator);
        const std::string_view name = rest.substr(0, stop);
        if (!isMeta(headers, column))
            import.columnNames[named++] = std::string(name);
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

} // namespace

std::string htmlToText(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    std::size_t pos = 0;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '<' && pos + 1 < html.size() && isTagStart(html[pos + 1])) {
            const std::size_t close = html.find('>', pos + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = html.substr(pos + 1, close - pos - 1);
                if (!tag.empty() && tag[0] == '/')
                    tag.remove_prefix(1);
                if (startsWithAsciiText(tag, "br") &&
                    (tag.size() == 2 || tag[2] == '/' || isAsciiSpace(tag[2])))
                    out += ' ';
                pos = close + 1;
                continue;
            }
        } else if (c == '&') {
            const std::size_t semicolon = html.find(';', pos + 1);
            if (semicolon != std::string_view::npos && semicolon - pos <= 12) {
                if (const auto codePoint =
                        entityCodePoint(html.substr(pos + 1, semicolon - pos - 1))) {
                    // Cells hold no line breaks.
                    appendUtf8(out, *codePoint == '\n' || *codePoint == '\r' ? ' ' : *codePoint);
                    pos = semicolon + 1;
                    continue;
                }
            }
        }
        out += c;
        ++pos;
    }
    return out;
}

Result<Import> readTable(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return Failure{
            std::string("файл в кодировке UTF-16, а читаются только UTF-8 и Windows-1251")};
    if (bytes.find('\0') != std::string_view::npos)
        return Failure{std::string("это не текстовый файл: в нём есть нулевые байты")};
    bytes = withoutUtf8ByteOrderMark(bytes);

    Import import;
    std::string decoded;
    std::string_view text = bytes;
    if (!isValidUtf8(bytes)) {
        auto fromCp1251 = decodeWindows1251(bytes);
        if (!fromCp1251)
            return Failure{std::string("текст не в кодировке UTF-8 и не в Windows-1251")};
        decoded = std::move(*fromCp1251);
        text = decoded;
        import.fromWindows1251 = true;
    }

    std::size_t pos = 0;
    auto headers = readHeaders(text, pos);
    if (!headers)
        return Failure{headers.error()};
    const std::string_view body = text.substr(pos);
    const char separator = headers->separator ? *headers->separator : detectSeparator(body);
    import.separator = separator;
    nameColumns(*headers, separator, import);

    RecordReader reader(body, separator);
    std::vector<std::string> cells;
    std::vector<std::string*> kept; // the cells that are not meta columns
    std::size_t count = 0;
    while (!reader.atEnd()) {
        if (!reader.next(cells, count)) {
            const std::size_t line = lineNumberAt(text, pos + reader.openQuoteAt());
            return Failure{"кавычка в строке " + std::to_string(line) +
                           " не закрыта до конца файла"};
        }
        kept.clear();
        bool anyText = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (isMeta(*headers, i + 1))
                continue;
            if (headers->html)
                cells[i] = htmlToText(cells[i]);
            anyText = anyText || !cells[i].empty();
            kept.push_back(&cells[i]);
        }
        if (!anyText) {
            ++import.skippedFor(Skip::EmptyLine);
            continue;
        }
        if (kept.size() < 2) {
            ++import.skippedFor(Skip::NoTranslation);
            continue;
        }
        if (kept[0]->empty() && kept[1]->empty()) {
            ++import.skippedFor(Skip::NoWord); // text only in later cells
            continue;
        }
        import.rows.push_back({*kept[0], *kept[1]});
        if (std::any_of(kept.begin() + 2, kept.end(),
                        [](const std::string* s) { return !s->empty(); }))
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
