/*
 * Checks learningStatistics, which counts a deck's entries by box, due and learned state, and
 * builds a thirty-day answer window from the progress log. Entries are counted once per distinct
 * key that has a translation, so a repeated key counts once and an empty translation not at all.
 * Cards whose key is in no entry are counted as orphans.
 */
#include "core/LearningStatistics.h"

#include <gtest/gtest.h>

using namespace velix::core;

namespace {

constexpr Day Today = dayFromDate({2025, 3, 16});

} // namespace

TEST(LearningStatistics, WordsByBoxDueTodayAndOrphans) {
    const std::vector<EntryKey> keys{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"},
                                     {"e", "5"}, {"a", "1"}, {"f", ""},  {"g", "7"}};
    Progress p;
    // A card is learning in boxes 1 to 6 and learned in box 7, while an entry with no card is new
    // and counts in byBox[0]. Here "a" and "g" are new, "b" and "c" are learning, and "d" and "e"
    // are learned.
    p.cards[{"b", "2"}] = {1, Today, Today - 1, 0, 1};         // learning, due
    p.cards[{"c", "3"}] = {3, Today + 2, Today - 2, 2, 0};     // learning
    p.cards[{"d", "4"}] = {7, Today + 40, Today - 24, 7, 0};   // learned
    p.cards[{"e", "5"}] = {7, Today - 3, Today - 67, 8, 1};    // learned, due
    p.cards[{"gone", "x"}] = {2, Today - 9, Today - 11, 1, 0}; // orphan
    const LearningStatistics stats = learningStatistics(LearningDeck(keys, p, Today), Today);
    EXPECT_EQ(stats.words, 6u); // a (twice), b, c, d, e, g; f has no translation
    EXPECT_EQ(stats.newWords, 2u);
    EXPECT_EQ(stats.learning, 2u);
    EXPECT_EQ(stats.learned, 2u);
    EXPECT_EQ(stats.byBox, (std::array<std::size_t, TopBox + 1>{2, 1, 0, 1, 0, 0, 0, 2}));
    // "b" is due today and "e" three days ago; "d" is due later, and new entries do not count as
    // due.
    EXPECT_EQ(stats.dueToday, 2u);
    EXPECT_EQ(stats.orphans, 1u);
    // No answer days were logged, so anyAnswers is false.
    EXPECT_FALSE(stats.anyAnswers());
}

// The window runs from today − 29 to today with one entry per day, and days with no log entry get
// zeros. Log days before the window or after today count neither in the window nor in the totals:
// answers are 10 + 20 + 4 = 34 and right answers 5 + 15 + 4 = 24.
TEST(LearningStatistics, TheLastThirtyDaysWithTheShareRight) {
    Progress p;
    p.days = {
        {Today - 45, 9, 9}, // before the window
        {Today - 29, 10, 5}, {Today - 3, 20, 15},
        {Today, 4, 4},       {Today + 2, 7, 7}, // after today (a clock that went back)
    };
    const LearningStatistics stats =
        learningStatistics(LearningDeck(std::vector<EntryKey>{}, p, Today), Today);
    ASSERT_EQ(stats.days.size(), 30u);
    EXPECT_EQ(stats.days.front(), (AnswerDay{Today - 29, 10, 5}));
    EXPECT_EQ(stats.days[26], (AnswerDay{Today - 3, 20, 15}));
    EXPECT_EQ(stats.days.back(), (AnswerDay{Today, 4, 4}));
    EXPECT_EQ(stats.days[1], (AnswerDay{Today - 28, 0, 0}));
    for (std::size_t k = 0; k < stats.days.size(); ++k)
        EXPECT_EQ(stats.days[k].day, Today - 29 + static_cast<Day>(k));
    EXPECT_EQ(stats.answers, 34u);
    EXPECT_EQ(stats.right, 24u);
    EXPECT_TRUE(stats.anyAnswers());
    // The percentage rounds to the nearest whole number, so 24/34 = 70.6 gives 71 and 2/3 gives
    // 67; no answers gives 0.
    EXPECT_EQ(rightPercent(stats.right, stats.answers), 71); // 70.6
    EXPECT_EQ(rightPercent(1, 2), 50);
    EXPECT_EQ(rightPercent(1, 3), 33);
    EXPECT_EQ(rightPercent(2, 3), 67);
    EXPECT_EQ(rightPercent(0, 0), 0);
}

// Answering a new entry moves it into learning, due the next day, and adds to today's log entry
// straight away.
TEST(LearningStatistics, AnswersOfARoundShowUpAtOnce) {
    LearningDeck deck({{"a", "1"}, {"b", "2"}, {"c", "3"}}, Progress{}, Today);
    deck.answer(0, Grade::Right, Today);
    deck.answer(1, Grade::Wrong, Today);
    const LearningStatistics stats = learningStatistics(deck, Today);
    EXPECT_EQ(stats.newWords, 1u);
    EXPECT_EQ(stats.learning, 2u);
    EXPECT_EQ(stats.dueToday, 0u); // both are due tomorrow
    EXPECT_EQ(stats.days.back(), (AnswerDay{Today, 2, 1}));
    EXPECT_EQ(learningStatistics(deck, Today + 1).dueToday, 2u);
}
