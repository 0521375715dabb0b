#include "core/Round.h"

#include <algorithm>
#include <limits>

namespace velix::core {

namespace {

struct DueEntry {
    Day due;
    std::size_t entry;
    bool operator<(const DueEntry& other) const {
        return due != other.due ? due < other.due : entry < other.entry;
    }
};

bool showsWord(Direction direction, std::uint64_t seed, std::size_t place) {
    switch (direction) {
    case Direction::WordToTranslation:
        return true;
    case Direction::TranslationToWord:
        return false;
    case Direction::Mixed:
        break;
    }
    return (splitMix64(seed + place) & 1) == 0;
}

} // namespace

std::uint64_t splitMix64(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

Round chooseRound(const LearningDeck& deck, Day today, std::size_t size, Direction direction,
                  std::uint64_t seed) {
    size = std::max<std::size_t>(size, 1);
    // The size most overdue entries, kept as a heap whose top is the least
    // overdue of them: one pass over the keys (in file order), no list of
    // every due entry.
    std::vector<DueEntry> due;
    due.reserve(size);
    std::size_t dueFound = 0;
    std::vector<std::size_t> fresh;
    fresh.reserve(std::min(size, deck.keyCount()));
    Day nextDue = std::numeric_limits<Day>::max();
    for (std::size_t key = 0; key < deck.keyCount(); ++key) {
        const CardState& card = deck.keyCard(key);
        if (card.isNew()) {
            if (fresh.size() < size)
                fresh.push_back(deck.keyEntry(key));
            continue;
        }
        const Day day = effectiveDue(card, today);
        if (day > today) {
            nextDue = std::min(nextDue, day);
            continue;
        }
        ++dueFound;
        const DueEntry entry{day, deck.keyEntry(key)};
        if (due.size() < size) {
            due.push_back(entry);
            std::push_heap(due.begin(), due.end());
        } else if (entry < due.front()) {
            std::pop_heap(due.begin(), due.end());
            due.back() = entry;
            std::push_heap(due.begin(), due.end());
        }
    }

    Round round;
    if (deck.keyCount() == 0) {
        round.start = RoundStart::EmptyDictionary;
        return round;
    }
    if (dueFound == 0 && fresh.empty()) {
        round.start = RoundStart::NothingDue;
        round.nextDue = nextDue;
        return round;
    }
    std::sort_heap(due.begin(), due.end());
    round.dueCount = due.size();
    round.questions.reserve(std::min(size, due.size() + fresh.size()));
    for (const DueEntry& entry : due)
        round.questions.push_back({entry.entry, true});
    for (std::size_t k = 0; k < fresh.size() && round.questions.size() < size; ++k)
        round.questions.push_back({fresh[k], true});
    for (std::size_t place = 0; place < round.questions.size(); ++place)
        round.questions[place].showsWord = showsWord(direction, seed, place);
    return round;
}

std::string_view promptOf(const LearningDeck& deck, const Question& question) {
    const EntryKey& entry = deck.entry(question.entry);
    return question.showsWord ? entry.word : entry.translation;
}

std::string_view expectedOf(const LearningDeck& deck, const Question& question) {
    const EntryKey& entry = deck.entry(question.entry);
    return question.showsWord ? entry.translation : entry.word;
}

} // namespace velix::core
