// The table reader over arbitrary bytes: no crash, no hang; every input gives
// rows or a Russian reason short enough for a message; the rows keep the
// readers' limits (checkImport: UTF-8 cells without line breaks, none longer
// than CellMaxChars, no more than ImportMaxRows rows, nothing expanded), under
// the guessed options and under others, with the preview's first lines
// (checkShown); and what the writers make of the rows read back to the same
// rows.
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"

#include "support/FuzzRows.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace velix::core;
using velix::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The preview's read under other choices: the same limits, and its first
    // lines within them too.
    PreviewLines shown;
    shown.maxLines = 100;
    const auto varied = readTable(bytes, velix::fuzzing::variedOptions(bytes), &shown);
    if (varied) {
        velix::fuzzing::checkImport(*varied, size);
        velix::fuzzing::checkShown(shown);
    } else {
        velix::fuzzing::checkReason(varied.error());
    }

    const auto read = readTable(bytes);
    if (!read) {
        velix::fuzzing::checkReason(read.error());
        return 0;
    }
    velix::fuzzing::checkImport(*read, size);
    velix::fuzzing::checkRoundTrips(read->rows);
    return 0;
}
