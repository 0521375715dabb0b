// Build tool: turns a plain-text word list (word TAB translation per line;
// "#" comment lines and empty lines skipped) into a .lofw dictionary with the
// program's own writer.
// Usage: make_dict WORDS.txt OUT.lofw
#include "core/DictFormat.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_dict WORDS.txt OUT.lofw\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_dict: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<velix::core::DictRow> rows;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size() ||
            line.find_first_of("\t#", tab + 1) != std::string::npos || line.find('#') < tab) {
            std::cerr << argv[1] << ":" << number << ": expected word TAB translation\n";
            return 1;
        }
        rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    if (const auto written = velix::core::writeDict(argv[2], rows); !written) {
        std::cerr << "make_dict: cannot write " << argv[2] << ": " << written.error() << "\n";
        return 1;
    }
    return 0;
}
