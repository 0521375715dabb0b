#include "core/KvtmlFormat.h"

#include "core/AsciiText.h"
#include "core/CellText.h"
#include "core/ExpatParser.h"
#include "core/Messages.h"
#include "core/TextEncoding.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

namespace velix::core {

namespace {

// Where the parser stands, as far as the reader cares.
enum class Node {
    Root,        // <kvtml>
    Identifiers, // <kvtml><identifiers>
    Identifier,  // ... <identifier id="n">
    Name,        // ... <identifier><name>
    Locale,      // ... <identifier><locale>
    Entries,     // <kvtml><entries>
    Entry,       // ... <entry>
    Translation, // ... <entry><translation id="n">
    Text,        // ... <translation><text>, the first one
    OldEntry,    // KVTML 1: <kvtml><e>
    OldText,     // ... <e><o> or <e><t>
    Other,       // anything else, with everything inside it
};

struct Cell {
    bool present = false;
    bool textSeen = false;
    // The last character taken was a CR: an LF right after it belongs to the
    // same line break (it may come in the next piece of text).
    bool afterCr = false;
    CellText text;
};

struct ReadState {
    XML_Parser parser = nullptr;
    std::vector<Node> path; // never deeper than KvtmlMaxDepth
    std::optional<std::string> failure;
    bool version1 = false;
    std::size_t wordColumn = 0;
    std::size_t translationColumn = 1;
    int identifier = -1; // inside <identifier>: its id (below ImportMaxColumns), else -1
    int column = -1;     // inside <translation>, <o> or <t>: its column, else -1
    std::size_t oldTranslations = 0; // KVTML 1: the <t> of the entry so far
    // The word and the translation of the entry being read.
    Cell cells[2];
    // Every column's text of an entry the preview shows.
    PreviewLines* shown = nullptr;
    bool showEntry = false;
    std::size_t entryLine = 0;
    std::vector<Cell> shownCells;
    std::vector<bool> textTaken; // per column: the entry's first <text> was met
    // Each column's language name and locale, on one line like a cell.
    std::vector<Cell> names;
    std::vector<Cell> locales;
    std::size_t columns = 0; // identifiers and columns met, for the preview
    Import import;
};

// "в строке 3, столбце 41": where the parser stands.
std::string where(XML_Parser parser) {
    return text::kvtmlWhere(XML_GetCurrentLineNumber(parser),
                            XML_GetCurrentColumnNumber(parser) + 1);
}

const char* attribute(const XML_Char** attributes, std::string_view name) {
    for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (name == attributes[i])
            return attributes[i + 1];
    }
    return nullptr;
}

// The column an id attribute names, below ImportMaxColumns; else -1.
int columnId(const XML_Char** attributes) {
    const char* id = attribute(attributes, "id");
    if (id == nullptr)
        return -1;
    const std::string_view digits(id);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        value >= ImportMaxColumns)
        return -1;
    return static_cast<int>(value);
}

void stop(ReadState& state, std::string reason) {
    state.failure = std::move(reason);
    XML_StopParser(state.parser, XML_FALSE);
}

// Appends a piece of a text with each line break (LF, CR or CR LF) as one
// space.
void appendWithoutLineBreaks(Cell& cell, std::string_view piece) {
    std::size_t pos = 0;
    while (pos < piece.size() && !cell.text.full()) {
        const std::size_t stop = piece.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            cell.text.append(piece.substr(pos));
            cell.afterCr = false;
            return;
        }
        if (stop > pos) {
            cell.text.append(piece.substr(pos, stop - pos));
            cell.afterCr = false;
        }
        if (piece[stop] == '\n' && cell.afterCr) {
            cell.afterCr = false;
        } else {
            cell.text.append(' ');
            cell.afterCr = piece[stop] == '\r';
        }
        pos = stop + 1;
    }
}

// Calls f on every cell that gathers the column's text: the word's, the
// translation's, and the preview's.
template <typename F> void forEachCell(ReadState& state, int column, F&& f) {
    if (column < 0)
        return;
    const auto at = static_cast<std::size_t>(column);
    if (at == state.wordColumn)
        f(state.cells[0]);
    if (at == state.translationColumn)
        f(state.cells[1]);
    if (state.showEntry)
        f(state.shownCells[at]);
}

void startEntry(ReadState& state) {
    state.cells[0] = Cell();
    state.cells[1] = Cell();
    state.oldTranslations = 0;
    state.textTaken.assign(ImportMaxColumns, false);
    state.showEntry = state.shown != nullptr && state.shown->lines.size() < state.shown->maxLines;
    if (state.showEntry) {
        state.shownCells.assign(ImportMaxColumns, Cell());
        state.entryLine = static_cast<std::size_t>(XML_GetCurrentLineNumber(state.parser));
    }
}

// The start of a column's text (<translation> in KVTML 2, <o> or <t> in
// KVTML 1): it is there, even without text.
void startColumn(ReadState& state, int column) {
    state.column = column;
    forEachCell(state, column, [](Cell& cell) { cell.present = true; });
    if (column >= 0)
        state.columns = std::max(state.columns, static_cast<std::size_t>(column) + 1);
}

// KVTML 1 names a column's language in its entries' "l" attributes.
void nameOldColumn(ReadState& state, int column, const XML_Char** attributes) {
    const char* language = attribute(attributes, "l");
    if (column < 0 || language == nullptr)
        return;
    const auto at = static_cast<std::size_t>(column);
    if (!state.names[at].text.empty())
        return;
    appendWithoutLineBreaks(state.names[at], language);
    // A code such as "en" or "pt_BR" is a locale as well.
    const std::string_view code(language);
    const bool isLocale =
        code.size() >= 2 && code.size() <= 6 && std::all_of(code.begin(), code.end(), [](char c) {
            return isAsciiLetter(c) || c == '_' || c == '-';
        });
    if (isLocale)
        appendWithoutLineBreaks(state.locales[at], language);
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ReadState*>(data);
    if (state.failure)
        return;
    const std::string_view element = name;
    if (state.path.size() >= KvtmlMaxDepth)
        return stop(state, text::kvtmlTooDeep(KvtmlMaxDepth, where(state.parser)));
    if (state.path.empty()) {
        if (element != "kvtml")
            return stop(state, std::string(text::KvtmlNotKvtmlReason));
        // KVTML 1 has no version, or 1.x.
        const char* version = attribute(attributes, "version");
        if (version != nullptr && version[0] != '1' && version[0] != '2')
            return stop(state, std::string(text::KvtmlVersionReason));
        state.version1 = version == nullptr || version[0] == '1';
        state.path.push_back(Node::Root);
        return;
    }
    Node next = Node::Other;
    switch (state.path.back()) {
    case Node::Root:
        if (state.version1) {
            if (element == "e") {
                next = Node::OldEntry;
                startEntry(state);
            }
        } else if (element == "identifiers") {
            next = Node::Identifiers;
        } else if (element == "entries") {
            next = Node::Entries;
        }
        break;
    case Node::Identifiers:
        if (element == "identifier") {
            next = Node::Identifier;
            state.identifier = columnId(attributes);
            if (state.identifier >= 0)
                state.columns =
                    std::max(state.columns, static_cast<std::size_t>(state.identifier) + 1);
        }
        break;
    case Node::Identifier:
        if (element == "name" && state.identifier >= 0)
            next = Node::Name;
        else if (element == "locale" && state.identifier >= 0)
            next = Node::Locale;
        break;
    case Node::Entries:
        if (element == "entry") {
            next = Node::Entry;
            startEntry(state);
        }
        break;
    case Node::Entry:
        if (element == "translation") {
            next = Node::Translation;
            startColumn(state, columnId(attributes));
        }
        break;
    case Node::Translation:
        if (element == "text" && state.column >= 0 &&
            !state.textTaken[static_cast<std::size_t>(state.column)]) {
            next = Node::Text;
            state.textTaken[static_cast<std::size_t>(state.column)] = true;
        }
        break;
    case Node::OldEntry:
        if (element == "o" || element == "t") {
            next = Node::OldText;
            std::size_t column = 0;
            if (element == "t")
                column = ++state.oldTranslations;
            const int shownColumn = column < ImportMaxColumns ? static_cast<int>(column) : -1;
            // A second <o> is not the word.
            const bool taken = element == "o" && state.textTaken[0];
            startColumn(state, taken ? -1 : shownColumn);
            if (shownColumn >= 0)
                state.textTaken[column] = true;
            nameOldColumn(state, state.column, attributes);
        }
        break;
    case Node::Name:
    case Node::Locale:
    case Node::Text:
    case Node::OldText:
    case Node::Other:
        break;
    }
    state.path.push_back(next);
}

void finishEntry(ReadState& state) {
    Cell(&cells)[2] = state.cells;
    Import& import = state.import;
    std::optional<Skip> skipped;
    // Neither column, or both there and empty: nothing to learn.
    const bool empty = cells[0].text.empty() && cells[1].text.empty();
    if (empty && (cells[0].present == cells[1].present))
        skipped = Skip::EmptyEntry;
    else if (!cells[0].present)
        skipped = Skip::NoWord;
    else if (!cells[1].present)
        skipped = Skip::NoTranslation;
    if (state.showEntry) {
        PreviewLine line{state.entryLine, {}, skipped};
        std::size_t columns = 0;
        for (std::size_t column = 0; column < state.shownCells.size(); ++column) {
            if (state.shownCells[column].present)
                columns = column + 1;
        }
        for (std::size_t column = 0; column < columns; ++column)
            line.cells.push_back(state.shownCells[column].text.take());
        state.shown->lines.push_back(std::move(line));
        state.showEntry = false;
    }
    if (skipped) {
        ++import.skippedFor(*skipped);
        return;
    }
    if (import.rows.size() == ImportMaxRows)
        return stop(state, text::importTooManyRows(ImportMaxRows));
    bool cut[2] = {};
    import.rows.push_back({cells[0].text.take(&cut[0]), cells[1].text.take(&cut[1])});
    import.cellsCut += static_cast<std::size_t>(cut[0]) + static_cast<std::size_t>(cut[1]);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto& state = *static_cast<ReadState*>(data);
    if (state.failure || state.path.empty())
        return;
    switch (state.path.back()) {
    case Node::Identifier:
        state.identifier = -1;
        break;
    case Node::Translation:
    case Node::OldText:
        state.column = -1;
        break;
    case Node::Entry:
    case Node::OldEntry:
        finishEntry(state);
        break;
    default:
        break;
    }
    state.path.pop_back();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<ReadState*>(data);
    if (state.failure || state.path.empty())
        return;
    const std::string_view piece(text, static_cast<std::size_t>(length));
    switch (state.path.back()) {
    case Node::Text:
    case Node::OldText:
        forEachCell(state, state.column, [&](Cell& cell) { appendWithoutLineBreaks(cell, piece); });
        break;
    case Node::Name:
        appendWithoutLineBreaks(state.names[static_cast<std::size_t>(state.identifier)], piece);
        break;
    case Node::Locale:
        appendWithoutLineBreaks(state.locales[static_cast<std::size_t>(state.identifier)], piece);
        break;
    default:
        break;
    }
}

// Any entity declaration ends the read before the entity can be used: KVTML
// has no use for one, and an internal entity referred to thousands of times
// makes a document of a few megabytes expand to gigabytes.
void XMLCALL onEntityDeclaration(void* data, const XML_Char* name, int isParameterEntity,
                                 const XML_Char*, int, const XML_Char*, const XML_Char*,
                                 const XML_Char*, const XML_Char*) {
    auto& state = *static_cast<ReadState*>(data);
    if (state.failure)
        return;
    std::string shown = isParameterEntity != 0 ? "%" : "";
    shown += name;
    stop(state, text::kvtmlEntityDeclared(excerptForMessage(shown)));
}

// A reference to an entity that would be declared in an external DTD (which
// is never read) is left out of the text, and counted.
void XMLCALL onSkippedEntity(void* data, const XML_Char*, int) {
    ++static_cast<ReadState*>(data)->import.entitiesSkipped;
}

void appendEscaped(std::string& out, std::string_view text) {
    const std::string valid = toValidUtf8(text);
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\r':
            // Written as a reference, so that a parser does not fold it away.
            out += "&#13;";
            continue;
        default:
            break;
        }
        if (byte < 0x20 && c != '\t' && c != '\n') {
            out += "\xEF\xBF\xBD";
        } else if (byte == 0xEF && i + 2 < valid.size() && valid[i + 1] == '\xBF' &&
                   (valid[i + 2] == '\xBE' || valid[i + 2] == '\xBF')) {
            out += "\xEF\xBF\xBD"; // U+FFFE and U+FFFF are not XML characters
            i += 2;
        } else {
            out += c;
        }
    }
}

void appendElement(std::string& out, std::string_view indent, std::string_view name,
                   std::string_view text) {
    out += indent;
    out += '<';
    out += name;
    out += '>';
    appendEscaped(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

} // namespace

Result<Import> readKvtml(std::string_view bytes, const ImportOptions& options,
                         PreviewLines* shown) {
    // Expat reads UTF-16 by itself but not UTF-32; both are decoded here, so
    // that every text with a byte-order mark takes one way, and the parser
    // is told that what it gets is UTF-8 whatever the declaration says.
    const std::optional<std::string> decoded = decodeUtf16Or32(bytes);
    if (decoded)
        bytes = *decoded;

    const ExpatParser parser(decoded ? "UTF-8" : nullptr, KvtmlParserMaxBytes);
    if (parser.get() == nullptr)
        return Failure{std::string(text::KvtmlParserNoMemoryReason)};
    ReadState state;
    state.parser = parser.get();
    state.wordColumn = options.wordColumn;
    state.translationColumn = options.translationColumn;
    state.shown = shown;
    state.textTaken.assign(ImportMaxColumns, false);
    state.names.assign(ImportMaxColumns, Cell());
    state.locales.assign(ImportMaxColumns, Cell());
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
    XML_SetSkippedEntityHandler(parser.get(), onSkippedEntity);

    // XML_Parse takes an int length: the bytes go in pieces, small ones, so
    // that expat's own buffer (what it has not parsed yet, and the next
    // piece) stays far within its memory budget.
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::size_t pos = 0;
    do {
        const std::size_t length = std::min(Piece, bytes.size() - pos);
        const bool last = pos + length == bytes.size();
        const XML_Status status = XML_Parse(parser.get(), bytes.data() + pos,
                                            static_cast<int>(length), last ? XML_TRUE : XML_FALSE);
        if (state.failure)
            return Failure{*state.failure};
        if (status != XML_STATUS_OK) {
            if (parser.exceeded())
                return Failure{
                    text::kvtmlParserMemory(KvtmlParserMaxBytes >> 20, where(parser.get()))};
            if (XML_GetErrorCode(parser.get()) == XML_ERROR_NO_MEMORY)
                return Failure{std::string(text::ImportOutOfMemoryReason)};
            return Failure{text::kvtmlBroken(where(parser.get()))};
        }
        pos += length;
    } while (pos < bytes.size());
    Import& import = state.import;
    const std::size_t chosen[2] = {options.wordColumn, options.translationColumn};
    for (std::size_t i = 0; i < 2; ++i) {
        if (chosen[i] >= ImportMaxColumns)
            continue;
        import.columnNames[i] = state.names[chosen[i]].text.take();
        import.columnLocales[i] = state.locales[chosen[i]].text.take();
    }
    import.otherColumns = chosen[0] != 0 || chosen[1] != 1;
    if (shown != nullptr) {
        for (const PreviewLine& line : shown->lines)
            state.columns = std::max(state.columns, line.cells.size());
        shown->columns = std::min(state.columns, ImportMaxColumns);
        for (std::size_t column = 0; column < shown->columns; ++column) {
            // The chosen columns' names were taken above; a name is short.
            shown->columnTitles.push_back(column == chosen[0]   ? import.columnNames[0]
                                          : column == chosen[1] ? import.columnNames[1]
                                                                : state.names[column].text.take());
        }
    }
    return std::move(state.import);
}

Result<Import> readKvtml(std::string_view bytes) {
    return readKvtml(bytes, ImportOptions{});
}

std::string writeKvtml(const std::vector<DictRow>& rows, std::string_view wordTitle,
                       std::string_view translationTitle, std::string_view title) {
    return writeKvtml(rows,
                      ColumnLanguages{ColumnLanguage{std::string(wordTitle), {}},
                                      ColumnLanguage{std::string(translationTitle), {}}},
                      title);
}

std::string writeKvtml(const std::vector<DictRow>& rows, const ColumnLanguages& languages,
                       std::string_view title) {
    std::string out;
    std::size_t size = 1024;
    for (const DictRow& row : rows)
        size += row[0].size() + row[1].size() + 200;
    out.reserve(size);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
           "<kvtml version=\"2.0\">\n"
           " <information>\n"
           "  <generator>Velix</generator>\n";
    appendElement(out, "  ", "title", title);
    out += " </information>\n"
           " <identifiers>\n";
    const std::string_view defaultNames[2] = {text::EditorWordTitle, text::EditorTranslationTitle};
    for (std::size_t id = 0; id < 2; ++id) {
        out += "  <identifier id=\"" + std::to_string(id) + "\">\n";
        appendElement(out, "   ", "name",
                      languages[id].name.empty() ? defaultNames[id]
                                                 : std::string_view(languages[id].name));
        appendElement(out, "   ", "locale", languages[id].locale);
        out += "  </identifier>\n";
    }
    out += " </identifiers>\n"
           " <entries>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += "  <entry id=\"" + std::to_string(i) + "\">\n";
        for (std::size_t id = 0; id < 2; ++id) {
            out += "   <translation id=\"" + std::to_string(id) + "\">\n";
            appendElement(out, "    ", "text", rows[i][id]);
            out += "   </translation>\n";
        }
        out += "  </entry>\n";
    }
    out += " </entries>\n"
           " <lessons>\n"
           "  <container>\n";
    appendElement(out, "   ", "name", title.empty() ? text::KvtmlDefaultLesson : title);
    out += "   <inpractice>true</inpractice>\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
        out += "   <entry id=\"" + std::to_string(i) + "\"/>\n";
    out += "  </container>\n"
           " </lessons>\n"
           "</kvtml>\n";
    return out;
}

} // namespace velix::core
