#pragma once
// What the import preview pre-selects for a file: a pure function of its
// bytes, so that the same file always opens with the same choices.
#include "core/ImportOptions.h"
#include "core/Interchange.h"

#include <string_view>

namespace velix::core {

// Tables: the rules are in TableFormat.h (guessTableOptions). KVTML:
// identifiers 0 and 1, the first two languages, as KDE's programs show them;
// nothing else applies to it.
ImportOptions guessImportOptions(std::string_view bytes, FileFormat format);

// Whether a table's first row names its columns rather than holding a word:
// both cells, without blanks around them and in any case, are titles that
// word lists give their columns ("word", "translation", "Слово", "Перевод",
// "Front", "Back", "term", "definition", "question", "answer", ...) or names
// of languages ("English", "Русский", ...), and they differ.
bool looksLikeHeaderRow(std::string_view word, std::string_view translation);

} // namespace velix::core
