// The KVTML reader over arbitrary bytes: no crash, no hang; every input gives
// rows or a Russian reason short enough for a message; the rows keep the
// readers' limits (checkImport: UTF-8 cells without line breaks, none longer
// than CellMaxChars, no more than ImportMaxRows rows, nothing expanded), for
// the first two languages and for others, with the preview's first entries
// (checkShown); and what the writers make of those rows reads back to the
// same rows.
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"

#include "support/FuzzRows.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace velix::core;
using velix::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Other languages, with the preview's first entries.
    velix::core::ImportOptions options;
    options.wordColumn = size % 3;
    options.translationColumn = (size / 3) % 4;
    PreviewLines shown;
    shown.maxLines = 100;
    if (const auto other = readKvtml(bytes, options, &shown)) {
        velix::fuzzing::checkImport(*other, size);
        velix::fuzzing::checkShown(shown);
    }

    const auto read = readKvtml(bytes);
    if (!read) {
        velix::fuzzing::checkReason(read.error());
        return 0;
    }
    velix::fuzzing::checkImport(*read, size);
    velix::fuzzing::checkRoundTrips(read->rows);
    return 0;
}
