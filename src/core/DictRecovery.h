#pragma once
// Where the editor keeps rows that are not saved yet, so that no way of
// ending the program loses them: a dictionary file of its own in the working
// folder, written a moment after each change and when the editor goes without
// a question (the tray's "Выход", a termination signal), removed once the
// rows are saved or the user chose not to save them. The next opening of the
// editor offers what it finds there.
//
// The file is an ordinary .lofw dictionary (it opens in the editor like any
// other): its entries are the unsaved rows that hold an entry, and its free
// line 2 names the dictionary they belong to (empty: a new one). What the
// format cannot hold is written with "%" and two hex digits: in a word, "%"
// and "#" (the first "#" ends the word) as "%25" and "%23"; in the name on
// line 2 (which ends at a CR and loses every LF and "$" when read), "%", "$",
// CR and LF as "%25", "%24", "%0D" and "%0A". Translations stand as they are.
#include "core/DictFormat.h"
#include "core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

inline constexpr std::string_view RecoveryFileName = "velix-unsaved.lofw";

struct RecoveredRows {
    std::vector<DictRow> rows;  // those that hold an entry
    std::string dictionaryName; // as the editor named it; empty: a new one
};

std::string buildRecoveryFile(const std::vector<DictRow>& rows, std::string_view dictionaryName);
Result<RecoveredRows, DictError> parseRecoveryFile(std::string_view fileBytes);

// The file's rows; a missing or unreadable file is an error (OpenFailed), as
// is one that is not a dictionary.
Result<RecoveredRows, DictError> readRecoveryFile(const std::string& path);
// Replaces the file atomically.
Status writeRecoveryFile(const std::string& path, const std::vector<DictRow>& rows,
                         std::string_view dictionaryName);
// Removes the file; a file that is not there counts as removed.
Status removeRecoveryFile(const std::string& path);

} // namespace velix::core
