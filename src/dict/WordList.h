#pragma once
// The display list of the word window: 5000 slots numbered from 1. Slot 1 is
// always empty; slots 2..top hold one display line per dictionary entry.
#include "dict/DictFormat.h"

#include <array>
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

// " " + entry line with every "#" replaced by " - " + " ".
std::string buildDisplayLine(std::string_view entryLine);

// What LoadWordFromDic did; the word window shows the message that fits.
enum class WordListLoad { Ok, OpenFailed, BadHeader };

// The body of LoadWordFromDic: sets top to 0 first, then reads the file named
// exactly as given. Entries beyond the 4999th are not read; nothing is stored
// beyond slot 5000. Slots above the new top keep what they held.
WordListLoad loadWordList(const std::string& fileName, WordListState& list);
WordListLoad loadWordListFromBytes(std::string_view fileBytes, WordListState& list);

} // namespace velix::dict
