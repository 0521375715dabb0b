#pragma once
// What names an entry of a dictionary for its learning progress: its word and
// its translation, the exact bytes of the two cells.
//
// The cells are those of the editor's reader: an entry line splits at its
// first "#"; the word is what stands before it, the translation everything
// after it, further "#" included (the editor keeps them in the translation,
// so a save there changes no key). A line without "#" is a word with an empty
// translation. The lines are the word window's: every entry line of the
// file, in file order, so that entry i is the word window's slot i + 2.
//
// A key is nothing but the text, so editing, reordering or importing entries
// keeps the progress of every entry whose two cells stay as they are, and a
// changed entry starts anew (its old record stays in the progress file, see
// ProgressFile.h). Each cell keeps at most KeyCellMaxBytes bytes (cut before a
// UTF-8 sequence that would not fit whole); longer cells, which no real entry
// has, are told apart by that much of them only.
#include "core/DictFormat.h"
#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

inline constexpr std::size_t KeyCellMaxBytes = 1024;
// Of each entry line the reader keeps this much: a "#" further in is not
// looked for (the translation is then empty).
inline constexpr std::size_t KeyLineMaxBytes = 64 * 1024;

struct EntryKey {
    std::string word;
    std::string translation;

    bool operator==(const EntryKey&) const = default;
    auto operator<=>(const EntryKey&) const = default;
};

struct EntryKeyHash {
    std::size_t operator()(std::string_view word, std::string_view translation) const noexcept;
    // Deliberately not noexcept: libstdc++'s hash tables then keep each
    // node's hash, so that a lookup walking a bucket compares numbers rather
    // than hashing the strings of every node it passes again and comparing
    // them (100 000 keys: reading the progress file, building the deck).
    std::size_t operator()(const EntryKey& key) const { return (*this)(key.word, key.translation); }
};

// The key of one entry line as the word window reads it ("#" still in it).
EntryKey entryKeyOf(std::string_view entryLine);

// The number of leading bytes of text, at most maxBytes, that end on the
// boundary of a UTF-8 sequence (a stray byte is a sequence of its own).
std::size_t utf8CutBytes(std::string_view text, std::size_t maxBytes);

// An entry can be asked when both cells hold something other than blanks.
// Others (an empty line, a word without translation) are shown by the word
// window as ever, but neither asked nor counted.
bool isAskable(const EntryKey& key);

// Every entry of the dictionary, in file order, read as the word window reads
// it (a rejected header or an unreadable file: the same errors).
Result<std::vector<EntryKey>, DictError> readEntryKeys(const std::string& fileName);
Result<std::vector<EntryKey>, DictError> entryKeysFromBytes(std::string_view fileBytes);

} // namespace velix::core
