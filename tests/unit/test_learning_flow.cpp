// The learning core as the windows use it, from the files on disk: the
// dictionary read as keys, its progress file found and opened, a round asked
// and answered, the progress saved, and the same progress found again after
// the dictionary was edited.
#include "core/AnswerCheck.h"
#include "core/DictFormat.h"
#include "core/EntryKey.h"
#include "core/LearnCycle.h"
#include "core/LearningDeck.h"
#include "core/LearningStatistics.h"
#include "core/Messages.h"
#include "core/ProgressFile.h"
#include "core/ProgressPath.h"
#include "core/Round.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

using namespace velix::core;

namespace {

constexpr Day Today = dayFromDate({2025, 3, 16});
const LocalTime Now{{2025, 3, 16}, 9, 30, 0};

class LearningFlow : public velix::testing::TempDirTest {
  protected:
    LearningFlow() : TempDirTest("velix-learning") {}

    void SetUp() override {
        TempDirTest::SetUp();
        dictionary = canonicalDictionaryPath((dir / "main.lofw").string());
        progressPath =
            progressFilePath(progressFolder(false, (dir / "velix.ini").string(), ""), dictionary);
    }

    void writeDictionary(const std::vector<DictRow>& rows) {
        ASSERT_TRUE(velix::core::writeDict(dictionary, rows).ok());
    }

    // What the "Проверка" window does when it opens.
    LearningDeck open(Day today, std::string* notice = nullptr) {
        auto entries = readEntryKeys(dictionary);
        EXPECT_TRUE(entries.ok());
        ProgressFile file = ProgressFile::open(progressPath, dictionary, Now);
        if (notice != nullptr)
            *notice = file.takeNotice();
        return LearningDeck(std::move(*entries), file.takeProgress(), today);
    }

    void save(LearningDeck& deck, Day today) {
        deck.dropOldOrphans(today);
        ASSERT_TRUE(ProgressFile(progressPath, dictionary).save(deck.progress()).ok());
    }

    std::string dictionary;
    std::string progressPath;
};

} // namespace

TEST_F(LearningFlow, ARoundIsAnsweredSavedAndFoundAgainAfterTheDictionaryWasEdited) {
    writeDictionary({{"cat", "кот, кошка"}, {"dog", "собака"}, {"bird", "птица"}});
    EXPECT_TRUE(progressPath.starts_with((dir / "main-").string())) << progressPath;

    std::string notice;
    LearningDeck deck = open(Today, &notice);
    EXPECT_EQ(notice, velix::core::text::ProgressMissingNotice);
    const Round round = chooseRound(deck, Today, 20, Direction::WordToTranslation, 0);
    ASSERT_EQ(round.start, RoundStart::Ready);
    ASSERT_EQ(round.questions.size(), 3u);
    const std::vector<std::string> typed{"КОШКА ", "кошка", "птица"};
    std::size_t right = 0;
    for (std::size_t k = 0; k < round.questions.size(); ++k) {
        const Question& q = round.questions[k];
        const bool counts = answerMatches(typed[k], expectedOf(deck, q));
        right += counts ? 1 : 0;
        deck.answer(q.entry, counts ? Grade::Right : Grade::Wrong, Today);
    }
    EXPECT_EQ(velix::core::text::roundResult(right, round.questions.size()), "Верно 2 из 3 (67 %)");
    save(deck, Today);

    // Nothing is due today any more.
    LearningDeck again = open(Today, &notice);
    EXPECT_EQ(notice, "");
    const Round none = chooseRound(again, Today, 20, Direction::WordToTranslation, 0);
    EXPECT_EQ(none.start, RoundStart::NothingDue);
    EXPECT_EQ(none.nextDue, Today + 1);
    EXPECT_EQ(velix::core::text::testNothingDue(static_cast<std::size_t>(none.nextDue - Today)),
              "На сегодня всё повторено. Следующие слова — завтра.");

    // The dictionary is edited: reordered, "dog" changed, a word added.
    writeDictionary({{"bird", "птица"}, {"new", "новое"}, {"cat", "кот, кошка"}, {"dog", "пёс"}});
    LearningDeck edited = open(Today + 1);
    EXPECT_EQ(edited.card(0).right, 1u); // bird
    EXPECT_EQ(edited.card(2).right, 1u); // cat
    EXPECT_TRUE(edited.card(1).isNew());
    EXPECT_TRUE(edited.card(3).isNew()); // "dog#пёс" is another entry
    EXPECT_EQ(edited.orphanCount(), 1u); // "dog#собака" is kept
    const LearningStatistics stats = learningStatistics(edited, Today + 1);
    EXPECT_EQ(stats.words, 4u);
    EXPECT_EQ(stats.newWords, 2u);
    EXPECT_EQ(stats.dueToday, 2u);
    EXPECT_EQ(stats.orphans, 1u);
    EXPECT_EQ(stats.days[StatisticsDays - 2], (AnswerDay{Today, 3, 2}));
    save(edited, Today + 1);

    // Put back as it was, "dog#собака" finds its progress again.
    writeDictionary({{"cat", "кот, кошка"}, {"dog", "собака"}, {"bird", "птица"}});
    const LearningDeck back = open(Today + 2);
    EXPECT_EQ(back.card(1).wrong, 1u);
    EXPECT_EQ(back.orphanCount(), 0u);
}

TEST_F(LearningFlow, ADictionaryOfAHundredThousandEntries) {
    std::vector<DictRow> rows;
    for (int i = 0; i < 100'000; ++i)
        rows.push_back({"word" + std::to_string(i), "перевод " + std::to_string(i)});
    writeDictionary(rows);

    // Every entry answered over the last ten days, into box 1.
    LearningDeck deck = open(Today - 9);
    for (std::size_t i = 0; i < deck.size(); ++i)
        deck.answer(i, i % 10 == 0 ? Grade::Wrong : Grade::Right, Today - 9 + Day(i % 10));
    save(deck, Today);

    LearningDeck loaded = open(Today);
    EXPECT_EQ(loaded.progress().cards.size(), 100'000u);
    // Each is due the day after its answer: all but those answered today.
    const Round round = chooseRound(loaded, Today, 20, Direction::Mixed, 99);
    ASSERT_EQ(round.questions.size(), 20u);
    EXPECT_EQ(round.dueCount, 20u);
    // The most overdue first: answered nine days ago, in file order.
    EXPECT_EQ(round.questions.front().entry, 0u);
    EXPECT_EQ(round.questions.back().entry, 190u);
    const LearningStatistics stats = learningStatistics(loaded, Today);
    EXPECT_EQ(stats.words, 100'000u);
    EXPECT_EQ(stats.byBox[1], 100'000u);
    EXPECT_EQ(stats.dueToday, 90'000u);
    EXPECT_EQ(hiddenSlots(loaded, Today).size(), 100'002u);
}
