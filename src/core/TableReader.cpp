// The table reader of TableFormat.h and the guess of its options: the text
// decoded, its header lines read, its records split into rows.
#include "core/TableFormat.h"

#include "core/AnkiHeaders.h"
#include "core/AnkiHtml.h"
#include "core/CellText.h"
#include "core/ImportGuess.h"
#include "core/Messages.h"
#include "core/TableRecords.h"
#include "core/TableSeparator.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <array>
#include <optional>

namespace velix::core {

namespace {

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
        return Failure{std::string(text::TableZeroBytesReason)};
    return table;
}

// Anki's "#columns:" names, split at the separator: all of them as the
// preview's titles, those of the rows' two columns as the import's names.
void nameColumns(const AnkiHeaders& headers, const ImportOptions& options, SourceText source,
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
    AnkiHeaders headers;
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
    auto headers = readAnkiHeaders(text, start.table.source, pos);
    if (!headers)
        return Failure{headers.error()};
    start.headers = *headers;
    start.body = text.substr(pos);
    start.bodyLine = LineCounter(text, 1).lineAt(pos);
    return start;
}

} // namespace

ImportOptions guessTableOptions(std::string_view bytes) {
    ImportOptions options;
    options.encoding = guessEncoding(bytes);
    std::string decoded;
    const auto start = startTable(bytes, options.encoding, decoded, false);
    if (!start)
        return options; // the read will say why
    const AnkiHeaders& headers = start->headers;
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
    if (!isSeparatorAllowed(options.separator))
        return Failure{std::string(text::TableSeparatorReason)};
    std::string decoded;
    auto start = startTable(bytes, options.encoding, decoded);
    if (!start)
        return Failure{start.error()};
    const SourceText source = start->table.source;
    const AnkiHeaders& headers = start->headers;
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

} // namespace velix::core
