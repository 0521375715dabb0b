#pragma once
// The CSV/TSV reader's guess of a table's separator when the file declares
// none (TableFormat.h states the rule).
#include <string_view>

namespace velix::core {

// The candidate (tab, ";", ",", "|") that splits the first lines (empty
// ones, and comments under Anki's rules, not counted) into the same number of
// cells, at least two, in the most of them, less the lines in which it is
// followed by a blank; ties go to the one in the most lines of that count,
// then to the earlier candidate; with none that splits a line, tab. A double
// quote opens a quoted cell at the start of a line or right after any
// candidate, so that a quoted cell hides its separators from every trial; a
// quote never closed is text.
char detectSeparator(std::string_view body, bool ankiComments);

} // namespace velix::core
