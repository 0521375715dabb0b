#include "core/LearnCycle.h"

#include "core/Cycle.h"
#include "core/WordList.h"

#include <algorithm>

namespace velix::core {

std::vector<std::uint8_t> hiddenSlots(const LearningDeck& deck, Day today) {
    std::vector<std::uint8_t> hidden(deck.size() + 2, 0);
    for (std::size_t i = 0; i < deck.size(); ++i)
        if (deck.askable(i) && isLearned(deck.card(i), today))
            hidden[i + 2] = 1;
    return hidden;
}

std::int32_t nextShownSlot(std::int32_t currentWordIndex, std::int32_t wordListTop,
                           std::span<const std::uint8_t> hidden) {
    const std::int32_t chosen = chooseSlot(currentWordIndex, wordListTop);
    if (chosen < 2)
        return chosen;
    // Slots from 2 to top, from the chosen one on and then round again; a
    // slot the flags do not reach is shown.
    const auto top = static_cast<std::size_t>(wordListTop);
    const auto start = static_cast<std::size_t>(chosen);
    if (start >= hidden.size())
        return chosen;
    const auto shown = [&](std::size_t from, std::size_t to) -> std::int32_t {
        const std::size_t end = std::min(to + 1, hidden.size());
        const auto it = std::find(hidden.begin() + static_cast<std::ptrdiff_t>(from),
                                  hidden.begin() + static_cast<std::ptrdiff_t>(end), 0);
        if (it != hidden.begin() + static_cast<std::ptrdiff_t>(end))
            return static_cast<std::int32_t>(it - hidden.begin());
        return end <= to ? static_cast<std::int32_t>(end) : 0;
    };
    if (const std::int32_t slot = shown(start, top); slot != 0)
        return slot;
    if (const std::int32_t slot = shown(2, start - 1); slot != 0 && slot < chosen)
        return slot;
    return chosen;
}

std::string recallFirstLine(const EntryKey& entry) {
    // The word holds no "#", so its display line is the word between blanks.
    return buildDisplayLine(entry.word);
}

ShowingTimes showingTimes(std::int32_t delaySeconds, std::int32_t recallDelaySeconds) {
    ShowingTimes times;
    times.revealAfterMs = recallDelaySeconds > 0 ? std::int64_t{recallDelaySeconds} * 1000 : 0;
    if (delaySeconds > 0)
        times.hideAfterMs = times.revealAfterMs + hideTimerIntervalMs(delaySeconds);
    return times;
}

} // namespace velix::core
