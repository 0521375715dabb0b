// Writes and checks a KVTML file for the test that another program opens the
// editor's export and saves it again.
//
//   kvtml_probe write OUT.kvtml   writes the fixed rows below with writeKvtml
//   kvtml_probe check FILE.kvtml  reads FILE with readKvtml; exits 0 only when
//                                 its rows are those same rows, in order, and
//                                 nothing was skipped; prints the difference
//                                 otherwise
//
// The rows hold what an XML writer or reader can get wrong: Cyrillic, "&",
// "<>", both kinds of quotes, «», an empty translation and a "#". None starts
// or ends with a space, since KDE's programs trim the cells they load.
#include "core/Interchange.h"
#include "core/KvtmlFormat.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velix::core::DictRow;

const std::vector<DictRow>& fixedRows() {
    static const std::vector<DictRow> rows{
        DictRow{"яблоко", "apple"},      DictRow{"Tom & Jerry", "Том и Джерри"},
        DictRow{"a <b> c", "x > y < z"}, DictRow{"say \"hi\"", "it's"},
        DictRow{"«ёлка»", "fir tree"},   DictRow{"пусто", ""},
        DictRow{"#", "решётка"},         DictRow{"two words", "два слова"},
    };
    return rows;
}

int usage() {
    std::cerr << "usage: kvtml_probe write OUT.kvtml | kvtml_probe check FILE.kvtml\n";
    return 2;
}

int write(const char* path) {
    const std::string bytes = velix::core::writeKvtml(fixedRows(), {}, {}, "words");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

void printRow(std::string_view label, std::size_t index, const DictRow& row) {
    std::cerr << "  " << label << " " << index + 1 << ": [" << row[0] << "] [" << row[1] << "]\n";
}

int check(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto read = velix::core::readKvtml(bytes);
    if (!read) {
        std::cerr << path << " does not read as KVTML: " << read.error() << "\n";
        return 1;
    }
    const std::vector<DictRow>& want = fixedRows();
    const std::vector<DictRow>& got = read->rows;
    const bool same = got == want && read->skippedTotal() == 0;
    if (same)
        return 0;
    std::cerr << path << " does not hold the rows that were written:\n";
    for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
        if (i < want.size() && i < got.size() && want[i] == got[i])
            continue;
        if (i < want.size())
            printRow("expected", i, want[i]);
        if (i < got.size())
            printRow("read    ", i, got[i]);
        else
            std::cerr << "  read     " << i + 1 << ": (missing)\n";
    }
    if (read->skippedTotal() != 0)
        std::cerr << "  entries skipped: " << read->skippedTotal() << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return usage();
    const std::string_view command = argv[1];
    if (command == "write")
        return write(argv[2]);
    if (command == "check")
        return check(argv[2]);
    return usage();
}
