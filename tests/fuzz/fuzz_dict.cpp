// Both dictionary readers over arbitrary file bytes: no crash, no read out of
// bounds, and the properties that tie the readers and the writer together;
// the editor's file of unsaved rows over the same bytes.
#include "core/DictFormat.h"
#include "core/DictRecovery.h"
#include "core/WordList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace velix::core;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::string hashesAsJoins(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '#')
            out += " - ";
        else
            out += c;
    }
    return out;
}

bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // One list for the whole run, as in the program: every load reuses the
    // storage that an earlier load filled.
    static auto list = std::make_unique<WordListState>();
    const WordListLoad load = loadWordListFromBytes(bytes, *list);
    const auto parsed = parseDictForEditor(bytes);

    // The same bytes as the editor's file of unsaved rows: what it reads,
    // written again under the name it read, reads back the same, whatever the
    // words and the name hold.
    if (const auto kept = parseRecoveryFile(bytes); kept) {
        const auto again = parseRecoveryFile(buildRecoveryFile(kept->rows, kept->dictionaryName));
        check(again.ok() && again->rows == kept->rows &&
              again->dictionaryName == kept->dictionaryName);
    }

    // Both readers apply the same header test.
    check(load.ok() == parsed.ok());
    if (!load.ok()) {
        check(list->top == 0);
        check(load.error().kind == DictFailure::BadHeader);
        check(parsed.error().kind == DictFailure::BadHeader);
        return 0;
    }
    const std::vector<DictRow>& rows = *parsed;
    check(list->top >= 1);
    check(list->slot(1).empty());

    // Both readers see the same entry lines; the editor may drop only a last
    // line that ended right after a "#".
    const std::size_t entries = static_cast<std::size_t>(list->top) - 1;
    check(rows.size() == entries || rows.size() + 1 == entries);

    for (std::size_t i = 0; i < rows.size() && i < entries; ++i) {
        const DictRow& row = rows[i];
        // Decoded cells never hold a line break; the word never holds "#".
        check(!contains(row[0], '\r') && !contains(row[0], '\n') && !contains(row[0], '#'));
        check(!contains(row[1], '\r') && !contains(row[1], '\n'));
        // The display line is the same entry seen without the split, cut
        // where a long one is cut.
        const std::string_view shown = list->slot(static_cast<std::int32_t>(i) + 2);
        const std::string joined = " " + row[0] + " - " + hashesAsJoins(row[1]) + " ";
        const std::string entry = row[0] + "#" + row[1];
        check(shown == buildDisplayLine(entry) ||
              (row[1].empty() && shown == buildDisplayLine(row[0])));
        if (joined.size() <= DisplayLineMaxChars)
            check(shown == joined || (row[1].empty() && shown == " " + row[0] + " "));
    }

    // Writing what the editor read and reading it back gives the same rows;
    // an empty grid comes back as one empty row.
    const std::string written = buildDictFile(rows);
    const auto again = parseDictForEditor(written);
    check(again.ok());
    if (rows.empty())
        check(again->size() == 1 && (*again)[0] == DictRow{});
    else
        check(*again == rows);
    check(buildDictFile(*again) ==
          (rows.empty() ? buildDictFile(std::vector<DictRow>(1)) : written));
    return 0;
}
