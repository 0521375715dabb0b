#include "core/KvtmlFormat.h"

#include "core/TextEncoding.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

namespace velix::interchange {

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
    std::string text;
};

struct ReadState {
    XML_Parser parser = nullptr;
    std::vector<Node> path;
    std::optional<std::string> failure;
    int identifier = -1;  // 0 or 1 inside <identifier>, else -1
    int translation = -1; // 0 or 1 inside <translation>, else -1
    Cell cells[2];
    Import import;
};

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

// Line breaks to spaces; CR LF is one break.
std::string withoutLineBreaks(std::string text) {
    if (text.find_first_of("\r\n") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ReadState*>(data);
    const std::string_view element = name;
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
            state.cells[0] = {};
            state.cells[1] = {};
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
    else
        import.rows.push_back({withoutLineBreaks(std::move(cells[0].text)),
                               withoutLineBreaks(std::move(cells[1].text))});
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto& state = *static_cast<ReadState*>(data);
    if (state.path.empty())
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
    if (state.path.empty())
        return;
    const std::string_view piece(text, static_cast<std::size_t>(length));
    if (state.path.back() == Node::Text)
        state.cells[state.translation].text.append(piece);
    else if (state.path.back() == Node::Name)
        state.import.columnNames[static_cast<std::size_t>(state.identifier)].append(piece);
}

using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)>;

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
    ParserPtr parser(XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser)
        return Failure{std::string("не хватило памяти для чтения KVTML")};
    ReadState state;
    state.parser = parser.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);

    // XML_Parse takes an int length: large files go in pieces.
    constexpr std::size_t Piece = std::size_t{1} << 24;
    std::size_t pos = 0;
    do {
        const std::size_t length = std::min(Piece, bytes.size() - pos);
        const bool last = pos + length == bytes.size();
        const XML_Status status = XML_Parse(parser.get(), bytes.data() + pos,
                                            static_cast<int>(length), last ? XML_TRUE : XML_FALSE);
        if (state.failure)
            return Failure{*state.failure};
        if (status != XML_STATUS_OK) {
            return Failure{"файл KVTML повреждён: ошибка XML в строке " +
                           std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", столбце " +
                           std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1)};
        }
        pos += length;
    } while (pos < bytes.size());
    return std::move(state.import);
}

std::string writeKvtml(const std::vector<Row>& rows, std::string_view wordTitle,
                       std::string_view translationTitle, std::string_view title) {
    std::string out;
    std::size_t size = 1024;
    for (const Row& row : rows)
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

} // namespace velix::interchange
