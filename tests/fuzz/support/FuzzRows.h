// What the interchange fuzz targets check of the rows a reader gave.
#pragma once

#include "core/ImportOptions.h"
#include "core/Interchange.h"
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"
#include "core/WordList.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace velix::fuzzing {

inline void check(bool condition) {
    if (!condition)
        std::abort();
}

// What every read gives, whatever the bytes: cells of UTF-8 without line
// breaks and of at most CellMaxChars characters; no row empty in both cells;
// no more than ImportMaxRows rows; no more cut cells than cells; and nothing
// expanded: the cells together are at most three times the input (a
// Windows-1251 byte such as 0x88, the euro sign, is three bytes of UTF-8, and
// nothing grows more).
inline void checkImport(const core::Import& import, std::size_t inputBytes) {
    using core::CellMaxChars;
    check(import.rows.size() <= core::ImportMaxRows);
    check(import.cellsCut <= 2 * import.rows.size());
    std::size_t cellBytes = 0;
    for (const core::DictRow& row : import.rows)
        cellBytes += row[0].size() + row[1].size();
    check(cellBytes <= 3 * inputBytes);
    for (const core::DictRow& row : import.rows) {
        check(!row[0].empty() || !row[1].empty());
        for (const std::string& cell : row) {
            check(core::isValidUtf8(cell));
            check(cell.find_first_of("\r\n") == std::string::npos);
            check(core::utf8PrefixBytes(cell, CellMaxChars) == cell.size());
        }
    }
    for (const std::string& name : import.columnNames)
        check(core::utf8PrefixBytes(name, CellMaxChars) == name.size());
}

// What a read shows of a file's first lines, whatever the bytes: no more
// lines than asked for, no more than ImportMaxColumns cells or titles, every
// one UTF-8 without line breaks and within CellMaxChars.
inline void checkShown(const core::PreviewLines& shown) {
    using core::CellMaxChars;
    using core::ImportMaxColumns;
    const auto checkCell = [](const std::string& cell) {
        check(core::isValidUtf8(cell));
        check(cell.find_first_of("\r\n") == std::string::npos);
        check(core::utf8PrefixBytes(cell, CellMaxChars) == cell.size());
    };
    check(shown.lines.size() <= shown.maxLines);
    check(shown.columns <= ImportMaxColumns);
    check(shown.columnTitles.size() <= ImportMaxColumns);
    for (const std::string& title : shown.columnTitles)
        checkCell(title);
    for (const core::PreviewLine& line : shown.lines) {
        check(line.cells.size() <= ImportMaxColumns);
        for (const std::string& cell : line.cells)
            checkCell(cell);
    }
}

// Choices other than the guessed ones, picked by the input's size, so that
// every encoding, separator and rule meets every input in turn.
inline core::ImportOptions variedOptions(std::string_view bytes) {
    core::ImportOptions options = core::guessTableOptions(bytes);
    constexpr core::SourceEncoding Encodings[] = {
        core::SourceEncoding::Utf8,   core::SourceEncoding::Windows1251,
        core::SourceEncoding::Koi8r,  core::SourceEncoding::Utf16,
        core::SourceEncoding::Latin1, core::SourceEncoding::Utf32};
    constexpr char Separators[] = {'\t', ';', ',', '|', ' ', ':'};
    const std::size_t k = bytes.size();
    options.encoding = Encodings[k % 6];
    options.separator = Separators[k / 6 % 6];
    options.anki = k / 36 % 2 == 1;
    options.headerRow = k / 72 % 2 == 1;
    options.wordColumn = k / 144 % 3;
    options.translationColumn = (options.wordColumn + 1 + k / 432 % 2) % 4;
    return options;
}

// A failed read gives a reason in Russian (its text holds Cyrillic letters)
// of a size for a message box.
inline void checkReason(const std::string& reason) {
    check(!reason.empty() && reason.size() < 1000);
    check(core::isValidUtf8(reason));
    check(reason.find("\xD0") != std::string::npos || reason.find("\xD1") != std::string::npos);
}

// The cell as the KVTML writer can hold it: control characters other than
// tab, U+FFFE and U+FFFF become U+FFFD.
inline std::string asXmlText(const std::string& cell) {
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cell[i]);
        if (byte < 0x20 && cell[i] != '\t') {
            out += "\xEF\xBF\xBD";
        } else if (byte == 0xEF && i + 2 < cell.size() && cell[i + 1] == '\xBF' &&
                   (cell[i + 2] == '\xBE' || cell[i + 2] == '\xBF')) {
            out += "\xEF\xBF\xBD";
            i += 2;
        } else {
            out += cell[i];
        }
    }
    return out;
}

// Every writer's output reads back to the same rows, with nothing skipped,
// under the options guessed from it.
inline void checkRoundTrips(const std::vector<core::DictRow>& rows) {
    using namespace core;
    for (const char separator : {',', '\t'}) {
        // A first row that names columns ("word", "translation") is guessed
        // to be the header row: read back as rows here.
        const std::string written = writeTable(rows, separator);
        core::ImportOptions options = guessTableOptions(written);
        options.headerRow = false;
        const auto again = readTable(written, options);
        check(again.ok());
        check(again->rows == rows);
        check(again->skippedTotal() == 0 && again->rowsWithExtraCells == 0);
        check(again->cellsCut == 0);
        check(rows.empty() || again->separator == separator);
    }
    std::vector<DictRow> xmlRows;
    xmlRows.reserve(rows.size());
    for (const DictRow& row : rows)
        xmlRows.push_back({asXmlText(row[0]), asXmlText(row[1])});
    const auto again = readKvtml(writeKvtml(rows, rows.empty() ? "" : rows[0][0]));
    check(again.ok());
    check(again->rows == xmlRows);
    check(again->skippedTotal() == 0 && again->cellsCut == 0 && again->entitiesSkipped == 0);
}

} // namespace velix::fuzzing
