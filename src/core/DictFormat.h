#pragma once
// The .lofw dictionary format: a scrambled text file of lines ended by LF CR.
//   line 1  DictHeader
//   line 2  free text
//   line 3  first "$" second
//   line 4+ one entry per line: word "#" translation
// Every byte of the file is the text byte plus DictScrambleOffset (mod 256).
#include "core/FileIO.h"
#include "core/Result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

inline constexpr std::string_view DictHeader = "Velix higher 1.6";
inline constexpr std::uint8_t DictScrambleOffset = 0x5A;
inline constexpr char CellSeparator = '#';
inline constexpr char Line3Separator = '$';

// Every byte plus DictScrambleOffset, modulo 256; same length.
std::string EncodeDictLine(std::string_view text);

// True when line 1 sorts at or before DictHeader (byte-wise, unsigned; a
// prefix sorts first). Only a line that sorts after it is rejected.
bool dictHeaderAccepted(std::string_view line1);

// Reads decoded lines from the raw (still scrambled) bytes of a whole file.
// A decoded LF is dropped anywhere, a decoded CR ends the line, the end of the
// data ends the last line. Every byte up to the end is data.
class DictLineReader {
  public:
    explicit DictLineReader(std::string_view fileBytes) : data_(fileBytes) {}

    bool atEnd() const { return pos_ >= data_.size(); }

    // Line 1: only CR and LF are removed.
    std::string readHeaderLine();
    // Lines 2 and 3: "$" is dropped as well.
    std::string readPreambleLine();
    // Passes over one line without decoding it (both readers drop lines 2
    // and 3 unread; a long free-text line then costs no copy).
    void skipLine();
    // Entry line for the word list: "#" stays in the text.
    std::string readEntryLine();
    // The same into out, reusing its storage (a loader reads thousands).
    void readEntryLine(std::string& out);

    // Entry line for the editor: "#" starts the next cell. Cells beyond the
    // second are kept in the second cell, joined by "#" as they stood, so a
    // "#" typed into a translation survives a round trip.
    struct EditorLine {
        std::array<std::string, 2> cells;
        // The line ended at the end of the data with "#" as its last
        // character read: such a last line is not a row.
        bool endedWithSeparatorAtEnd = false;
    };
    EditorLine readEditorLine();

  private:
    // The raw bytes of the next line without its CR; moves past the CR.
    std::string_view nextRawLine(bool& endedByCr);

    std::string_view data_;
    std::size_t pos_ = 0;
};

// Reads decoded lines, by the same rules as DictLineReader, from pieces of a
// file that come one at a time, and keeps of each line only as much as the
// caller asks for: memory stays bounded by that and by one piece, whatever
// the length of the file or of its lines. The rest of a line is passed over
// with a search for its CR (a run of zero bytes holds none).
class DictStreamReader {
  public:
    // Gives the next piece; an empty piece ends the data.
    using Source = std::function<FilePiece()>;
    explicit DictStreamReader(Source source) : source_(std::move(source)) {}

    bool atEnd();

    // The decoded text of the next line, at most keep bytes of it, into out.
    // With restOfLine, the rest of the line is passed over and the next call
    // starts on the next line; without it, reading stops as soon as keep
    // bytes are there, and skipLine() finishes the line. Returns true when
    // text of the line was left out of out (without restOfLine: when the
    // line may go on).
    bool readLinePrefix(std::string& out, std::size_t keep, bool restOfLine = true);
    void skipLine();

  private:
    // Makes the current piece non-empty; false at the end of the data.
    bool fill();

    Source source_;
    FilePiece piece_;
    bool ended_ = false;
};

// One entry as the editor's grid and the readers of other formats hold it:
// the word and its translation, UTF-8 bytes without line breaks.
using DictRow = std::array<std::string, 2>;

// A row with text in either cell. A row with both cells empty (what Down on
// the last row or Tab from the last cell leaves behind) holds no entry: the
// editor writes no line for it, since the word window would show it as a
// blank " - ".
inline bool holdsEntry(const DictRow& row) {
    return !row[0].empty() || !row[1].empty();
}
// The rows that hold an entry, in their order.
std::vector<DictRow> entriesOf(const std::vector<DictRow>& rows);
// A 64-bit digest of the entries in their order (rows without an entry do not
// count): equal for the same entries, and different, but for a chance of one
// in 2^64, for any others. The editor keeps it for the entries last saved
// rather than a second copy of a grid that may hold a million rows.
std::uint64_t entriesDigest(const std::vector<DictRow>& rows);

// The rows (numbered from 0) whose word holds "#". The format has no escape:
// saved, such a word ends at its "#" and the rest goes to the translation.
std::vector<std::size_t> rowsWithHashInWord(const std::vector<DictRow>& rows);

// The whole file made of the rows given: header, line 2, line 3 ("$" between
// the two texts), then one entry line per row (word "#" translation), at
// least one (an empty one when there are no rows), each ended by LF CR, all
// encoded. Nothing follows the last terminator.
// Cells are written byte for byte, with no escape: a CR in a cell ends the
// line when it is read back and an LF is dropped, so the editor keeps line
// breaks out of its cells; a "#" in a word moves what follows it into the
// translation.
std::string buildDictFile(const std::vector<DictRow>& rows, std::string_view line2 = {},
                          std::string_view line3First = {}, std::string_view line3Second = {});

// Why a dictionary was not read: the kind, which decides the message, and the
// reason (Russian) for the user.
enum class DictFailure {
    OpenFailed, // missing, a directory, or not readable
    BadHeader,  // line 1 sorts after DictHeader
    TooLarge,   // larger than EditorMaxFileBytes; not read
};
struct DictError {
    DictFailure kind;
    std::string reason;
};
// The error of a file whose line 1 is rejected.
DictError badHeaderError();
// The error of a file that could not be read (TooLarge stays TooLarge).
DictError openError(const ReadError& error);

// The largest file the editor opens: it holds every row in memory, several
// times the file's size, and a larger file is refused before it is read.
inline constexpr std::uint64_t EditorMaxFileBytes = std::uint64_t{512} << 20;

// The editor's reader: header test, two preamble lines, then every entry line
// split into cells, giving every row of the file. No cap on rows or cell
// length.
Result<std::vector<DictRow>, DictError> readDictForEditor(const std::string& fileName);
// line2, when given, receives the free text of line 2 ("$" dropped, as the
// line is read).
Result<std::vector<DictRow>, DictError> parseDictForEditor(std::string_view fileBytes,
                                                           std::string* line2 = nullptr);

// The editor's writer, replacing the file atomically: the rows that hold an
// entry (none: the one empty entry line a file without entries holds). On
// failure the old file is left whole and the reason is returned.
Status writeDict(const std::string& fileName, const std::vector<DictRow>& rows);

} // namespace velix::core
