#include "core/Scheduler.h"

#include <algorithm>
#include <limits>

namespace velix::core {

namespace {

std::uint32_t plusOne(std::uint32_t count) {
    return count == std::numeric_limits<std::uint32_t>::max() ? count : count + 1;
}

} // namespace

Day intervalDays(int box) {
    return BoxIntervalDays[static_cast<std::size_t>(std::clamp(box, 1, TopBox) - 1)];
}

CardState answered(const CardState& card, Grade grade, Day today) {
    CardState next = card;
    next.lastAnswer = today;
    if (grade == Grade::Right) {
        next.box = std::clamp(card.box + 1, 1, TopBox);
        next.right = plusOne(card.right);
    } else {
        next.box = 1;
        next.wrong = plusOne(card.wrong);
    }
    next.due = today + intervalDays(next.box);
    return next;
}

CardState correctedForClock(const CardState& card, Day today) {
    CardState corrected = card;
    corrected.lastAnswer = std::min(card.lastAnswer, today);
    if (!card.isNew())
        corrected.due = effectiveDue(card, today);
    return corrected;
}

Day effectiveDue(const CardState& card, Day today) {
    if (card.isNew())
        return today;
    return std::min(card.due, today + intervalDays(card.box));
}

bool isDue(const CardState& card, Day today) {
    return !card.isNew() && effectiveDue(card, today) <= today;
}

bool isLearned(const CardState& card, Day today) {
    return card.box >= TopBox && !isDue(card, today);
}

} // namespace velix::core
