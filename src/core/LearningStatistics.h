#pragma once
// The figures of "Статистика", from a dictionary and its progress: how many
// words there are and where they stand, what is due today, and the answers
// of the last days with the share of right ones, for the chart.
#include "core/CalendarDay.h"
#include "core/LearningDeck.h"
#include "core/ProgressFormat.h"
#include "core/Scheduler.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velix::core {

inline constexpr std::size_t StatisticsDays = 30;

struct LearningStatistics {
    // Different askable entries (LearningDeck::keyCount): new + learning +
    // learned.
    std::size_t words = 0;
    std::size_t newWords = 0; // never answered (box 0)
    std::size_t learning = 0; // boxes 1 to TopBox - 1
    std::size_t learned = 0;  // the top box
    // Words per box, 0 (new) to TopBox.
    std::array<std::size_t, TopBox + 1> byBox{};
    std::size_t dueToday = 0; // answered before and due on today or earlier
    // Progress records of entries the dictionary no longer has (kept for
    // OrphanKeepDays after their last answer).
    std::size_t orphans = 0;
    // The last StatisticsDays days, oldest first, today last; a day without
    // answers has 0 and 0.
    std::array<AnswerDay, StatisticsDays> days{};
    std::uint64_t answers = 0; // over those days
    std::uint64_t right = 0;

    bool anyAnswers() const { return answers > 0; }
};

LearningStatistics learningStatistics(const LearningDeck& deck, Day today);

// Right answers as a whole per cent, rounded half up (0 with no answers).
int rightPercent(std::uint64_t right, std::uint64_t answers);

} // namespace velix::core
