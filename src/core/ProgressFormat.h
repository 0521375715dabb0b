#pragma once
// The progress file of one dictionary: what the learner answered, kept beside
// the settings and never inside the dictionary, whose format stays as it is.
//
// UTF-8 text, one record a line, each line ended by LF; fields are separated
// by one tab:
//
//   velix-progress 1
//   dictionary  <the dictionary's canonical path>
//   card  <box>  <due>  <last answer>  <right>  <wrong>  <word>  <translation>
//   ...
//   day  <date>  <answers>  <right>
//   ...
//   end  <number of card lines>  <number of day lines>
//
// - Line 1 names the format and its version. A later version of Velix that
//   changes the format writes a higher number; this one reads version 1 only
//   and leaves a file of a higher version alone (NewerVersion).
// - "dictionary" names the file the progress belongs to, as the progress
//   file's name was made from it (ProgressPath.h).
// - One "card" line per entry that has been answered at least once, sorted
//   by word, then translation (bytes, unsigned), so that saving the same
//   progress twice writes the same bytes. box is 1..7 (Scheduler.h); dates
//   are "YYYY-MM-DD", local days; right and wrong count the answers. The word
//   and the translation are the entry's key (EntryKey.h). Entries never
//   answered have no line: they are new.
// - One "day" line per day with answers, oldest first: how many answers were
//   given that day and how many of them were right (the statistics' chart).
//   The log keeps the last AnswerLogKeepDays days.
// - "end" closes the file with the counts of the lines before it, so that a
//   file cut short is told from a whole one.
// Texts (word, translation, path) are written with "\\" for a backslash,
// "\t", "\n", "\r", and "\xHH" (two upper-case hexadecimal digits) for any
// other control byte and for each byte that is not part of well-formed UTF-8;
// every other byte as it is. Numbers are decimal without sign or leading
// zeros, up to 4294967295.
//
// The reader is strict: anything else (an unknown line, a field too many, a
// bad date, a repeated key, lines out of order, a missing "end") makes the
// file Damaged, with the line and what is wrong with it. It is also bounded:
// a file above ProgressMaxFileBytes is not read at all, and a line above
// ProgressMaxLineBytes, more than ProgressMaxCards cards or ProgressMaxDays
// days count as damage; so a hostile file costs at most a few times its
// capped size in memory. A leading UTF-8 byte-order mark and CR LF line ends
// (a text editor's doing) are taken.
#include "core/CalendarDay.h"
#include "core/EntryKey.h"
#include "core/Result.h"
#include "core/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velix::core {

inline constexpr std::string_view ProgressFormatName = "velix-progress";
inline constexpr std::uint32_t ProgressFormatVersion = 1;

// 100 000 answered entries take some 6 MB; the cap leaves room for five times
// that with long translations, and keeps a hostile file from costing more.
inline constexpr std::uint64_t ProgressMaxFileBytes = std::uint64_t{32} << 20;
// The longest line written is the dictionary line of a path of 4096 bytes,
// each of them escaped (16 KiB), or a card of two cells of KeyCellMaxBytes.
inline constexpr std::size_t ProgressMaxLineBytes = 64 * 1024;
// Twice the largest dictionary we measure, every entry of it answered.
inline constexpr std::size_t ProgressMaxCards = 200'000;
inline constexpr std::size_t ProgressMaxDays = 1000;
inline constexpr Day AnswerLogKeepDays = 90;

struct AnswerDay {
    Day day = 0;
    std::uint32_t answers = 0;
    std::uint32_t right = 0;

    bool operator==(const AnswerDay&) const = default;
};

struct Progress {
    std::string dictionary; // the canonical path of the dictionary
    std::unordered_map<EntryKey, CardState, EntryKeyHash> cards;
    std::vector<AnswerDay> days; // oldest first, one per day

    bool operator==(const Progress&) const = default;
};

// Counts an answer given on today. The log keeps the days within
// AnswerLogKeepDays before today and drops days further ahead of today than
// LongestIntervalDays, which only a clock that went wrong can have given
// (as for due days, Scheduler.h).
void logAnswer(std::vector<AnswerDay>& days, Day today, Grade grade);

enum class ProgressDefect {
    Damaged,         // not what the writer writes
    NewerVersion,    // "velix-progress N" with N above ProgressFormatVersion
    OtherDictionary, // a whole file of another dictionary
};
struct ProgressParseError {
    ProgressDefect kind;
    // Damaged: where and what, in Russian ("строка 7: неверная дата");
    // OtherDictionary: the path the file names.
    std::string detail;
};

// Reads a progress file's bytes; dictionary is the canonical path of the
// dictionary whose progress is wanted.
Result<Progress, ProgressParseError> parseProgress(std::string_view bytes,
                                                   std::string_view dictionary);

// The text of the file. Its lines stay within ProgressMaxLineBytes as long as
// the keys are those EntryKey gives (cells of at most KeyCellMaxBytes) and
// the path is one the system takes; the caller keeps the cards within
// ProgressMaxCards (ProgressFile refuses to save more).
std::string formatProgress(const Progress& progress);

// A text field as the file writes it, and back (nullopt: not a field the
// writer writes).
std::string escapeProgressText(std::string_view text);
std::optional<std::string> unescapeProgressText(std::string_view field);

} // namespace velix::core
