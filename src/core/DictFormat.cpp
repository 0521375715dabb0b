#include "core/DictFormat.h"

#include "core/FileIO.h"
#include "core/Messages.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace velix::core {

namespace {

constexpr char LF = '\n';
constexpr char CR = '\r';

// The stored form of a text byte. Searching the raw bytes for the stored form
// of CR or "#" finds the same places as searching the decoded text would,
// because the encoding maps every byte to exactly one other.
constexpr char encoded(char text) {
    return static_cast<char>(static_cast<std::uint8_t>(text) + DictScrambleOffset);
}

constexpr char EncodedCR = encoded(CR);
constexpr char EncodedCell = encoded(CellSeparator);

// Every line, the last one included, ends LF CR in this order.
constexpr std::string_view Terminator = "\n\r";

// memchr that also takes an empty range whose pointer may be null.
const char* findByte(std::string_view bytes, char c) {
    if (bytes.empty())
        return nullptr;
    return static_cast<const char*>(std::memchr(bytes.data(), c, bytes.size()));
}

// Adds offset to each of the size bytes at first, in place; a plain loop over
// bytes that the compiler turns into wide instructions.
void shiftBytes(char* first, std::size_t size, std::uint8_t offset) {
    auto* bytes = reinterpret_cast<unsigned char*>(first);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(bytes[i] + offset);
}

// Decodes raw into the end of out, dropping every decoded LF and, when given,
// the line kind's extra character. Lines without such characters (nearly all)
// cost one copy and one wide pass.
void appendDecoded(std::string& out, std::string_view raw, char dropToo = LF) {
    if (raw.empty())
        return;
    const std::size_t start = out.size();
    out.append(raw);
    char* first = out.data() + start;
    shiftBytes(first, raw.size(), static_cast<std::uint8_t>(0x100 - DictScrambleOffset));
    const bool hasLF = std::memchr(first, LF, raw.size()) != nullptr;
    const bool hasExtra = dropToo != LF && std::memchr(first, dropToo, raw.size()) != nullptr;
    if (!hasLF && !hasExtra)
        return;
    char* last = first + raw.size();
    char* kept = std::remove_if(first, last, [dropToo](char c) { return c == LF || c == dropToo; });
    out.resize(static_cast<std::size_t>(kept - out.data()));
}

} // namespace

std::string EncodeDictLine(std::string_view text) {
    std::string out(text);
    shiftBytes(out.data(), out.size(), DictScrambleOffset);
    return out;
}

bool dictHeaderAccepted(std::string_view line1) {
    // memcmp compares as unsigned char, so a byte above 127 sorts after every
    // ASCII letter; on a tie of the common part the shorter line sorts first.
    const std::size_t common = std::min(line1.size(), DictHeader.size());
    const int order = common == 0 ? 0 : std::memcmp(line1.data(), DictHeader.data(), common);
    if (order != 0)
        return order < 0;
    return line1.size() <= DictHeader.size();
}

std::string_view DictLineReader::nextRawLine(bool& endedByCr) {
    endedByCr = false;
    if (atEnd())
        return {};
    const std::string_view rest = data_.substr(pos_);
    const char* cr = findByte(rest, EncodedCR);
    if (cr == nullptr) {
        pos_ = data_.size();
        return rest;
    }
    endedByCr = true;
    const auto length = static_cast<std::size_t>(cr - rest.data());
    pos_ += length + 1;
    return rest.substr(0, length);
}

std::string DictLineReader::readHeaderLine() {
    return readEntryLine();
}

std::string DictLineReader::readPreambleLine() {
    bool endedByCr = false;
    std::string text;
    appendDecoded(text, nextRawLine(endedByCr), Line3Separator);
    return text;
}

void DictLineReader::skipLine() {
    bool endedByCr = false;
    nextRawLine(endedByCr);
}

std::string DictLineReader::readEntryLine() {
    std::string text;
    readEntryLine(text);
    return text;
}

void DictLineReader::readEntryLine(std::string& out) {
    bool endedByCr = false;
    out.clear();
    appendDecoded(out, nextRawLine(endedByCr));
}

DictLineReader::EditorLine DictLineReader::readEditorLine() {
    bool endedByCr = false;
    const std::string_view raw = nextRawLine(endedByCr);
    EditorLine line;
    const char* cell = findByte(raw, EncodedCell);
    if (cell == nullptr) {
        appendDecoded(line.cells[0], raw);
    } else {
        // The first "#" ends the word; any further "#" stay in the
        // translation as they stood.
        const std::size_t split = static_cast<std::size_t>(cell - raw.data());
        appendDecoded(line.cells[0], raw.substr(0, split));
        appendDecoded(line.cells[1], raw.substr(split + 1));
    }
    line.endedWithSeparatorAtEnd = !endedByCr && !raw.empty() && raw.back() == EncodedCell;
    return line;
}

bool DictStreamReader::fill() {
    while (piece_.atEnd()) {
        if (ended_)
            return false;
        piece_ = source_();
        if (piece_.atEnd()) {
            ended_ = true;
            return false;
        }
    }
    return true;
}

bool DictStreamReader::atEnd() {
    return !fill();
}

bool DictStreamReader::readLinePrefix(std::string& out, std::size_t keep, bool restOfLine) {
    out.clear();
    bool left = false;
    while (fill()) {
        if (!restOfLine && out.size() >= keep)
            return true;
        const std::size_t room = keep > out.size() ? keep - out.size() : 0;
        if (piece_.zeros > 0) {
            // A zero byte decodes to neither CR nor LF: the run belongs to
            // this line.
            const std::uint64_t taken = std::min<std::uint64_t>(room, piece_.zeros);
            out.append(static_cast<std::size_t>(taken),
                       static_cast<char>(0x100 - DictScrambleOffset));
            left = left || taken < piece_.zeros;
            piece_.zeros = restOfLine ? 0 : piece_.zeros - taken;
            continue;
        }
        const char* cr = findByte(piece_.bytes, EncodedCR);
        const std::size_t lineBytes = cr == nullptr
                                          ? piece_.bytes.size()
                                          : static_cast<std::size_t>(cr - piece_.bytes.data());
        // Decoded LFs are dropped, so a stretch of raw bytes may give less
        // text than its length: take stretches until the room is filled.
        std::size_t used = 0;
        while (used < lineBytes && out.size() < keep) {
            const std::size_t take = std::min(lineBytes - used, keep - out.size());
            appendDecoded(out, piece_.bytes.substr(used, take));
            used += take;
        }
        if (!restOfLine && (used < lineBytes || cr != nullptr)) {
            // The CR stays for skipLine(), which finishes the line.
            piece_.bytes.remove_prefix(used);
            return used < lineBytes;
        }
        left = left || used < lineBytes;
        if (cr == nullptr) {
            piece_.bytes = {};
            continue;
        }
        piece_.bytes.remove_prefix(lineBytes + 1);
        return left;
    }
    return left;
}

void DictStreamReader::skipLine() {
    std::string none;
    readLinePrefix(none, 0);
}

std::string buildDictFile(const std::vector<DictRow>& rows, std::string_view line2,
                          std::string_view line3First, std::string_view line3Second) {
    std::size_t size = DictHeader.size() + line2.size() + line3First.size() + 1 +
                       line3Second.size() + 3 * Terminator.size();
    for (const DictRow& row : rows)
        size += row[0].size() + 1 + row[1].size() + Terminator.size();
    if (rows.empty())
        size += Terminator.size();

    std::string file;
    file.reserve(size);
    auto line = [&file](std::string_view a, char between = 0, std::string_view b = {}) {
        file.append(a);
        if (between != 0)
            file.push_back(between);
        file.append(b);
        file.append(Terminator);
    };
    line(DictHeader);
    line(line2);
    line(line3First, Line3Separator, line3Second);
    for (const DictRow& row : rows)
        line(row[0], CellSeparator, row[1]);
    // No rows still gives one entry line, an empty one.
    if (rows.empty())
        line({});
    shiftBytes(file.data(), file.size(), DictScrambleOffset);
    return file;
}

Result<std::vector<DictRow>, DictError> parseDictForEditor(std::string_view fileBytes,
                                                           std::string* line2) {
    DictLineReader reader(fileBytes);
    if (!dictHeaderAccepted(reader.readHeaderLine()))
        return Failure{badHeaderError()};
    if (line2 != nullptr)
        *line2 = reader.readPreambleLine();
    else
        reader.skipLine();
    reader.skipLine();
    // Every CR ends at most one row; counting them first spares the row list
    // its regrowth on large files.
    const auto crs =
        static_cast<std::size_t>(std::count(fileBytes.begin(), fileBytes.end(), EncodedCR));
    std::vector<DictRow> rows;
    rows.reserve(crs > 2 ? crs - 2 : 1);
    while (!reader.atEnd()) {
        DictLineReader::EditorLine line = reader.readEditorLine();
        // A last line that stops right after a "#" is no row.
        if (line.endedWithSeparatorAtEnd)
            break;
        rows.push_back(std::move(line.cells));
    }
    return rows;
}

Result<std::vector<DictRow>, DictError> readDictForEditor(const std::string& fileName) {
    const auto file = readWholeFile(fileName, EditorMaxFileBytes);
    if (!file)
        return Failure{openError(file.error())};
    return parseDictForEditor(*file);
}

std::vector<DictRow> entriesOf(const std::vector<DictRow>& rows) {
    std::vector<DictRow> entries;
    entries.reserve(static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), holdsEntry)));
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(entries), holdsEntry);
    return entries;
}

std::uint64_t entriesDigest(const std::vector<DictRow>& rows) {
    // FNV-1a over each cell's length and bytes: the lengths keep "ab" / "c"
    // apart from "a" / "bc".
    constexpr std::uint64_t Prime = 0x100000001b3;
    std::uint64_t digest = 0xcbf29ce484222325;
    const auto add = [&digest](std::string_view bytes) {
        std::uint64_t length = bytes.size();
        for (int i = 0; i < 8; ++i, length >>= 8)
            digest = (digest ^ (length & 0xFF)) * Prime;
        for (const char c : bytes)
            digest = (digest ^ static_cast<std::uint8_t>(c)) * Prime;
    };
    for (const DictRow& row : rows) {
        if (!holdsEntry(row))
            continue;
        add(row[0]);
        add(row[1]);
    }
    return digest;
}

std::vector<std::size_t> rowsWithHashInWord(const std::vector<DictRow>& rows) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i][0].find(CellSeparator) != std::string::npos)
            found.push_back(i);
    }
    return found;
}

Status writeDict(const std::string& fileName, const std::vector<DictRow>& rows) {
    // The editor writes an empty line 2 and a line 3 of a lone "$".
    return writeFileAtomically(fileName, buildDictFile(entriesOf(rows)));
}

DictError badHeaderError() {
    return {DictFailure::BadHeader, std::string(text::DictBadHeaderReason)};
}

DictError openError(const ReadError& error) {
    return {error.kind == ReadFailure::TooLarge ? DictFailure::TooLarge : DictFailure::OpenFailed,
            error.reason};
}

} // namespace velix::core
