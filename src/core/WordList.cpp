#include "core/WordList.h"

#include "core/FileIO.h"

#include <algorithm>

namespace velix::dict {

namespace {

constexpr std::string_view CellJoin = " - ";

// Of each entry line the loader keeps this many bytes: more than
// DisplayLineMaxChars characters of at most four bytes each, so a line cut
// here is still cut, and marked, by the display line's own limit.
constexpr std::size_t EntryKeptBytes = 4 * DisplayLineMaxChars + 4;

// The full display line of entryLine into out.
void joinCells(std::string& out, std::string_view entryLine) {
    const auto cells =
        static_cast<std::size_t>(std::count(entryLine.begin(), entryLine.end(), CellSeparator));
    out.clear();
    out.reserve(entryLine.size() + 2 + cells * (CellJoin.size() - 1));
    out.push_back(' ');
    if (cells == 0) {
        out.append(entryLine);
    } else {
        std::size_t from = 0;
        for (std::size_t at = entryLine.find(CellSeparator); at != std::string_view::npos;
             at = entryLine.find(CellSeparator, from)) {
            out.append(entryLine.substr(from, at - from));
            out.append(CellJoin);
            from = at + 1;
        }
        out.append(entryLine.substr(from));
    }
    out.push_back(' ');
}

// Writes the display line of entryLine into out, cut to DisplayLineMaxChars
// characters, reusing out's storage: a reload over the same slots then
// allocates nothing for lines that fit. entryCut tells that the entry line
// went on beyond entryLine.
void assignDisplayLine(std::string& out, std::string_view entryLine, bool entryCut = false) {
    // A line is joined in a buffer of its own first, so that a slot never
    // holds more than the cut line.
    static std::string joined;
    joinCells(joined, entryLine);
    const std::size_t kept = utf8PrefixBytes(joined, DisplayLineMaxChars);
    if (kept == joined.size() && !entryCut) {
        out.assign(joined);
        return;
    }
    out.assign(joined, 0, kept);
    out.append(DisplayLineCutMark);
}

} // namespace

const std::string& WordListState::slot(std::int32_t index) const {
    static const std::string none;
    if (index < 1 || index > WordListSlots)
        return none;
    return slots[static_cast<std::size_t>(index)];
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars) {
    auto byteAt = [&text](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    std::size_t at = 0;
    for (std::size_t counted = 0; counted < chars && at < text.size(); ++counted) {
        const unsigned lead = byteAt(at);
        // The length of a well-formed sequence and the range its second byte
        // must lie in (which rules out overlong forms, surrogates and code
        // points beyond U+10FFFF).
        std::size_t length = 1;
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool whole = length > 1 && byteAt(at + 1) >= low && byteAt(at + 1) <= high;
        for (std::size_t i = 2; whole && i < length; ++i)
            whole = (byteAt(at + i) & 0xC0) == 0x80;
        // A byte that starts no well-formed sequence is one character.
        at += whole ? length : 1;
    }
    return at;
}

std::string buildDisplayLine(std::string_view entryLine) {
    std::string line;
    assignDisplayLine(line, entryLine);
    return line;
}

namespace {

using ReadStatus = Result<void, platform::ReadError>;

// Loads from reader; read is the state of the reading underneath, which a
// failed read turns to a failure while the reader goes on.
WordListLoad loadFrom(DictStreamReader& reader, WordListState& list, const ReadStatus& read) {
    list.top = 0;
    // The header test is decided by the first bytes: one more than the
    // header's length tells a longer line from the header itself.
    std::string line;
    reader.readLinePrefix(line, DictHeader.size() + 1, false);
    if (!read)
        return Failure{openError(read.error())};
    if (!dictHeaderAccepted(line))
        return Failure{badHeaderError()};
    reader.skipLine();
    reader.skipLine();
    reader.skipLine();
    // Slot 1 and 4999 entries fill the list; later entries are not read, so
    // nothing is ever stored beyond the last slot.
    std::int32_t top = 1;
    list.slots[1].clear();
    while (!reader.atEnd() && top < WordListSlots) {
        const bool cut = reader.readLinePrefix(line, EntryKeptBytes);
        ++top;
        assignDisplayLine(list.slots[static_cast<std::size_t>(top)], line, cut);
    }
    if (!read)
        return Failure{openError(read.error())};
    list.top = top;
    return {};
}

} // namespace

WordListLoad loadWordListFromBytes(std::string_view fileBytes, WordListState& list) {
    bool given = false;
    DictStreamReader reader([&] {
        platform::FilePiece piece;
        if (!given)
            piece.bytes = fileBytes;
        given = true;
        return piece;
    });
    return loadFrom(reader, list, ReadStatus{});
}

WordListLoad loadWordListFromPieces(const DictStreamReader::Source& next, WordListState& list) {
    DictStreamReader reader(next);
    return loadFrom(reader, list, ReadStatus{});
}

WordListLoad loadWordList(const std::string& fileName, WordListState& list) {
    list.top = 0;
    platform::FileReader file(fileName);
    if (!file.status())
        return Failure{openError(file.status().error())};
    DictStreamReader reader([&file] { return file.next(); });
    return loadFrom(reader, list, file.status());
}

} // namespace velix::dict
