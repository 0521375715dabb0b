#pragma once
// A dictionary's entries together with their progress: what a round, the
// word window's skip rule and the statistics read, and what an answer
// changes. It is built once after the dictionary and its progress file have
// been read; every question it answers afterwards costs a look into a vector.
//
// Entries are kept in file order (entry i is the word window's slot i + 2).
// Entries with the same key (the same word and translation twice) share one
// state: the first of them is asked and counted, the others follow it.
// Entries that cannot be asked (isAskable) have no state and are new forever.
//
// Records of the progress whose key is no entry of the dictionary (an entry
// edited, removed, or not yet imported again) are kept as they are: an entry
// that comes back with the same two cells finds its progress again. They are
// dropped only OrphanKeepDays after their last answer, when the progress is
// saved (dropOldOrphans says how many), and the statistics show how many
// there are.
#include "core/CalendarDay.h"
#include "core/EntryKey.h"
#include "core/ProgressFormat.h"
#include "core/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velix::core {

inline constexpr Day OrphanKeepDays = 365;

class LearningDeck {
  public:
    LearningDeck() = default;
    // Every record's days are corrected for today's clock
    // (correctedForClock), and saved so.
    LearningDeck(std::vector<EntryKey> entries, Progress progress, Day today);

    std::size_t size() const { return entries_.size(); }
    const EntryKey& entry(std::size_t i) const { return entries_[i]; }
    bool askable(std::size_t i) const { return keyOf_[i] != NoKey; }
    // The entry is the first of its key (and askable): the one that is asked
    // and counted.
    bool firstOfKey(std::size_t i) const;
    // The entry's state (box 0 when never answered or not askable).
    const CardState& card(std::size_t i) const;

    // Different askable keys among the entries, numbered in the order of
    // their first entries (file order), with that entry and the state.
    std::size_t keyCount() const { return cards_.size(); }
    std::size_t keyEntry(std::size_t key) const { return firstEntry_[key]; }
    const CardState& keyCard(std::size_t key) const { return cards_[key]; }
    // Records of the progress that belong to no entry.
    std::size_t orphanCount() const { return orphans_.size(); }
    const Progress& progress() const { return progress_; }

    // Records an answer to entry i (askable) given on today: the entry's
    // state, that of the entries with the same key, and the day's count.
    void answer(std::size_t i, Grade grade, Day today);

    // Drops the records that belong to no entry and were last answered more
    // than OrphanKeepDays before today; returns how many.
    std::size_t dropOldOrphans(Day today);

  private:
    static constexpr std::uint32_t NoKey = UINT32_MAX;

    std::vector<EntryKey> entries_;
    Progress progress_;
    std::vector<std::uint32_t> keyOf_;      // per entry: its key, or NoKey
    std::vector<std::uint32_t> firstEntry_; // per key: its first entry
    std::vector<CardState> cards_;          // per key: its state (box 0: new)
    std::vector<EntryKey> orphans_;         // keys of records without an entry
};

} // namespace velix::core
