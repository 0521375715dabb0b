#include "dict/WordList.h"

#include "platform/FileIO.h"

#include <algorithm>

namespace velix::dict {

namespace {

constexpr std::string_view CellJoin = " - ";

// Writes the display line of entryLine into out, reusing out's storage: a
// reload over the same slots then allocates nothing for lines that fit.
void assignDisplayLine(std::string& out, std::string_view entryLine) {
    const auto cells =
        static_cast<std::size_t>(std::count(entryLine.begin(), entryLine.end(), CellSeparator));
    out.clear();
    out.reserve(entryLine.size() + 2 + cells * (CellJoin.size() - 1));
    out.push_back(' ');
    if (cells == 0) {
        out.append(entryLine);
    } else {
        std::size_t from = 0;
        for (std::size_t at = entryLine.find(CellSeparator); at != std::string_view::npos;
             at = entryLine.find(CellSeparator, from)) {
            out.append(entryLine.substr(from, at - from));
            out.append(CellJoin);
            from = at + 1;
        }
        out.append(entryLine.substr(from));
    }
    out.push_back(' ');
}

} // namespace

const std::string& WordListState::slot(std::int32_t index) const {
    static const std::string none;
    if (index < 1 || index > WordListSlots)
        return none;
    return slots[static_cast<std::size_t>(index)];
}

std::string buildDisplayLine(std::string_view entryLine) {
    std::string line;
    assignDisplayLine(line, entryLine);
    return line;
}

WordListLoad loadWordListFromBytes(std::string_view fileBytes, WordListState& list) {
    list.top = 0;
    DictLineReader reader(fileBytes);
    if (!dictHeaderAccepted(reader.readHeaderLine()))
        return WordListLoad::BadHeader;
    reader.skipLine();
    reader.skipLine();
    list.top = 1;
    list.slots[1].clear();
    // Slot 1 and 4999 entries fill the list; later entries are not read, so
    // nothing is ever stored beyond the last slot.
    std::string entry;
    while (!reader.atEnd() && list.top < WordListSlots) {
        reader.readEntryLine(entry);
        ++list.top;
        assignDisplayLine(list.slots[static_cast<std::size_t>(list.top)], entry);
    }
    return WordListLoad::Ok;
}

WordListLoad loadWordList(const std::string& fileName, WordListState& list) {
    list.top = 0;
    const platform::ReadResult file = platform::readWholeFile(fileName);
    if (!file.ok())
        return WordListLoad::OpenFailed;
    return loadWordListFromBytes(file.bytes, list);
}

} // namespace velix::dict
