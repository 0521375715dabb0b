/*
 * Checks the learning deck, which joins dictionary entries with stored progress by word and
 * translation key, and chooseRound, which picks the questions of one round from that deck. Entries
 * that share a key share one CardState. Entries with an empty or blank side are never asked.
 * Progress for keys no longer in the dictionary is kept as orphans until it ages out. Helpers
 * build entries w<i>/t<i> and matching progress so cases can be written by index, and the round
 * tests answer through LearningDeck::answer before calling chooseRound again on the changed deck.
 */
#include "core/LearningDeck.h"
#include "core/Round.h"

#include <gtest/gtest.h>

using namespace velix::core;

namespace {

// Every due day below is an offset from this fixed day, so no result depends on the real clock.
constexpr Day Today = dayFromDate({2025, 3, 16});

// Entries "w0#t0", "w1#t1", ... and progress for some of them.
std::vector<EntryKey> entries(int count) {
    std::vector<EntryKey> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back({"w" + std::to_string(i), "t" + std::to_string(i)});
    return keys;
}

// The last answer is set one box interval before the due day, so a due day no more than one
// interval ahead of Today survives the clock correction at load as stored; e.g. dueOn(Today + 3,
// 3) gives last Today - 1, four days before due.
CardState dueOn(Day due, int box = 2) {
    return {box, due, due - intervalDays(box), 1, 0};
}

// Index i gives the key w<i>/t<i>, the same key entries() builds for index i, so a card here meets
// entry i of the deck.
Progress progressOf(std::initializer_list<std::pair<int, CardState>> cards) {
    Progress p;
    for (const auto& [i, card] : cards)
        p.cards[{"w" + std::to_string(i), "t" + std::to_string(i)}] = card;
    return p;
}

// Reduces a round to its entry indices in asking order, which is what most cases compare.
std::vector<std::size_t> entriesOf(const Round& round) {
    std::vector<std::size_t> out;
    for (const Question& q : round.questions)
        out.push_back(q.entry);
    return out;
}

using Entries = std::vector<std::size_t>;

} // namespace

// dog has an empty translation, so it cannot be asked and is not a key; the two cat entries count
// once, and only the first is firstOfKey. The gone card matches no entry and is the one orphan,
// while both cat entries read the single stored cat card.
TEST(LearningDeck, MatchesProgressByKeyAndSharesItAmongDuplicates) {
    std::vector<EntryKey> keys{{"cat", "кот"}, {"dog", ""}, {"cat", "кот"}, {"bird", "птица"}};
    Progress p;
    p.cards[{"cat", "кот"}] = dueOn(Today + 3, 3);
    p.cards[{"gone", "ушёл"}] = dueOn(Today);
    const LearningDeck deck(keys, p, Today);
    EXPECT_EQ(deck.size(), 4u);
    EXPECT_EQ(deck.keyCount(), 2u); // cat and bird; dog has no translation
    EXPECT_EQ(deck.orphanCount(), 1u);
    EXPECT_TRUE(deck.firstOfKey(0));
    EXPECT_FALSE(deck.askable(1));
    EXPECT_FALSE(deck.firstOfKey(2));
    EXPECT_EQ(deck.card(0), dueOn(Today + 3, 3));
    EXPECT_EQ(deck.card(2), dueOn(Today + 3, 3));
    EXPECT_TRUE(deck.card(1).isNew());
    EXPECT_TRUE(deck.card(3).isNew());
}

// Answering either copy of a key updates the shared card, so card(0) changes though entry 1 was
// answered; progress holds one card per key, two here, and a single day record for Today covering
// both answers.
TEST(LearningDeck, AnAnswerChangesTheEntryItsDuplicatesTheProgressAndTheDay) {
    std::vector<EntryKey> keys{{"cat", "кот"}, {"cat", "кот"}, {"dog", "пёс"}};
    LearningDeck deck(keys, Progress{}, Today);
    deck.answer(1, Grade::Right, Today); // the duplicate: the shared state
    EXPECT_EQ(deck.card(0), (CardState{1, Today + 1, Today, 1, 0}));
    EXPECT_EQ(deck.card(1), deck.card(0));
    deck.answer(2, Grade::Wrong, Today);
    const Progress& p = deck.progress();
    EXPECT_EQ(p.cards.size(), 2u);
    EXPECT_EQ(p.cards.at({"cat", "кот"}), deck.card(0));
    EXPECT_EQ(p.cards.at({"dog", "пёс"}), (CardState{1, Today + 1, Today, 0, 1}));
    EXPECT_EQ(p.days, (std::vector<AnswerDay>{{Today, 2, 1}}));
}

// The stored due day Today + 400 lies more than box 7's 64-day interval ahead, so loading moves it
// to Today + 64 and sets the last answer to Today; the progress the deck hands back holds the
// corrected card.
TEST(LearningDeck, ProgressFromAClockThatWentBackIsCorrectedWhenLoaded) {
    Progress p;
    p.cards[{"cat", "кот"}] = {7, Today + 400, Today + 336, 7, 0};
    const LearningDeck deck({{"cat", "кот"}}, p, Today);
    EXPECT_EQ(deck.card(0), (CardState{7, Today + 64, Today, 7, 0}));
    EXPECT_EQ(deck.progress().cards.at({"cat", "кот"}), deck.card(0));
}

// Only orphans age out: cat was last answered 504 days back but is in the dictionary, so it stays.
// At Today old (last Today - 404) goes and recent (last Today - 304) stays; the last two calls
// show the cut falls on the day the gap since the last answer reaches OrphanKeepDays.
TEST(LearningDeck, RecordsOfEntriesNoLongerThereAreKeptForAYear) {
    Progress p;
    p.cards[{"old", "старый"}] = {3, Today - 400, Today - 404, 3, 0};
    p.cards[{"recent", "недавний"}] = {3, Today - 300, Today - 304, 3, 0};
    p.cards[{"cat", "кот"}] = {3, Today - 500, Today - 504, 3, 0}; // in the dictionary
    LearningDeck deck({{"cat", "кот"}}, p, Today);
    EXPECT_EQ(deck.orphanCount(), 2u);
    EXPECT_EQ(deck.dropOldOrphans(Today), 1u);
    EXPECT_EQ(deck.orphanCount(), 1u);
    EXPECT_EQ(deck.progress().cards.count({"old", "старый"}), 0u);
    EXPECT_EQ(deck.progress().cards.count({"recent", "недавний"}), 1u);
    EXPECT_EQ(deck.progress().cards.count({"cat", "кот"}), 1u);
    // Exactly OrphanKeepDays after its last answer it goes.
    EXPECT_EQ(deck.dropOldOrphans(Today - 304 + OrphanKeepDays - 1), 0u);
    EXPECT_EQ(deck.dropOldOrphans(Today - 304 + OrphanKeepDays), 1u);
}

// Due entries come oldest due day first, ties (2 and 5, both Today - 5) in file order, then 6,
// then 1; new entries 0 and 4 fill what is left of the size, and 3 never appears. dueCount counts
// due entries taken into the round: 3 for size 3, and 4 for size 5, which takes all four plus
// entry 0.
TEST(Round, DueFirstMostOverdueFirstThenNewInFileOrder) {
    // 0 new, 1 due today, 2 due 5 days ago, 3 waits, 4 new, 5 due 5 days ago,
    // 6 due yesterday.
    const LearningDeck deck(entries(7),
                            progressOf({{1, dueOn(Today)},
                                        {2, dueOn(Today - 5)},
                                        {3, dueOn(Today + 2)},
                                        {5, dueOn(Today - 5)},
                                        {6, dueOn(Today - 1)}}),
                            Today);
    struct Case {
        std::size_t size;
        Entries expected;
        std::size_t due;
    } cases[] = {
        {20, {2, 5, 6, 1, 0, 4}, 4},
        {3, {2, 5, 6}, 3},
        {5, {2, 5, 6, 1, 0}, 4},
        {1, {2}, 1},
        {0, {2}, 1}, // a size below 1 asks one
    };
    for (const Case& c : cases) {
        const Round round = chooseRound(deck, Today, c.size, Direction::WordToTranslation, 0);
        EXPECT_EQ(round.start, RoundStart::Ready);
        EXPECT_EQ(entriesOf(round), c.expected) << c.size;
        EXPECT_EQ(round.dueCount, c.due) << c.size;
    }
}

// Entry 1 has an empty word and entry 3 a translation of one space, so neither can be asked; entry
// 2 repeats entry 0's key and is skipped, leaving 0 and 4.
TEST(Round, EachKeyOnceAndOnlyAskableEntries) {
    std::vector<EntryKey> keys{{"a", "1"}, {"", "x"}, {"a", "1"}, {"b", " "}, {"c", "3"}};
    const LearningDeck deck(keys, Progress{}, Today);
    const Round round = chooseRound(deck, Today, 20, Direction::WordToTranslation, 0);
    EXPECT_EQ(entriesOf(round), (Entries{0, 4}));
}

// EmptyDictionary covers both no entries and entries none of which can be asked. NothingDue means
// askable entries with nothing due and none new, and nextDue is the earliest due day, entry 1's
// Today + 2.
TEST(Round, EmptyDictionaryAndNothingDueAreToldApart) {
    const LearningDeck none(std::vector<EntryKey>{}, Progress{}, Today);
    EXPECT_EQ(chooseRound(none, Today, 20, Direction::Mixed, 1).start, RoundStart::EmptyDictionary);
    const LearningDeck unaskable({{"word", ""}, {"", ""}}, Progress{}, Today);
    EXPECT_EQ(chooseRound(unaskable, Today, 20, Direction::Mixed, 1).start,
              RoundStart::EmptyDictionary);

    const LearningDeck waiting(
        entries(3),
        progressOf({{0, dueOn(Today + 4, 3)}, {1, dueOn(Today + 2)}, {2, dueOn(Today + 9, 7)}}),
        Today);
    const Round round = chooseRound(waiting, Today, 20, Direction::WordToTranslation, 0);
    EXPECT_EQ(round.start, RoundStart::NothingDue);
    EXPECT_TRUE(round.questions.empty());
    EXPECT_EQ(round.nextDue, Today + 2);
    // The next day the one due then is asked.
    EXPECT_EQ(entriesOf(chooseRound(waiting, Today + 2, 20, Direction::WordToTranslation, 0)),
              (Entries{1}));
}

// Even entries are due Today - 30 and odd ones Today - 29, so the 50 even ones fill the first two
// rounds of 20. A right answer moves an entry to a later due day, so the next chooseRound passes
// it over; 100 due entries at 20 a round give five rounds before the deck stops being Ready.
TEST(Round, AfterAMonthAwayTheBacklogComesARoundAtATime) {
    // 100 entries, all answered on one day and due 29 to 30 days ago.
    Progress p;
    for (int i = 0; i < 100; ++i)
        p.cards[{"w" + std::to_string(i), "t" + std::to_string(i)}] =
            dueOn(Today - 30 + (i % 2), 1 + i % 3);
    LearningDeck deck(entries(100), p, Today);
    std::size_t rounds = 0;
    for (Round round = chooseRound(deck, Today, 20, Direction::WordToTranslation, 0);
         round.start == RoundStart::Ready;
         round = chooseRound(deck, Today, 20, Direction::WordToTranslation, 0)) {
        ASSERT_EQ(round.questions.size(), 20u);
        // The most overdue (the even entries) come first.
        if (rounds < 2) {
            for (const Question& q : round.questions)
                EXPECT_EQ(q.entry % 2, 0u);
        }
        for (const Question& q : round.questions)
            deck.answer(q.entry, Grade::Right, Today);
        ++rounds;
    }
    EXPECT_EQ(rounds, 5u);
}

// The fixed directions ignore the seed. Mixed takes question k's direction from the low bit of
// splitMix64(seed + k), so equal seeds give equal rounds, and for seed 42 the word-first share of
// 20 stays between 4 and 16. promptOf and expectedOf swap word and translation by showsWord.
TEST(Round, DirectionAndMixedFromTheSeed) {
    const LearningDeck deck(entries(40), Progress{}, Today);
    for (const Question& q :
         chooseRound(deck, Today, 20, Direction::WordToTranslation, 7).questions)
        EXPECT_TRUE(q.showsWord);
    for (const Question& q :
         chooseRound(deck, Today, 20, Direction::TranslationToWord, 7).questions)
        EXPECT_FALSE(q.showsWord);

    const Round a = chooseRound(deck, Today, 20, Direction::Mixed, 42);
    const Round b = chooseRound(deck, Today, 20, Direction::Mixed, 42);
    const Round c = chooseRound(deck, Today, 20, Direction::Mixed, 43);
    EXPECT_EQ(a.questions, b.questions); // the same seed, the same round
    EXPECT_NE(a.questions, c.questions);
    const auto words = std::count_if(a.questions.begin(), a.questions.end(),
                                     [](const Question& q) { return q.showsWord; });
    EXPECT_GT(words, 3);
    EXPECT_LT(words, 17);
    for (std::size_t k = 0; k < a.questions.size(); ++k)
        EXPECT_EQ(a.questions[k].showsWord, (splitMix64(42 + k) & 1) == 0);

    const Question shown{3, true};
    const Question reversed{3, false};
    EXPECT_EQ(promptOf(deck, shown), "w3");
    EXPECT_EQ(expectedOf(deck, shown), "t3");
    EXPECT_EQ(promptOf(deck, reversed), "t3");
    EXPECT_EQ(expectedOf(deck, reversed), "w3");
}

// Pins splitMix64 to fixed outputs; any change to it changes which direction each Mixed question
// gets for a given seed.
TEST(Round, SplitMix64KnownValues) {
    // The reference generator seeded with 0 gives these first outputs; each
    // output is splitMix64 of the state before the step.
    EXPECT_EQ(splitMix64(0), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(splitMix64(0x9E3779B97F4A7C15ULL), 0x6E789E6AA1B965F4ULL);
}
