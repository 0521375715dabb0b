// The table writer of TableFormat.h: rows as UTF-8 CSV or TSV, and the
// separator a file's name asks for.
#include "core/TableFormat.h"

#include "core/AsciiText.h"
#include "core/TextEncoding.h"

namespace velix::core {

char separatorForFileName(std::string_view name) {
    return endsWithAsciiText(name, ".csv") ? ',' : '\t';
}

std::string writeTable(const std::vector<DictRow>& rows, char separator) {
    const std::string_view lineBreak = separator == ',' ? "\r\n" : "\n";
    std::string out;
    std::size_t size = 0;
    for (const DictRow& row : rows)
        size += row[0].size() + row[1].size() + 4;
    out.reserve(size);
    bool firstRow = true;
    for (const DictRow& row : rows) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (i == 1)
                out += separator;
            std::string cell = toValidUtf8(row[i]);
            std::size_t zero = 0;
            while ((zero = cell.find('\0', zero)) != std::string::npos)
                cell.replace(zero, 1, "\xEF\xBF\xBD");
            // Anki reads a line that starts with "#" as a comment, and a
            // first line as a header or a declaration.
            const bool looksLikeHeader =
                i == 0 &&
                (cell.starts_with('#') || (firstRow && (startsWithAsciiText(cell, "sep=") ||
                                                        cell.starts_with(Utf8ByteOrderMark))));
            // Any of the separators that detection tries is quoted too, so
            // that a cell holding one cannot tip the detection.
            const bool quote = looksLikeHeader ||
                               cell.find_first_of("\"\r\n\t;,|") != std::string::npos ||
                               cell.find(separator) != std::string::npos;
            if (!quote) {
                out += cell;
                continue;
            }
            out += '"';
            for (const char c : cell) {
                if (c == '"')
                    out += '"';
                out += c;
            }
            out += '"';
        }
        out += lineBreak;
        firstRow = false;
    }
    return out;
}

} // namespace velix::core
