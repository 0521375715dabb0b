#pragma once
// What learning changes in the word window's cycle, both off by default
// ([Learn] HideLearned and RecallDelay):
//
// - "Не показывать выученные": entries that are learned (top box and not due,
//   Scheduler.h) are passed over. The flags are worked out once per slot
//   (hiddenSlots), after the word list and the deck are loaded and again when
//   the day changes or answers were given; each showing then only looks for
//   the next slot without a flag. CurrentWordIndex (WordCount) keeps its
//   meaning: the slot after the one shown. When every entry is learned, the
//   cycle shows them all as it did before, rather than nothing.
// - Active recall: the word alone first, and the whole line RecallDelay
//   seconds later, in the same window; the line then stays for the display
//   time (Delay) as before. 0 shows both together, as the cycle always did.
#include "core/EntryKey.h"
#include "core/LearningDeck.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velix::core {

// One flag per slot, indexed by slot (0 and 1 unused, entry i is slot i + 2):
// 1 for a slot the cycle passes over.
std::vector<std::uint8_t> hiddenSlots(const LearningDeck& deck, Day today);

// The slot a showing displays: the cycle's own choice (chooseSlot), or the
// first slot after it, going round from the last to slot 2, that has no flag.
// With every slot flagged (or no flags given), the cycle's own choice. Slots
// beyond the flags count as not flagged.
std::int32_t nextShownSlot(std::int32_t currentWordIndex, std::int32_t wordListTop,
                           std::span<const std::uint8_t> hidden);

// What active recall shows first: the word as the display line shows it
// (blanks at both ends, cut like a display line).
std::string recallFirstLine(const EntryKey& entry);

// When, counted from the showing, the whole line comes and the window hides.
// hideAfterMs 0 never hides (Delay 0, as before).
struct ShowingTimes {
    std::int64_t revealAfterMs = 0;
    std::int64_t hideAfterMs = 0;
};
ShowingTimes showingTimes(std::int32_t delaySeconds, std::int32_t recallDelaySeconds);

} // namespace velix::core
