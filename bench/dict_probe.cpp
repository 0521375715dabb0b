// One measured step on one dictionary file, for bench/hostile_dicts.sh, which
// runs each step in a process of its own under /usr/bin/time for its peak
// memory:
//   dict_probe make-bad-sparse FILE SIZE    a sparse file of SIZE zero bytes
//   dict_probe make-zeros FILE SIZE         a valid header, then SIZE zero bytes (a hole)
//   dict_probe make-entry FILE BYTES        a valid dictionary whose one entry is BYTES long
//   dict_probe make-entries FILE COUNT      a valid dictionary of COUNT entries shaped like a
//                                           real vocabulary (about 45 bytes a line)
//   dict_probe load FILE                    the word window's load of FILE, with what its list
//                                           holds and the memory resident after it
//   dict_probe load-strings FILE            the same lines each in a std::string of its own, for
//                                           comparison with the list's one buffer
//   dict_probe show FILE                    the load, then slot 2 put on a label and measured
//                                           as the word window does at a showing
#include "core/DictFormat.h"
#include "core/WordList.h"
#include "platform/Text.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace velix::core;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void writeBytes(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const char* loadName(const WordListLoad& load) {
    if (load)
        return "accepted";
    switch (load.error().kind) {
    case DictFailure::OpenFailed:
    case DictFailure::TooLarge:
        return "open failed";
    case DictFailure::BadHeader:
        return "header rejected";
    }
    return "?";
}

// The resident memory of this process now, from /proc/self/status, in KB.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: dict_probe "
                 "make-bad-sparse|make-zeros|make-entry|make-entries|load|load-strings|show "
                 "FILE [SIZE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const char* file = argv[2];
    const std::uintmax_t size = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
    if (mode == "make-bad-sparse") {
        writeBytes(file, "");
        std::filesystem::resize_file(file, size);
        return 0;
    }
    if (mode == "make-zeros") {
        const std::string header = EncodeDictLine(std::string(DictHeader) + "\n\r");
        writeBytes(file, header);
        std::filesystem::resize_file(file, header.size() + size);
        return 0;
    }
    if (mode == "make-entry") {
        writeBytes(file, buildDictFile({{std::string(size, 'a'), "b"}}));
        return 0;
    }
    if (mode == "make-entries") {
        std::vector<DictRow> rows;
        rows.reserve(static_cast<std::size_t>(size));
        for (std::uintmax_t i = 0; i < size; ++i)
            rows.push_back({"word" + std::to_string(i), "перевод слова " + std::to_string(i)});
        writeBytes(file, buildDictFile(rows));
        return 0;
    }
    if (mode == "load-strings") {
        // What a list of one string per line would hold: the same display
        // lines, each a std::string, the file's bytes freed before measuring.
        std::vector<std::string> lines{std::string()};
        const Clock::time_point loadStart = Clock::now();
        {
            const std::string bytes = [file] {
                std::ifstream in(file, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }();
            DictLineReader reader(bytes);
            reader.readHeaderLine();
            reader.skipLine();
            reader.skipLine();
            std::string entry;
            while (!reader.atEnd()) {
                reader.readEntryLine(entry);
                lines.push_back(buildDisplayLine(entry));
            }
        }
        const double loadMs = msSince(loadStart);
        std::printf("load %.1f ms, top %zu, resident %ld KB\n", loadMs, lines.size(), residentKb());
        return 0;
    }
    if (mode != "load" && mode != "show")
        return usage();

    auto list = std::make_unique<WordListState>();
    const Clock::time_point loadStart = Clock::now();
    const WordListLoad load = loadWordList(file, *list);
    const double loadMs = msSince(loadStart);
    std::printf("load %.1f ms, %s, top %d, list %zu KB (lines %zu, offsets %zu), resident %ld KB\n",
                loadMs, loadName(load), list->top,
                (list->lines.capacity() + list->lineEnds.capacity() * sizeof(std::size_t)) / 1024,
                list->lines.capacity(), list->lineEnds.capacity() * sizeof(std::size_t),
                residentKb());
    if (mode == "load")
        return 0;

    // A showing as the word window makes it: the slot's text on its label,
    // which is then measured for the window's size.
    QApplication application(argc, argv);
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    QFont font = label.font();
    font.setPixelSize(21);
    label.setFont(font);
    // The first showing also loads the font; the second is what every later
    // showing of the line costs.
    for (const char* which : {"first", "again"}) {
        label.clear();
        const Clock::time_point showStart = Clock::now();
        label.setText(velix::platform::fromBytes(list->slot(2)));
        label.adjustSize();
        const double showMs = msSince(showStart);
        std::printf("show (%s) %.1f ms, %lld characters\n", which, showMs,
                    static_cast<long long>(label.text().size()));
    }
    return 0;
}
