#pragma once
// Whether a typed answer counts, and what it got wrong.
//
// A typed answer counts when it equals the expected text after both are
// brought to their comparable form:
// - case is taken out for Latin, Greek and Cyrillic letters, and "ё" is "е"
//   (TextFold.h), whatever the locale;
// - blanks at the ends are dropped and a run of blanks inside counts as one
//   blank: "ice  cream" is "ice cream", but "icecream" is not, since "apart"
//   and "a part" are different answers;
// - zero-width characters, soft hyphens and stress marks (combining acute or
//   grave accent) are dropped; "и" or "е" followed by a combining breve or
//   diaeresis is "й" or "е".
// The expected text may hold several translations separated by "," or ";":
// the answer counts when it is the whole text or any one of them, or when it
// lists several of them itself ("кошка; кот" for "кот, кошка"). A note in
// round brackets may be left out: "кот" counts for "кот (домашний)", and
// "go" for "(to) go"; typed with a different note it does not count. A "," or
// ";" inside brackets separates nothing ("кот (домашний, дикий)").
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

// The comparable form described above, as UTF-8.
std::string comparableAnswer(std::string_view text);

// The translations of an expected text: split at every "," and ";" outside
// round brackets, each part without blanks at its ends; empty parts dropped.
std::vector<std::string_view> answerAlternatives(std::string_view expected);

// The text without its notes in round brackets ("кот (домашний)" gives
// "кот "). Brackets that do not pair up are kept as they are.
std::string withoutNotes(std::string_view text);

bool answerMatches(std::string_view typed, std::string_view expected);

// The difference between the typed answer and the expected text that it is
// nearest to (the whole text or one of its first translations), character by
// character in the comparable sense: what both hold (Same, in the expected
// text's spelling), what the answer lacks (Missing) and what it has too much
// (Extra, as typed). Where both differ, Extra comes before Missing. Blanks at
// the ends of both are left out; joined, the Same and Missing segments give
// the chosen expected text, the Same and Extra segments the typed answer (up
// to case and the comparable rules). An empty answer gives the whole
// expected text as Missing.
enum class DiffKind { Same, Missing, Extra };
struct DiffSegment {
    DiffKind kind;
    std::string text;

    bool operator==(const DiffSegment&) const = default;
};
std::vector<DiffSegment> answerDifference(std::string_view typed, std::string_view expected);

// Where two texts differ over more than this many characters (after their
// common beginning and end), that middle is given whole, as one Extra and
// one Missing segment, rather than character by character: the difference
// of any two texts costs a bounded time and memory.
inline constexpr std::size_t DiffMaxChars = 1000;
// The difference looks for the nearest among the whole text and its first
// this many translations; a real entry has a handful.
inline constexpr std::size_t DiffMaxAlternatives = 16;

} // namespace velix::core
