#include "core/DictRecovery.h"

#include "core/FileIO.h"
#include "core/Messages.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velix::core {

namespace {

// A character that cannot stand as it is, and how it is written instead.
struct Escape {
    char plain;
    std::string_view written;
};
// Line 2 ends at a CR and loses every LF and "$" when read.
constexpr Escape NameEscapes[] = {{'%', "%25"}, {'$', "%24"}, {'\r', "%0D"}, {'\n', "%0A"}};
// The first "#" of an entry line ends the word.
constexpr Escape WordEscapes[] = {{'%', "%25"}, {'#', "%23"}};

template <std::size_t N> std::string escaped(std::string_view text, const Escape (&escapes)[N]) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const Escape* escape = nullptr;
        for (const Escape& e : escapes) {
            if (e.plain == c)
                escape = &e;
        }
        if (escape != nullptr)
            out += escape->written;
        else
            out += c;
    }
    return out;
}

template <std::size_t N> std::string unescaped(std::string_view text, const Escape (&escapes)[N]) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Escape* escape = nullptr;
        for (const Escape& e : escapes) {
            if (text.compare(i, e.written.size(), e.written) == 0)
                escape = &e;
        }
        if (escape != nullptr) {
            out += escape->plain;
            i += escape->written.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

std::string buildRecoveryFile(const std::vector<DictRow>& rows, std::string_view dictionaryName) {
    std::vector<DictRow> entries = entriesOf(rows);
    for (DictRow& entry : entries)
        entry[0] = escaped(entry[0], WordEscapes);
    return buildDictFile(entries, escaped(dictionaryName, NameEscapes));
}

Result<RecoveredRows, DictError> parseRecoveryFile(std::string_view fileBytes) {
    std::string line2;
    auto rows = parseDictForEditor(fileBytes, &line2);
    if (!rows)
        return Failure{rows.error()};
    std::vector<DictRow> entries = entriesOf(*rows);
    for (DictRow& entry : entries)
        entry[0] = unescaped(entry[0], WordEscapes);
    return RecoveredRows{std::move(entries), unescaped(line2, NameEscapes)};
}

Result<RecoveredRows, DictError> readRecoveryFile(const std::string& path) {
    const auto file = readWholeFile(path, EditorMaxFileBytes);
    if (!file)
        return Failure{openError(file.error())};
    return parseRecoveryFile(*file);
}

Status writeRecoveryFile(const std::string& path, const std::vector<DictRow>& rows,
                         std::string_view dictionaryName) {
    return writeFileAtomically(path, buildRecoveryFile(rows, dictionaryName));
}

Status removeRecoveryFile(const std::string& path) {
    // unlink, not remove: a folder of that name is none of this file's.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return {};
    return Failure{text::fileErrorReason(text::FileRemoveAction, path, errno)};
}

} // namespace velix::core
