#pragma once
// The display list of the word window, numbered in slots from 1. Slot 1 is
// always empty; slots 2..top hold one display line per dictionary entry, for
// every entry the dictionary has.
#include "core/DictFormat.h"
#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

// The highest slot a list can reach. CurrentWordIndex, a 32-bit number stored
// as WordCount, names the slot after the one on screen, so it must still fit
// one past the last slot.
inline constexpr std::int32_t WordListMaxTop = std::numeric_limits<std::int32_t>::max() - 1;

struct WordListState {
    std::int32_t top = 0; // WordListTop: 0 after a failed load

    // The display lines of slots 2..top back to back, and where each one
    // ends (slot s ends at lineEnds[s - 2] and begins where slot s - 1
    // ends): an entry costs its line and one offset, not a string of its own.
    std::string lines;
    std::vector<std::size_t> lineEnds;

    // The slot's text; slots outside 1..top give the empty string.
    std::string_view slot(std::int32_t index) const;
};

// The longest display line shown whole, in characters. No real entry comes
// near it; a longer line (a broken file, a zero-filled tail) is cut to this
// many characters followed by DisplayLineCutMark, so that measuring and
// drawing it costs the same as for any other line.
inline constexpr std::size_t DisplayLineMaxChars = 1000;
inline constexpr std::string_view DisplayLineCutMark = "\xE2\x80\xA6 "; // "… " in UTF-8

// " " + entry line with every "#" replaced by " - " + " ", cut as above.
std::string buildDisplayLine(std::string_view entryLine);

// The number of leading bytes of UTF-8 text that make up its first chars
// characters; a byte that starts no valid sequence counts as one character,
// as the display shows it.
std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars);

// What LoadWordFromDic did: nothing, or why the list stayed empty (OpenFailed,
// BadHeader, or TooLarge when its lines do not fit in memory); the word
// window shows the message that fits.
using WordListLoad = Result<void, DictError>;

// The body of LoadWordFromDic: sets top to 0 first, then reads the file named
// exactly as given, every entry of it (up to WordListMaxTop). A failed load
// leaves an empty list. The file is read piece by piece: a rejected header
// ends the reading at once, and of each line only what a display line can
// show is kept, so the memory an entry takes is bounded whatever the file
// holds.
WordListLoad loadWordList(const std::string& fileName, WordListState& list);
WordListLoad loadWordListFromBytes(std::string_view fileBytes, WordListState& list);
// The same over a file's pieces as they come (the loader of a file uses this
// with the file's own pieces).
WordListLoad loadWordListFromPieces(const DictStreamReader::Source& next, WordListState& list);

} // namespace velix::core
