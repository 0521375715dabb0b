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
    std::vector<DueEntry> due;
    std::vector<std::size_t> fresh;
    Day nextDue = std::numeric_limits<Day>::max();
    bool anyAskable = false;
    for (std::size_t i = 0; i < deck.size(); ++i) {
        if (!deck.firstOfKey(i))
            continue;
        anyAskable = true;
        const CardState& card = deck.card(i);
        if (card.isNew()) {
            if (fresh.size() < size)
                fresh.push_back(i);
        } else if (const Day day = effectiveDue(card, today); day <= today) {
            due.push_back({day, i});
        } else {
            nextDue = std::min(nextDue, day);
        }
    }

    Round round;
    if (!anyAskable) {
        round.start = RoundStart::EmptyDictionary;
        return round;
    }
    if (due.empty() && fresh.empty()) {
        round.start = RoundStart::NothingDue;
        round.nextDue = nextDue;
        return round;
    }
    const std::size_t dueTaken = std::min(size, due.size());
    std::partial_sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(dueTaken), due.end());
    round.dueCount = dueTaken;
    round.questions.reserve(std::min(size, dueTaken + fresh.size()));
    for (std::size_t k = 0; k < dueTaken; ++k)
        round.questions.push_back({due[k].entry, true});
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
