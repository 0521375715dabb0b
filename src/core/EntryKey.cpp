#include "core/EntryKey.h"

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/TextFold.h"

#include <functional>
#include <new>

namespace velix::core {

std::size_t EntryKeyHash::operator()(std::string_view word,
                                     std::string_view translation) const noexcept {
    const std::size_t first = std::hash<std::string_view>{}(word);
    const std::size_t second = std::hash<std::string_view>{}(translation);
    return first ^ (second + 0x9E3779B97F4A7C15ULL + (first << 6) + (first >> 2));
}

std::size_t utf8CutBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text.size();
    // Step back over continuation bytes to the start of the sequence that
    // would be cut, unless that start is more than a sequence away (then the
    // bytes are no sequence, and any cut is as good).
    std::size_t cut = maxBytes;
    for (std::size_t back = 0; back < 3 && cut > 0; ++back) {
        const auto byte = static_cast<unsigned char>(text[cut]);
        if ((byte & 0xC0) != 0x80)
            return cut;
        --cut;
    }
    const auto byte = static_cast<unsigned char>(text[cut]);
    return byte >= 0xC0 ? cut : maxBytes;
}

EntryKey entryKeyOf(std::string_view entryLine) {
    const std::size_t split = entryLine.find(CellSeparator);
    const std::string_view word = entryLine.substr(0, split);
    const std::string_view translation =
        split == std::string_view::npos ? std::string_view{} : entryLine.substr(split + 1);
    return {std::string(word.substr(0, utf8CutBytes(word, KeyCellMaxBytes))),
            std::string(translation.substr(0, utf8CutBytes(translation, KeyCellMaxBytes)))};
}

bool isAskable(const EntryKey& key) {
    return !isBlankText(key.word) && !isBlankText(key.translation);
}

namespace {

using ReadStatus = Result<void, ReadError>;
using EntryKeys = Result<std::vector<EntryKey>, DictError>;

// The word window's reading (WordList.cpp): the header decided by its first
// bytes, lines 2 and 3 passed over, then every line an entry.
EntryKeys keysFrom(DictStreamReader& reader, const ReadStatus& read) {
    std::string line;
    reader.readLinePrefix(line, DictHeader.size() + 1, false);
    if (!read)
        return Failure{openError(read.error())};
    if (!dictHeaderAccepted(line))
        return Failure{badHeaderError()};
    reader.skipLine();
    reader.skipLine();
    reader.skipLine();
    std::vector<EntryKey> keys;
    try {
        while (!reader.atEnd()) {
            reader.readLinePrefix(line, KeyLineMaxBytes);
            keys.push_back(entryKeyOf(line));
        }
    } catch (const std::bad_alloc&) {
        return Failure{DictError{DictFailure::TooLarge, std::string(text::WordListTooLargeReason)}};
    }
    if (!read)
        return Failure{openError(read.error())};
    return keys;
}

} // namespace

EntryKeys entryKeysFromBytes(std::string_view fileBytes) {
    bool given = false;
    DictStreamReader reader([&] {
        FilePiece piece;
        if (!given)
            piece.bytes = fileBytes;
        given = true;
        return piece;
    });
    return keysFrom(reader, ReadStatus{});
}

EntryKeys readEntryKeys(const std::string& fileName) {
    FileReader file(fileName);
    if (!file.status())
        return Failure{openError(file.status().error())};
    DictStreamReader reader([&file] { return file.next(); });
    return keysFrom(reader, file.status());
}

} // namespace velix::core
