#pragma once
// The display list of the word window: 5000 slots numbered from 1. Slot 1 is
// always empty; slots 2..top hold one display line per dictionary entry.
#include "core/DictFormat.h"
#include "core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velix::dict {

inline constexpr std::int32_t WordListSlots = 5000;

struct WordListState {
    // Index 0 is unused so that slot numbers match indices.
    std::array<std::string, WordListSlots + 1> slots{};
    std::int32_t top = 0; // WordListTop: 0 after a failed load

    // The slot's text; slot numbers outside 1..5000 give the empty string.
    const std::string& slot(std::int32_t index) const;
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

// What LoadWordFromDic did: nothing, or why the list stayed empty (OpenFailed
// or BadHeader); the word window shows the message that fits.
using WordListLoad = Result<void, DictError>;

// The body of LoadWordFromDic: sets top to 0 first, then reads the file named
// exactly as given. Entries beyond the 4999th are not read; nothing is stored
// beyond slot 5000. Slots above the new top keep what they held. The file is
// read piece by piece and only as far as needed: a rejected header ends the
// reading at once, and of each line only what a display line can show is
// kept, so memory stays bounded whatever the file holds.
WordListLoad loadWordList(const std::string& fileName, WordListState& list);
WordListLoad loadWordListFromBytes(std::string_view fileBytes, WordListState& list);
// The same over a file's pieces as they come (the loader of a file uses this
// with the file's own pieces).
WordListLoad loadWordListFromPieces(const DictStreamReader::Source& next, WordListState& list);

} // namespace velix::dict
