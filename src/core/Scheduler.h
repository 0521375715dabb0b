#pragma once
// When an entry comes up again: a Leitner system of seven boxes whose
// intervals double, 1, 2, 4, 8, 16, 32 and 64 days.
//
// An entry nobody has answered yet is in box 0 ("new"). A right answer moves
// it up one box (at most to the top box, TopBox) and makes it due the box's
// interval after today; a wrong answer puts it back into box 1, due
// tomorrow. An entry is due on its due day and on every day after it, so an
// entry missed for a month (a holiday, a computer that was off) is simply
// overdue by that much: the round asks the most overdue first, a round's worth
// at a time, and answering it schedules it from the day it was answered.
//
// Days are whole local calendar days (CalendarDay.h) handed in by the caller.
// A due day can lie further ahead than any answer puts it only when the clock
// went backwards since (or the file was moved between computers): such a day
// is not believed. When the progress is read it is brought back to at most
// the box's interval after today, and a last answer after today to today
// (correctedForClock), so that the entry comes up once that interval has
// passed; the decisions themselves never look further than that either
// (effectiveDue). A clock that jumps ahead just makes entries due early.
//
// Why Leitner and not SM-2 or FSRS: the learner gives one bit per answer
// (right or wrong, typed or "Знаю" / "Не знаю"), while SM-2 expects a grade
// from 0 to 5, and FSRS four grades and does best with weights fitted to the
// user's own history of answers, which a new learner does not have. Both
// adapt an entry's intervals to how its answers went; fed one bit, much of
// that is lost, while the boxes are simple to explain, to test, and to read
// in the progress file.
#include "core/CalendarDay.h"

#include <array>
#include <cstdint>

namespace velix::core {

inline constexpr int TopBox = 7;
// Box b (1..TopBox) waits BoxIntervalDays[b - 1] days.
inline constexpr std::array<Day, TopBox> BoxIntervalDays{1, 2, 4, 8, 16, 32, 64};
inline constexpr Day LongestIntervalDays = BoxIntervalDays[TopBox - 1];

// One entry's place in the system. Box 0 with everything else 0: never
// answered.
struct CardState {
    int box = 0;
    Day due = 0;        // meaningful from box 1 on
    Day lastAnswer = 0; // the day of the last answer
    std::uint32_t right = 0;
    std::uint32_t wrong = 0;

    bool operator==(const CardState&) const = default;
    bool isNew() const { return box == 0; }
};

enum class Grade { Wrong, Right };

// The interval of box (1..TopBox); boxes outside are brought to the nearer end.
Day intervalDays(int box);

// The state after an answer given on today. Counts stop at their largest value.
CardState answered(const CardState& card, Grade grade, Day today);

// The state with its days brought back to what today allows: a due day at
// most the box's interval after today, a last answer at most today.
CardState correctedForClock(const CardState& card, Day today);

// The due day as the decisions use it: the stored one, but never later than
// the box's interval after today (a clock that went backwards). A new entry
// gives today.
Day effectiveDue(const CardState& card, Day today);

// Answered before and due on today or earlier.
bool isDue(const CardState& card, Day today);

// In the top box and not due: what "Не показывать выученные" leaves out.
bool isLearned(const CardState& card, Day today);

} // namespace velix::core
