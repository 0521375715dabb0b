#include "core/WordList.h"

#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/Utf8.h"

#include <algorithm>
#include <new>

namespace velix::core {

namespace {

constexpr std::string_view CellJoin = " - ";

// Of each entry line the loader keeps this many bytes: more than
// DisplayLineMaxChars characters of at most four bytes each, so a line cut
// here is still cut, and marked, by the display line's own limit.
constexpr std::size_t EntryKeptBytes = 4 * DisplayLineMaxChars + 4;

// Appends the display line of entryLine to out, cut to DisplayLineMaxChars
// characters. entryCut tells that the entry line went on beyond entryLine.
// The line is joined in place and cut there, so that a list's lines share one
// buffer (no reserve per line: that would defeat the buffer's growth).
void appendDisplayLine(std::string& out, std::string_view entryLine, bool entryCut = false) {
    const std::size_t start = out.size();
    out.push_back(' ');
    std::size_t from = 0;
    for (std::size_t at = entryLine.find(CellSeparator); at != std::string_view::npos;
         at = entryLine.find(CellSeparator, from)) {
        out.append(entryLine.substr(from, at - from));
        out.append(CellJoin);
        from = at + 1;
    }
    out.append(entryLine.substr(from));
    out.push_back(' ');
    const std::size_t kept =
        utf8PrefixBytes(std::string_view(out).substr(start), DisplayLineMaxChars);
    if (start + kept == out.size() && !entryCut)
        return;
    out.resize(start + kept);
    out.append(DisplayLineCutMark);
}

// An empty list that keeps its storage for the load that fills it again.
void clearKeepingStorage(WordListState& list) {
    list.top = 0;
    list.lines.clear();
    list.lineEnds.clear();
}

// An empty list that gives its storage back: a failed load holds no memory.
void release(WordListState& list) {
    list.top = 0;
    std::string().swap(list.lines);
    std::vector<std::size_t>().swap(list.lineEnds);
}

} // namespace

std::string_view WordListState::slot(std::int32_t index) const {
    if (index < 2 || index > top || static_cast<std::size_t>(index - 2) >= lineEnds.size())
        return {};
    const auto entry = static_cast<std::size_t>(index - 2);
    const std::size_t begin = entry == 0 ? 0 : lineEnds[entry - 1];
    return std::string_view(lines).substr(begin, lineEnds[entry] - begin);
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t counted = 0; counted < chars && at < text.size(); ++counted) {
        // A byte that starts no well-formed sequence is one character.
        at += std::max<std::size_t>(utf8SequenceLength(text, at), 1);
    }
    return at;
}

std::string buildDisplayLine(std::string_view entryLine) {
    std::string line;
    appendDisplayLine(line, entryLine);
    return line;
}

namespace {

using ReadStatus = Result<void, ReadError>;

// Loads from reader; read is the state of the reading underneath, which a
// failed read turns to a failure while the reader goes on.
WordListLoad loadFrom(DictStreamReader& reader, WordListState& list, const ReadStatus& read) {
    clearKeepingStorage(list);
    // The header test is decided by the first bytes: one more than the
    // header's length tells a longer line from the header itself.
    std::string line;
    reader.readLinePrefix(line, DictHeader.size() + 1, false);
    if (!read) {
        release(list);
        return Failure{openError(read.error())};
    }
    if (!dictHeaderAccepted(line)) {
        release(list);
        return Failure{badHeaderError()};
    }
    reader.skipLine();
    reader.skipLine();
    reader.skipLine();
    // Slot 1 is the empty line; every entry line of the file follows it.
    std::int32_t top = 1;
    try {
        while (!reader.atEnd() && top < WordListMaxTop) {
            const bool cut = reader.readLinePrefix(line, EntryKeptBytes);
            appendDisplayLine(list.lines, line, cut);
            list.lineEnds.push_back(list.lines.size());
            ++top;
        }
        // The buffers grew by doubling; what they hold is all they keep.
        list.lines.shrink_to_fit();
        list.lineEnds.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // More lines than memory: an empty list and the reason, rather than
        // a part of the dictionary shown as if it were the whole.
        release(list);
        return Failure{DictError{DictFailure::TooLarge, std::string(text::WordListTooLargeReason)}};
    }
    if (!read) {
        release(list);
        return Failure{openError(read.error())};
    }
    list.top = top;
    return {};
}

} // namespace

WordListLoad loadWordListFromBytes(std::string_view fileBytes, WordListState& list) {
    bool given = false;
    DictStreamReader reader([&] {
        FilePiece piece;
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
    FileReader file(fileName);
    if (!file.status()) {
        release(list);
        return Failure{openError(file.status().error())};
    }
    DictStreamReader reader([&file] { return file.next(); });
    return loadFrom(reader, list, file.status());
}

} // namespace velix::core
