/*
 * Builds the deck's key tables in one pass over the entries, then lays the progress records over
 * them. Each askable entry gets a key number in keyOf_; the first entry with a key adds a new card
 * and records its index in firstEntry_, and later duplicates reuse that number. Each progress
 * record is corrected for the clock, then either becomes its key's card or joins orphans_. answer
 * changes the shared card and writes it back into progress_, which is what gets saved.
 */
#include "core/LearningDeck.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace velix::core {

namespace {

// A key seen through the entries' own strings, for the one pass that finds
// duplicates and matches records. It carries its hash, so that a probe of
// the table compares numbers and visits the strings (scattered over the
// heap) only when they are likely equal.
struct KeyView {
    std::string_view word;
    std::string_view translation;
    std::size_t hash;

    // The hash is computed once here, over both cells, and reused by every probe.
    explicit KeyView(const EntryKey& key)
        : word(key.word), translation(key.translation),
          hash(EntryKeyHash{}(key.word, key.translation)) {}
    bool operator==(const KeyView& other) const {
        return hash == other.hash && word == other.word && translation == other.translation;
    }
};
struct KeyViewHash {
    // Returns the stored hash, so the table never hashes the strings again.
    std::size_t operator()(const KeyView& key) const noexcept { return key.hash; }
};

// The one shared state of new and unaskable entries; card returns a reference to it.
const CardState NewCard{};

} // namespace

LearningDeck::LearningDeck(std::vector<EntryKey> entries, Progress progress, Day today)
    : entries_(std::move(entries)), progress_(std::move(progress)) {
    keyOf_.assign(entries_.size(), NoKey);
    std::unordered_map<KeyView, std::uint32_t, KeyViewHash> keys;
    keys.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const EntryKey& entry = entries_[i];
        if (!isAskable(entry))
            continue;
        // The offered value is the next card number; for a key already present the existing number
        // comes back instead. For entries A, B, A: keyOf_ is 0, 1, 0, firstEntry_ is 0, 1, and
        // cards_ has two states.
        const auto [at, added] =
            keys.try_emplace(KeyView(entry), static_cast<std::uint32_t>(cards_.size()));
        keyOf_[i] = at->second;
        if (added) {
            firstEntry_.push_back(static_cast<std::uint32_t>(i));
            cards_.push_back(NewCard);
        }
    }
    for (auto& [key, card] : progress_.cards) {
        // card refers into progress_.cards, so the corrected state replaces the record itself.
        card = correctedForClock(card, today);
        const auto found = keys.find(KeyView(key));
        if (found == keys.end())
            orphans_.push_back(key);
        else
            cards_[found->second] = card;
    }
}

bool LearningDeck::firstOfKey(std::size_t i) const {
    // askable is checked first, so that keyOf_ holding NoKey is never used as an index.
    return askable(i) && firstEntry_[keyOf_[i]] == i;
}

const CardState& LearningDeck::card(std::size_t i) const {
    return askable(i) ? cards_[keyOf_[i]] : NewCard;
}

void LearningDeck::answer(std::size_t i, Grade grade, Day today) {
    // The size check must come before askable, which indexes keyOf_; answers to other entries are
    // ignored.
    if (i >= entries_.size() || !askable(i))
        return;
    CardState& state = cards_[keyOf_[i]];
    state = answered(state, grade, today);
    // The record is kept under the first entry's key, so duplicate entries share one record.
    progress_.cards.insert_or_assign(entries_[firstEntry_[keyOf_[i]]], state);
    logAnswer(progress_.days, today, grade);
}

std::size_t LearningDeck::dropOldOrphans(Day today) {
    const std::size_t before = orphans_.size();
    // An orphan whose record is already gone is only removed from the list. With today 1000 and
    // OrphanKeepDays 365, a record last answered on day 636 stays and one from day 635 goes.
    std::erase_if(orphans_, [&](const EntryKey& key) {
        const auto found = progress_.cards.find(key);
        if (found == progress_.cards.end())
            return true;
        if (found->second.lastAnswer > today - OrphanKeepDays)
            return false;
        progress_.cards.erase(found);
        return true;
    });
    // Counts the orphans removed from the list, those without a record included.
    return before - orphans_.size();
}

} // namespace velix::core
