/*
 * Checks the helpers behind the word window's learning cycle. hiddenSlots flags the list slots
 * whose entries count as learned on a given day. nextShownSlot steps the cycle past those flags.
 * recallFirstLine and showingTimes decide what a recall shows first and when the rest appears and
 * hides. The flags vector is indexed by slot, and deck entry i sits in slot i + 2; a deck of 100
 * 000 entries yields 100 002 flags.
 */
#include "core/LearnCycle.h"
#include "core/WordList.h"

#include <gtest/gtest.h>

#include <climits>

using namespace velix::core;

namespace {

constexpr Day Today = dayFromDate({2025, 3, 16});

using Flags = std::vector<std::uint8_t>;

// Flags for slots 0..top from a string of the slots 2..top: "x" hidden.
Flags flags(std::string_view slots) {
    // Slots 0 and 1 never hold an entry and are never flagged, so the vector starts with two
    // zeros; flags("x_") is {0, 0, 1, 0}.
    Flags out(2, 0);
    for (const char c : slots)
        out.push_back(c == 'x' ? 1 : 0);
    return out;
}

} // namespace

TEST(LearnCycle, LearnedEntriesAreFlaggedInTheirSlots) {
    // "a" appears twice, in slots 2 and 5, and its one card flags both; "c" has an empty
    // translation and no card.
    const std::vector<EntryKey> keys{{"a", "1"}, {"b", "2"}, {"c", ""}, {"a", "1"}, {"d", "4"}};
    Progress p;
    // Only a card in box 7 whose due day is after the day asked is flagged: "b" is in box 7 but
    // due today, and "d" is not yet due but sits in box 6.
    p.cards[{"a", "1"}] = {7, Today + 10, Today - 54, 7, 0}; // learned
    p.cards[{"b", "2"}] = {7, Today, Today - 64, 7, 0};      // top box but due
    p.cards[{"d", "4"}] = {6, Today + 5, Today - 27, 6, 0};  // not the top box
    const LearningDeck deck(keys, p, Today);
    EXPECT_EQ(hiddenSlots(deck, Today), flags("x__x_"));
    // Ten days later "a" is due again and shown.
    EXPECT_EQ(hiddenSlots(deck, Today + 10), flags("_____"));
    // A default deck still yields the two leading slots.
    EXPECT_EQ(hiddenSlots(LearningDeck{}, Today), flags(""));
}

// Traced from the cases: an index outside 2..top restarts at 2, and a flagged slot moves on,
// wrapping from top to 2. When every slot is flagged, or no flags are given, the index comes back
// as it was. A top below 2 gives slot 1. Slots beyond the flags count as shown, and flags beyond
// top are ignored.
TEST(LearnCycle, NextShownSlotPassesOverFlaggedSlots) {
    struct Case {
        const char* what;
        std::int32_t index, top;
        Flags hidden;
        std::int32_t expected;
    } cases[] = {
        {"nothing flagged", 3, 6, flags("_____"), 3},
        {"the slot is flagged: the next one", 3, 6, flags("_x___"), 4},
        {"a run of flags", 2, 6, flags("xxx__"), 5},
        {"round from the last slot to 2", 5, 6, flags("_xxxx"), 2},
        {"round past the chosen slot", 6, 6, flags("__xxx"), 2},
        {"every slot flagged: the cycle's own choice", 4, 6, flags("xxxxx"), 4},
        {"past the end: from slot 2", 9, 6, flags("x____"), 3},
        {"below 1: from slot 2", -3, 6, flags("xx___"), 4},
        {"INT_MIN", INT_MIN, 6, flags("_____"), 2},
        {"no entry: the empty slot 1", 5, 1, flags(""), 1},
        {"failed load: slot 1", 5, 0, flags(""), 1},
        {"no flags given", 4, 6, Flags{}, 4},
        {"flags shorter than the list: a slot beyond them is shown", 3, 8, flags("_xx"), 5},
        {"flags longer than the list are not looked at", 3, 4, flags("_xx__"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextShownSlot(c.index, c.top, c.hidden), c.expected) << c.what;
}

TEST(LearnCycle, TheCyclePassesOverLearnedEntriesAndWordCountKeepsItsMeaning) {
    // Slots 2..6, slots 3 and 5 learned: the cycle shows 2, 4, 6, 2, 4, ...
    const Flags hidden = flags("_x_x_");
    std::int32_t currentWordIndex = 2; // WordCount: the slot shown next
    std::vector<std::int32_t> shown;
    for (int i = 0; i < 7; ++i) {
        // The next index is the shown slot plus one, so from slot 6 the index becomes 7, which is
        // past top 6 and restarts at 2.
        const std::int32_t slot = nextShownSlot(currentWordIndex, 6, hidden);
        shown.push_back(slot);
        currentWordIndex = slot + 1;
    }
    EXPECT_EQ(shown, (std::vector<std::int32_t>{2, 4, 6, 2, 4, 6, 2}));
}

TEST(LearnCycle, RecallShowsTheWordFirst) {
    // The word is padded with a space on each side and the translation is left out, so an empty
    // word gives two spaces.
    EXPECT_EQ(recallFirstLine({"cat", "кот"}), " cat ");
    EXPECT_EQ(recallFirstLine({"", "кот"}), "  ");
    const std::string longWord(2000, 'w');
    const std::string line = recallFirstLine({longWord, "x"});
    // A 2000-character word goes through buildDisplayLine, which keeps the line under 1010 bytes.
    EXPECT_EQ(line, velix::core::buildDisplayLine(longWord));
    EXPECT_LT(line.size(), 1010u);

    // From the cases: the reveal comes at recall × 1000 ms, or 0 when recall is not positive. The
    // hide comes at (delay + recall) × 1000 ms, or 0 when delay is 0. For delay 15 and recall 3
    // that is 3000 and 18000. The last case shows the hide time is summed in 64 bits.
    struct Case {
        std::int32_t delay, recall;
        std::int64_t reveal, hide;
    } cases[] = {
        {15, 0, 0, 15000},    // as before: together, hidden after the display time
        {15, 3, 3000, 18000}, // the word 3 s, then the whole line 15 s
        {0, 3, 3000, 0},      // display time 0: never hidden, as before
        {15, -2, 0, 15000},   // a hand-edited negative delay: together
        {INT32_MAX, 60, 60000, 60000 + std::int64_t{INT32_MAX} * 1000},
    };
    for (const Case& c : cases) {
        const ShowingTimes times = showingTimes(c.delay, c.recall);
        EXPECT_EQ(times.revealAfterMs, c.reveal) << c.delay << " " << c.recall;
        EXPECT_EQ(times.hideAfterMs, c.hide) << c.delay << " " << c.recall;
    }
}
