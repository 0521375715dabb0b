#include "core/KvtmlFormat.h"

#include "core/CellText.h"
#include "core/ExpatParser.h"
#include "core/Messages.h"
#include "core/TextEncoding.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace velix::core {

namespace {

// Where the parser stands, as far as the reader cares.
enum class Node {
    Root,        // <kvtml>
    Identifiers, // <kvtml><identifiers>
    Identifier,  // ... <identifier id="0|1">
    Name,        // ... <identifier><name>
    Entries,     // <kvtml><entries>
    Entry,       // ... <entry>
    Translation, // ... <entry><translation id="0|1">
    Text,        // ... <translation><text>, the first one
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
    int identifier = -1;  // 0 or 1 inside <identifier>, else -1
    int translation = -1; // 0 or 1 inside <translation>, else -1
    Cell cells[2];
    CellText names[2];
    Import import;
};

// "в строке 3, столбце 41": where the parser stands.
std::string where(XML_Parser parser) {
    return "в строке " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", столбце " +
           std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
}

const char* attribute(const XML_Char** attributes, std::string_view name) {
    for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (name == attributes[i])
            return attributes[i + 1];
    }
    return nullptr;
}

// 0 or 1 from an id attribute, else -1.
int firstTwoId(const XML_Char** attributes) {
    const char* id = attribute(attributes, "id");
    if (id == nullptr)
        return -1;
    if (std::strcmp(id, "0") == 0)
        return 0;
    if (std::strcmp(id, "1") == 0)
        return 1;
    return -1;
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

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ReadState*>(data);
    if (state.failure)
        return;
    const std::string_view element = name;
    if (state.path.size() >= KvtmlMaxDepth)
        return stop(state, text::kvtmlTooDeep(KvtmlMaxDepth, where(state.parser)));
    if (state.path.empty()) {
        if (element != "kvtml")
            return stop(state, "это не словарь KVTML");
        const char* version = attribute(attributes, "version");
        if (version == nullptr || version[0] != '2')
            return stop(state, "читается только KVTML версии 2.0");
        state.path.push_back(Node::Root);
        return;
    }
    Node next = Node::Other;
    switch (state.path.back()) {
    case Node::Root:
        if (element == "identifiers")
            next = Node::Identifiers;
        else if (element == "entries")
            next = Node::Entries;
        break;
    case Node::Identifiers:
        if (element == "identifier") {
            next = Node::Identifier;
            state.identifier = firstTwoId(attributes);
        }
        break;
    case Node::Identifier:
        if (element == "name" && state.identifier >= 0)
            next = Node::Name;
        break;
    case Node::Entries:
        if (element == "entry") {
            next = Node::Entry;
            state.cells[0] = Cell();
            state.cells[1] = Cell();
        }
        break;
    case Node::Entry:
        if (element == "translation") {
            next = Node::Translation;
            state.translation = firstTwoId(attributes);
            if (state.translation >= 0)
                state.cells[state.translation].present = true;
        }
        break;
    case Node::Translation:
        if (element == "text" && state.translation >= 0 &&
            !state.cells[state.translation].textSeen) {
            next = Node::Text;
            state.cells[state.translation].textSeen = true;
        }
        break;
    case Node::Name:
    case Node::Text:
    case Node::Other:
        break;
    }
    state.path.push_back(next);
}

void finishEntry(ReadState& state) {
    Cell(&cells)[2] = state.cells;
    Import& import = state.import;
    // Neither translation, or both there and empty: nothing to learn.
    const bool empty = cells[0].text.empty() && cells[1].text.empty();
    if (empty && (cells[0].present == cells[1].present))
        ++import.skippedFor(Skip::EmptyEntry);
    else if (!cells[0].present)
        ++import.skippedFor(Skip::NoWord);
    else if (!cells[1].present)
        ++import.skippedFor(Skip::NoTranslation);
    else if (import.rows.size() == ImportMaxRows)
        stop(state, text::importTooManyRows(ImportMaxRows));
    else {
        bool cut[2] = {};
        import.rows.push_back({cells[0].text.take(&cut[0]), cells[1].text.take(&cut[1])});
        import.cellsCut += static_cast<std::size_t>(cut[0]) + static_cast<std::size_t>(cut[1]);
    }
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
        state.translation = -1;
        break;
    case Node::Entry:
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
    if (state.path.back() == Node::Text)
        appendWithoutLineBreaks(state.cells[state.translation], piece);
    else if (state.path.back() == Node::Name)
        state.names[static_cast<std::size_t>(state.identifier)].append(piece);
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

Result<Import> readKvtml(std::string_view bytes) {
    // Expat reads UTF-16 by itself but not UTF-32; both are decoded here, so
    // that every text with a byte-order mark takes one way, and the parser
    // is told that what it gets is UTF-8 whatever the declaration says.
    const std::optional<std::string> decoded = decodeUtf16Or32(bytes);
    if (decoded)
        bytes = *decoded;

    const ExpatParser parser(decoded ? "UTF-8" : nullptr, KvtmlParserMaxBytes);
    if (parser.get() == nullptr)
        return Failure{std::string("не хватило памяти для чтения KVTML")};
    ReadState state;
    state.parser = parser.get();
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
            return Failure{"файл KVTML повреждён: ошибка XML " + where(parser.get())};
        }
        pos += length;
    } while (pos < bytes.size());
    for (std::size_t id = 0; id < 2; ++id)
        state.import.columnNames[id] = state.names[id].take();
    return std::move(state.import);
}

std::string writeKvtml(const std::vector<DictRow>& rows, std::string_view wordTitle,
                       std::string_view translationTitle, std::string_view title) {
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
    const std::string_view names[2] = {wordTitle.empty() ? "Слово" : wordTitle,
                                       translationTitle.empty() ? "Перевод" : translationTitle};
    for (std::size_t id = 0; id < 2; ++id) {
        out += "  <identifier id=\"" + std::to_string(id) + "\">\n";
        appendElement(out, "   ", "name", names[id]);
        out += "   <locale></locale>\n"
               "  </identifier>\n";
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
    appendElement(out, "   ", "name", title.empty() ? "Урок 1" : title);
    out += "   <inpractice>true</inpractice>\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
        out += "   <entry id=\"" + std::to_string(i) + "\"/>\n";
    out += "  </container>\n"
           " </lessons>\n"
           "</kvtml>\n";
    return out;
}

} // namespace velix::core
