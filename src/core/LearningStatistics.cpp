/*
 * Counts the deck's keys by box and due state, then copies the progress's answer days that fall
 * within the last StatisticsDays days into a fixed array, summing their answers.
 */
#include "core/LearningStatistics.h"

#include <algorithm>

namespace velix::core {

LearningStatistics learningStatistics(const LearningDeck& deck, Day today) {
    LearningStatistics stats;
    for (std::size_t key = 0; key < deck.keyCount(); ++key) {
        const CardState& card = deck.keyCard(key);
        // The clamp keeps the index inside byBox even for a box outside 0 to TopBox.
        const int box = std::clamp(card.box, 0, TopBox);
        ++stats.byBox[static_cast<std::size_t>(box)];
        if (isDue(card, today))
            ++stats.dueToday;
    }
    stats.newWords = stats.byBox[0];
    stats.learned = stats.byBox[TopBox];
    for (int box = 1; box < TopBox; ++box)
        stats.learning += stats.byBox[static_cast<std::size_t>(box)];
    stats.words = stats.newWords + stats.learning + stats.learned;
    stats.orphans = deck.orphanCount();

    // With today 1000 and 30 days, first is 971 and the slots cover days 971 to 1000.
    const Day first = today - static_cast<Day>(StatisticsDays) + 1;
    for (std::size_t k = 0; k < StatisticsDays; ++k)
        stats.days[k].day = first + static_cast<Day>(k);
    for (const AnswerDay& day : deck.progress().days) {
        if (day.day < first || day.day > today)
            continue;
        stats.days[static_cast<std::size_t>(day.day - first)] = day;
        stats.answers += day.answers;
        stats.right += day.right;
    }
    return stats;
}

int rightPercent(std::uint64_t right, std::uint64_t answers) {
    if (answers == 0)
        return 0;
    // Adding half the divisor rounds half up: 1 right of 8 gives (100 + 4) / 8 = 13, and 2 of 3
    // gives 201 / 3 = 67.
    return static_cast<int>((right * 100 + answers / 2) / answers);
}

} // namespace velix::core
