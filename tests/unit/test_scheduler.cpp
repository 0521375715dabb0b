/*
 * Checks the calendar-day conversions and the box scheduler. Day is a signed count of days from
 * 1970-01-01, turned into civil dates and into strict YYYY-MM-DD text clamped to the file range
 * 1970-01-01 to 9999-12-31. The scheduler keeps each card in a box from 1 to TopBox, and answered
 * moves it one box up or back to box 1, due one box interval after the answer day. effectiveDue
 * and correctedForClock stop a due day stored under a clock set ahead from keeping a card away
 * longer than its interval.
 */
#include "core/CalendarDay.h"
#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>

using namespace velix::core;

namespace {

constexpr Day day(int year, unsigned month, unsigned dayOfMonth) {
    return dayFromDate({year, month, dayOfMonth});
}

// Right and wrong counts default to 0 so cases give only the counts they test.
CardState card(int box, Day due, Day last, std::uint32_t right = 0, std::uint32_t wrong = 0) {
    return {box, due, last, right, wrong};
}

} // namespace

// Day 0 is 1970-01-01 and earlier days are negative; 2000 is a leap year and 2100 is not, as the
// February and March cases show. The loop spans 400 years, one full Gregorian leap cycle, and
// checks each day round-trips and is followed by the next day of the month or the first of the
// next month, December wrapping since 12 % 12 + 1 is 1 and the year goes up by one.
TEST(CalendarDay, KnownDaysBothWays) {
    struct Case {
        CivilDate date;
        Day number;
    } cases[] = {
        {{1970, 1, 1}, 0},      {{1970, 1, 2}, 1},     {{1969, 12, 31}, -1},
        {{2000, 2, 29}, 11016}, {{2000, 3, 1}, 11017}, {{2024, 12, 31}, 20088},
        {{2025, 1, 1}, 20089},  {{2100, 3, 1}, 47541}, {{9999, 12, 31}, 2932896},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayFromDate(c.date), c.number) << c.date.year << "-" << c.date.month;
        EXPECT_EQ(dateFromDay(c.number), c.date) << c.number;
    }
    // Every day of four centuries comes back as itself, one after the other.
    for (Day d = day(1970, 1, 1); d <= day(2370, 1, 1); ++d) {
        const CivilDate date = dateFromDay(d);
        const CivilDate next = dateFromDay(d + 1);
        ASSERT_EQ(dayFromDate(date), d);
        const bool sameMonth = next.month == date.month && next.day == date.day + 1;
        const bool nextMonth = next.day == 1 && next.month == date.month % 12 + 1 &&
                               next.year == date.year + (date.month == 12 ? 1 : 0);
        ASSERT_TRUE(sameMonth || nextMonth) << d;
    }
}

// Days outside the file range are clamped when written: -5 comes out as the first file day and
// INT32_MAX as the last. Parsing takes only a four-digit year with two-digit month and day joined
// by hyphens, a real date within the range, with nothing before or after it; every seventh day of
// 3000 from FirstFileDay round-trips.
TEST(CalendarDay, TextIsStrictIsoDate) {
    EXPECT_EQ(dayText(day(2025, 3, 16)), "2025-03-16");
    EXPECT_EQ(dayText(0), "1970-01-01");
    EXPECT_EQ(dayText(-5), "1970-01-01"); // brought into the file's range
    EXPECT_EQ(dayText(INT32_MAX), "9999-12-31");
    EXPECT_EQ(parseDayText("2025-03-16"), day(2025, 3, 16));
    EXPECT_EQ(parseDayText("2024-02-29"), day(2024, 2, 29));
    EXPECT_EQ(parseDayText("9999-12-31"), LastFileDay);
    for (const char* bad : {"2025-02-29", "2025-02-30", "2025-13-01", "2025-00-10", "2025-01-00",
                            "2025-3-16", "2025-03-16 ", " 2025-03-16", "2025/03/16", "1969-12-31",
                            "+025-03-16", "2025-03-1x", "", "20250316"})
        EXPECT_EQ(parseDayText(bad), std::nullopt) << bad;
    for (Day d = FirstFileDay; d < FirstFileDay + 3000; d += 7)
        EXPECT_EQ(parseDayText(dayText(d)), d);
}

// Box b waits 2^(b-1) days, 1, 2, 4, 8, 16, 32 and 64 for boxes 1 to 7; a box below 1 gets box 1's
// interval and one above TopBox the top interval.
TEST(Scheduler, IntervalsDoubleFromOneToSixtyFourDays) {
    EXPECT_EQ(TopBox, 7);
    for (int box = 1; box <= TopBox; ++box)
        EXPECT_EQ(intervalDays(box), 1 << (box - 1)) << box;
    EXPECT_EQ(intervalDays(0), 1);
    EXPECT_EQ(intervalDays(99), 64);
}

// A right answer moves one box up, capped at TopBox, and a wrong one back to box 1; either way the
// due day becomes today plus the new box's interval and the last answer today, whatever the stored
// days were. E.g. box 3 right gives box 4, due today + 8. Counts stop at UINT32_MAX, a new card
// lands in box 1 either way, and box 42 answered right ends in box 7.
TEST(Scheduler, AnswersTable) {
    const Day today = day(2025, 3, 16);
    struct Case {
        const char* what;
        CardState before;
        Grade grade;
        CardState after;
    } cases[] = {
        {"new, right: box 1, tomorrow", {}, Grade::Right, card(1, today + 1, today, 1, 0)},
        {"new, wrong: box 1, tomorrow", {}, Grade::Wrong, card(1, today + 1, today, 0, 1)},
        {"promotion 1 -> 2", card(1, today, today - 1, 1, 0), Grade::Right,
         card(2, today + 2, today, 2, 0)},
        {"promotion 3 -> 4", card(3, today, today - 4, 3, 0), Grade::Right,
         card(4, today + 8, today, 4, 0)},
        {"promotion 6 -> 7", card(6, today, today - 32, 6, 2), Grade::Right,
         card(7, today + 64, today, 7, 2)},
        {"the top box stays the top box", card(7, today, today - 64, 9, 0), Grade::Right,
         card(7, today + 64, today, 10, 0)},
        {"demotion from the top box", card(7, today, today - 64, 9, 0), Grade::Wrong,
         card(1, today + 1, today, 9, 1)},
        {"demotion from box 1", card(1, today, today - 1, 0, 3), Grade::Wrong,
         card(1, today + 1, today, 0, 4)},
        {"answered early, before its day: still one box up, from today",
         card(4, today + 5, today - 3, 4, 0), Grade::Right, card(5, today + 16, today, 5, 0)},
        {"a month off: overdue by 30 days, scheduled from today",
         card(3, today - 30, today - 34, 3, 0), Grade::Right, card(4, today + 8, today, 4, 0)},
        {"the clock went back: last answer after today", card(2, today + 20, today + 18, 2, 0),
         Grade::Right, card(3, today + 4, today, 3, 0)},
        {"counts stop at their largest value", card(2, today, today - 2, UINT32_MAX, UINT32_MAX),
         Grade::Wrong, card(1, today + 1, today, UINT32_MAX, UINT32_MAX)},
        {"a box out of range from elsewhere", card(42, today, today - 1), Grade::Right,
         card(7, today + 64, today, 1, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answered(c.before, c.grade, today), c.after) << c.what;
}

// isDue needs a card that is not new and a due day on or before today; isLearned needs the top box
// and a due day still ahead, so a top-box card stops being learned on the day it comes due.
TEST(Scheduler, DueAndLearnedAtTheDayBoundaries) {
    const Day today = day(2025, 3, 16);
    struct Case {
        const char* what;
        CardState card;
        bool due;
        bool learned;
    } cases[] = {
        {"new is not due (it is new)", {}, false, false},
        {"due today", card(3, today, today - 4), true, false},
        {"due yesterday", card(3, today - 1, today - 5), true, false},
        {"due tomorrow", card(3, today + 1, today - 3), false, false},
        {"top box, due tomorrow: learned", card(7, today + 1, today - 63), false, true},
        {"top box, due today: not learned, due", card(7, today, today - 64), true, false},
        {"top box, overdue a month", card(7, today - 30, today - 94), true, false},
        {"box 6 is not the top", card(6, today + 10, today - 22), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDue(c.card, today), c.due) << c.what;
        EXPECT_EQ(isLearned(c.card, today), c.learned) << c.what;
    }
    // The same entry on the day before and the day of its due day.
    const CardState waiting = card(2, today, today - 2);
    EXPECT_FALSE(isDue(waiting, today - 1));
    EXPECT_TRUE(isDue(waiting, today));
}

// effectiveDue is today for a new card and otherwise the earlier of the stored due day and today
// plus the box's interval: box 4 due today + 373 gives today + 8, while due today + 5 or an
// overdue day stays as stored.
TEST(Scheduler, ADueDayBeyondTheBoxsIntervalFromTodayIsBroughtBack) {
    // The clock stood a year ahead when the entry was answered, then came
    // back: the stored due day is not believed.
    const Day today = day(2025, 3, 16);
    struct Case {
        const char* what;
        CardState card;
        Day effective;
    } cases[] = {
        {"box 1 due a year ahead: tomorrow", card(1, today + 366, today + 365), today + 1},
        {"box 4 due a year ahead: in 8 days", card(4, today + 373, today + 365), today + 8},
        {"top box due a year ahead: in 64 days", card(7, today + 429, today + 365), today + 64},
        {"within its interval: as stored", card(4, today + 5, today - 3), today + 5},
        {"exactly its interval: as stored", card(4, today + 8, today), today + 8},
        {"overdue: as stored", card(4, today - 40, today - 48), today - 40},
        {"new: today", {}, today},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectiveDue(c.card, today), c.effective) << c.what;
}

// correctedForClock writes that bound into the card, sets the last answer to today and keeps the
// counts, so the card then follows the normal top-box cycle; a card within its interval and a new
// card come back unchanged.
TEST(Scheduler, AClockThatWentBackIsCorrectedOnceAndTheEntryComesUpOnTime) {
    const Day today = day(2025, 3, 16);
    // Answered into the top box while the clock stood a year ahead.
    const CardState ahead = card(7, today + 429, today + 365, 7, 0);
    const CardState corrected = correctedForClock(ahead, today);
    EXPECT_EQ(corrected, card(7, today + 64, today, 7, 0));
    // Learned for 64 days from the correction, then due, as any top-box entry.
    EXPECT_TRUE(isLearned(corrected, today + 63));
    EXPECT_TRUE(isDue(corrected, today + 64));
    // Without the correction the stored day would keep it away for a year.
    EXPECT_FALSE(isDue(ahead, today + 64));
    // A right state is left as it is, and a new one stays new.
    const CardState fine = card(3, today + 2, today - 2, 3, 1);
    EXPECT_EQ(correctedForClock(fine, today), fine);
    EXPECT_EQ(correctedForClock(CardState{}, today), CardState{});
}

// Answering right on each due day walks the boxes: the answer days are running sums of the
// intervals, 0, 1, 3 up to 63, and the seventh answer, on day 63, reaches the top box due 64 days
// later, day 127.
TEST(Scheduler, ALadderOfRightAnswersOnTheirDaysReachesTheTopAfter63Days) {
    Day today = day(2025, 1, 1);
    const Day start = today;
    CardState state;
    std::vector<Day> asked;
    while (state.box < TopBox) {
        asked.push_back(today - start);
        state = answered(state, Grade::Right, today);
        today = state.due;
    }
    EXPECT_EQ(asked, (std::vector<Day>{0, 1, 3, 7, 15, 31, 63}));
    EXPECT_EQ(state.due - start, 63 + 64);
}
