// The saving side of bench/kill_trials.sh: saves one file again and again
// through writeFileAtomically, so that the script can kill it at any moment
// and look at what the kill left.
//
//   save_loop make FORMAT ROWS OLD NEW   writes the two contents a trial
//                                        alternates: FORMAT lofw, csv or kvtml,
//                                        OLD with ROWS rows, NEW with fewer
//                                        and longer ones (another size)
//   save_loop loop TARGET OLD NEW STATE  saves NEW, OLD, NEW, ... to TARGET
//                                        until killed; STATE (8 bytes, made
//                                        by the caller) shows whether a save
//                                        is under way: byte 0 is 1 during a
//                                        save, bytes 4..7 count the saves done
//   save_loop once TARGET FILE           one save of FILE's content
#include "core/DictFormat.h"
#include "core/FileIO.h"
#include "core/Interchange.h"
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using velix::core::readWholeFile;
using velix::core::writeFileAtomically;

int usage() {
    std::fputs("usage: save_loop make FORMAT ROWS OLD NEW | loop TARGET OLD NEW STATE | once "
               "TARGET FILE\n",
               stderr);
    return 2;
}

std::vector<velix::core::DictRow> rowsOf(int count, std::string_view tag) {
    std::vector<velix::core::DictRow> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({std::string(tag) + "word" + std::to_string(i),
                        std::string(tag) + "перевод " + std::to_string(i)});
    return rows;
}

bool make(std::string_view format, int rows, const char* oldPath, const char* newPath) {
    // The new content has fewer rows than the old but longer ones, so the
    // two differ in size as well as in every row.
    const auto oldRows = rowsOf(rows, "");
    const auto newRows = rowsOf(rows - rows / 10, "new-");
    auto content = [&](const std::vector<velix::core::DictRow>& r) -> std::string {
        if (format == "lofw")
            return velix::core::buildDictFile(r);
        if (format == "csv")
            return velix::core::writeTable(r, ',');
        return velix::core::writeKvtml(r);
    };
    if (format != "lofw" && format != "csv" && format != "kvtml")
        return false;
    for (const auto& [path, r] : {std::pair{oldPath, &oldRows}, std::pair{newPath, &newRows}}) {
        if (const auto saved = writeFileAtomically(path, content(*r)); !saved) {
            std::fprintf(stderr, "%s\n", saved.error().c_str());
            return false;
        }
    }
    return true;
}

int loop(const char* target, const char* oldPath, const char* newPath, const char* statePath) {
    const auto oldBytes = readWholeFile(oldPath);
    const auto newBytes = readWholeFile(newPath);
    const int fd = ::open(statePath, O_RDWR | O_CLOEXEC);
    if (!oldBytes || !newBytes || fd < 0)
        return 1;
    void* mapped = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return 1;
    auto* state = static_cast<volatile std::uint8_t*>(mapped);
    std::uint32_t done = 0;
    for (bool nextIsNew = true;; nextIsNew = !nextIsNew) {
        state[0] = 1;
        const auto saved = writeFileAtomically(target, nextIsNew ? *newBytes : *oldBytes);
        state[0] = 0;
        if (!saved) {
            std::fprintf(stderr, "%s\n", saved.error().c_str());
            return 1;
        }
        ++done;
        std::memcpy(const_cast<std::uint8_t*>(state + 4), &done, sizeof done);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 6)
        return make(argv[2], std::atoi(argv[3]), argv[4], argv[5]) ? 0 : 1;
    if (command == "loop" && argc == 6)
        return loop(argv[2], argv[3], argv[4], argv[5]);
    if (command == "once" && argc == 4) {
        const auto bytes = readWholeFile(argv[3]);
        return bytes && writeFileAtomically(argv[2], *bytes) ? 0 : 1;
    }
    return usage();
}
