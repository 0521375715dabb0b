// What the interchange fuzz targets check of the rows a reader gave.
#pragma once

#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace velix::fuzzing {

inline void check(bool condition) {
    if (!condition)
        std::abort();
}

// Cells are UTF-8 without line breaks; no row is empty in both cells.
inline void checkRows(const std::vector<interchange::Row>& rows) {
    for (const interchange::Row& row : rows) {
        check(!row[0].empty() || !row[1].empty());
        for (const std::string& cell : row) {
            check(interchange::isValidUtf8(cell));
            check(cell.find_first_of("\r\n") == std::string::npos);
        }
    }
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

// Every writer's output reads back to the same rows, with nothing skipped.
inline void checkRoundTrips(const std::vector<interchange::Row>& rows) {
    using namespace interchange;
    for (const char separator : {',', '\t'}) {
        const auto again = readTable(writeTable(rows, separator));
        check(again.ok());
        check(again->rows == rows);
        check(again->skippedTotal() == 0 && again->rowsWithExtraCells == 0);
        check(rows.empty() || again->separator == separator);
    }
    std::vector<Row> xmlRows;
    xmlRows.reserve(rows.size());
    for (const Row& row : rows)
        xmlRows.push_back({asXmlText(row[0]), asXmlText(row[1])});
    const auto again = readKvtml(writeKvtml(rows, rows.empty() ? "" : rows[0][0]));
    check(again.ok());
    check(again->rows == xmlRows);
    check(again->skippedTotal() == 0);
}

} // namespace velix::fuzzing
