// Any bytes as a progress file: the reader either refuses them with a reason
// or gives progress that the writer writes back as a text the reader gives
// the same progress from, and that is written the same way again. A deck built
// on what was read takes answers and is saved and read once more. The start
// of the same bytes, cut in two, goes through the answer check as a typed
// answer and an expected text.
#include "core/AnswerCheck.h"
#include "core/LearnCycle.h"
#include "core/LearningDeck.h"
#include "core/LearningStatistics.h"
#include "core/ProgressFormat.h"
#include "core/Round.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace velix::core;

namespace {

constexpr std::string_view Dictionary = "/fuzz/main.lofw";
constexpr Day Today = dayFromDate({2025, 3, 16});

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkRoundTrip(const Progress& progress) {
    const std::string text = formatProgress(progress);
    const auto again = parseProgress(text, progress.dictionary);
    check(again.ok());
    check(*again == progress);
    check(formatProgress(*again) == text);
}

void exerciseDeck(const Progress& progress) {
    // Entries: every card's key, one of them twice, and one new entry.
    std::vector<EntryKey> entries;
    for (const auto& [key, card] : progress.cards)
        if (entries.size() < 64)
            entries.push_back(key);
    if (!entries.empty())
        entries.push_back(entries.front());
    entries.push_back({"new", "новое"});
    LearningDeck deck(std::move(entries), progress, Today);

    const Round round = chooseRound(deck, Today, 10, Direction::Mixed, progress.cards.size());
    for (const Question& q : round.questions) {
        check(deck.askable(q.entry));
        deck.answer(q.entry, q.entry % 2 == 0 ? Grade::Right : Grade::Wrong, Today);
    }
    const std::vector<std::uint8_t> hidden = hiddenSlots(deck, Today);
    const auto top = static_cast<std::int32_t>(deck.size() + 1);
    const std::int32_t slot = nextShownSlot(2, top, hidden);
    check(slot >= 2 && slot <= top);
    const LearningStatistics stats = learningStatistics(deck, Today);
    check(stats.newWords + stats.learning + stats.learned == stats.words);
    check(stats.right <= stats.answers);
    deck.dropOldOrphans(Today);
    checkRoundTrip(deck.progress());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    auto parsed = parseProgress(bytes, Dictionary);
    // A whole file of another dictionary: read it as that dictionary's.
    if (!parsed && parsed.error().kind == ProgressDefect::OtherDictionary) {
        const std::string other = parsed.error().detail;
        parsed = parseProgress(bytes, other);
        check(parsed.ok() || parsed.error().kind == ProgressDefect::Damaged);
    }
    if (parsed) {
        check(parsed->cards.size() <= ProgressMaxCards && parsed->days.size() <= ProgressMaxDays);
        checkRoundTrip(*parsed);
        exerciseDeck(*parsed);
    } else if (parsed.error().kind == ProgressDefect::Damaged) {
        check(parsed.error().detail.starts_with("строка "));
    }

    // Escaping is lossless for any bytes.
    check(unescapeProgressText(escapeProgressText(bytes)) == std::string(bytes));

    // The answer check on the two halves of the input's start: an answer
    // and an entry's cell are short, and the difference's cost grows with
    // the square of their lengths up to its bound, which would leave little
    // time for the reader.
    const std::string_view start = bytes.substr(0, 512);
    const std::string_view typed = start.substr(0, start.size() / 2);
    const std::string_view expected = start.substr(start.size() / 2);
    answerMatches(typed, expected);
    answerDifference(typed, expected);
    if (!comparableAnswer(expected).empty())
        check(answerMatches(expected, expected));
    return 0;
}
