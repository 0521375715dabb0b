#pragma once
// The questions of one "Проверка" round.
//
// A round asks the entries that are due first, the most overdue first (by
// their effective due day, then in file order), then new entries in file
// order, until it holds the round's size; each key once (LearningDeck.h).
// Entries that are neither due nor new wait for their day. A round that
// finds no askable entry at all says EmptyDictionary; one that finds
// entries, but none due and none new, says NothingDue, with the nearest due
// day.
//
// Direction: the word is shown and the translation asked, or the other way
// round, or mixed: each question's side then comes from the caller's seed
// and the question's place in the round (SplitMix64), so a round is the same
// for the same seed and a test can tell what it gets.
#include "core/CalendarDay.h"
#include "core/LearningDeck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velix::core {

// The values are those of [Learn] Direction.
enum class Direction { WordToTranslation = 0, TranslationToWord = 1, Mixed = 2 };

struct Question {
    std::size_t entry = 0;
    bool showsWord = true; // the word is shown and the translation is asked

    bool operator==(const Question&) const = default;
};

enum class RoundStart { Ready, EmptyDictionary, NothingDue };

struct Round {
    RoundStart start = RoundStart::Ready;
    std::vector<Question> questions;
    std::size_t dueCount = 0; // of the questions, those that were due
    Day nextDue = 0;          // NothingDue: the nearest day an entry is due
};

Round chooseRound(const LearningDeck& deck, Day today, std::size_t size, Direction direction,
                  std::uint64_t seed);

// What the question shows, and the answer it expects.
std::string_view promptOf(const LearningDeck& deck, const Question& question);
std::string_view expectedOf(const LearningDeck& deck, const Question& question);

// One step of SplitMix64: a well-mixed number from any 64-bit input.
std::uint64_t splitMix64(std::uint64_t value);

} // namespace velix::core
