// The KVTML reader over arbitrary bytes: no crash, no hang; every input gives
// rows or a reason; rows hold valid UTF-8 without line breaks; and what the
// writers make of those rows reads back to the same rows.
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"

#include "support/FuzzRows.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace velix::interchange;
using velix::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = readKvtml(bytes);
    if (!read) {
        check(!read.error().empty());
        return 0;
    }
    velix::fuzzing::checkRows(read->rows);
    velix::fuzzing::checkRoundTrips(read->rows);
    return 0;
}
