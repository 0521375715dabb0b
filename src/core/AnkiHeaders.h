#pragma once
// The header lines at the top of a table: Anki's "#key:value" lines and a
// spreadsheet's "sep=X" (TableFormat.h states which keys are read and how).
#include "core/CellText.h"
#include "core/Result.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace velix::core {

// Anki's keys that name a column holding no word.
inline constexpr std::string_view AnkiMetaColumnKeys[] = {"tags column", "notetype column",
                                                          "deck column", "guid column"};

struct AnkiHeaders {
    // Any header line of Anki's was there.
    bool anki = false;
    std::optional<char> separator;
    std::optional<bool> html;
    // The column (from 1) each of AnkiMetaColumnKeys names, 0 for none; a
    // key given again names another column instead, so that a file of
    // nothing but header lines holds no list of them.
    std::array<std::size_t, std::size(AnkiMetaColumnKeys)> metaColumns{};
    std::optional<std::string_view> columns;

    // column: from 0.
    bool isMeta(std::size_t column) const {
        return std::find(metaColumns.begin(), metaColumns.end(), column + 1) != metaColumns.end();
    }
    // The first two columns that are not meta columns.
    std::array<std::size_t, 2> wordColumns() const {
        std::array<std::size_t, 2> chosen{};
        std::size_t found = 0;
        for (std::size_t column = 0; found < 2; ++column) {
            if (!isMeta(column))
                chosen[found++] = column;
        }
        return chosen;
    }
};

// A separator is one ASCII character (a byte above that is part of a
// character in UTF-8, and a letter in a one-byte code page), and neither a
// double quote, a line break nor a zero byte.
bool isSeparatorAllowed(char c);

// Reads the header lines at the top of text (in the encoding source names,
// for the reason that quotes a bad one); pos moves past them. Keys and values
// are taken without the blanks around them, as Anki takes them.
Result<AnkiHeaders> readAnkiHeaders(std::string_view text, SourceText source, std::size_t& pos);

} // namespace velix::core
