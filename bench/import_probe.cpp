// One measured step of the editor's import, for bench/hostile_imports.sh,
// which runs each step in a process of its own under /usr/bin/time for its
// peak memory:
//   import_probe make CASE FILE COUNT [SIZE]   writes a hostile file (cases below)
//   import_probe read FILE                     the editor's import of FILE: the whole
//                                              file read, then readImport with the format
//                                              its extension names; prints the time, the
//                                              rows and the status, or the reason it was
//                                              refused
// Cases of make (COUNT and SIZE as given):
//   tabs         one line of COUNT tabs
//   rows         COUNT lines "a,b"
//   cell         one row whose word is COUNT bytes long
//   nested       KVTML with COUNT nested elements, closed again
//   open         KVTML with COUNT nested elements left open
//   entity       KVTML whose word is COUNT references to an internal entity of SIZE
//                bytes, padded with a comment to a 90th of the references' size
//   names        KVTML with COUNT empty elements of different names
//   attributes   KVTML with one element of COUNT attributes of different names
//   cp1251       COUNT rows whose word is SIZE Cyrillic letters in Windows-1251
//   utf16        COUNT rows "word<tab>translation" in UTF-16 LE with a byte-order mark
//   vocabulary   COUNT rows of a word and a Cyrillic translation of a few words, as
//                the editor exports them to the format the file's extension names
#include "core/FileIO.h"
#include "core/Interchange.h"
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

using namespace velix::core;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Writes in large pieces, so that a file of hundreds of megabytes is made in
// seconds and never held in memory whole.
class Out {
  public:
    explicit Out(const char* path) : file_(path, std::ios::binary | std::ios::trunc) {}
    ~Out() { flush(); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    void put(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= (std::size_t{1} << 20))
            flush();
    }
    void repeat(std::string_view bytes, std::uint64_t times) {
        for (std::uint64_t i = 0; i < times; ++i)
            put(bytes);
    }

  private:
    void flush() {
        file_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
    std::ofstream file_;
    std::string buffer_;
};

constexpr std::string_view KvtmlHead = "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\"><entries>";
constexpr std::string_view KvtmlTail = "</entries></kvtml>\n";
constexpr std::string_view EntryHead = "<entry><translation id=\"0\"><text>";
constexpr std::string_view EntryTail =
    "</text></translation><translation id=\"1\"><text>t</text></translation></entry>";

int make(const std::string& kind, const char* path, std::uint64_t count, std::uint64_t size) {
    Out out(path);
    if (kind == "tabs") {
        out.repeat("\t", count);
        out.put("\n");
    } else if (kind == "rows") {
        out.repeat("a,b\n", count);
    } else if (kind == "cell") {
        out.repeat("x", count);
        out.put(",t\n");
    } else if (kind == "nested" || kind == "open") {
        out.put(KvtmlHead);
        out.repeat("<a>", count);
        if (kind == "nested") {
            out.repeat("</a>", count);
            out.put(KvtmlTail);
        }
    } else if (kind == "entity") {
        out.put("<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [\n<!ENTITY e \"");
        out.repeat("x", size);
        out.put("\">\n]>\n<kvtml version=\"2.0\"><!--");
        // Expat refuses expansions beyond 100 times the document's own bytes;
        // the padding keeps this one well under that.
        out.repeat(" ", count * size / 90);
        out.put("--><entries>");
        out.put(EntryHead);
        out.repeat("&e;", count);
        out.put(EntryTail);
        out.put(KvtmlTail);
    } else if (kind == "names") {
        out.put(KvtmlHead);
        for (std::uint64_t i = 0; i < count; ++i)
            out.put("<n" + std::to_string(i) + "/>");
        out.put(KvtmlTail);
    } else if (kind == "attributes") {
        out.put(KvtmlHead);
        out.put("<a");
        for (std::uint64_t i = 0; i < count; ++i)
            out.put(" n" + std::to_string(i) + "=\"\"");
        out.put("/>");
        out.put(KvtmlTail);
    } else if (kind == "cp1251") {
        const std::string line = std::string(size, '\xE0') + ",\xE1\n";
        out.repeat(line, count);
    } else if (kind == "vocabulary") {
        std::vector<DictRow> rows;
        rows.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i)
            rows.push_back({"word" + std::to_string(i), "перевод слова " + std::to_string(i)});
        out.put(formatForFileName(path) == FileFormat::Kvtml
                    ? writeKvtml(rows, "English", "Русский", "Vocabulary")
                    : writeTable(rows, separatorForFileName(path)));
    } else if (kind == "utf16") {
        out.put("\xFF\xFE");
        const std::string_view line = "word\ttranslation\r\n";
        std::string wide;
        for (const char c : line) {
            wide += c;
            wide += '\0';
        }
        out.repeat(wide, count);
    } else {
        return 2;
    }
    return 0;
}

int read(const char* path) {
    const Clock::time_point start = Clock::now();
    try {
        const auto file = velix::core::readWholeFile(path);
        if (!file) {
            std::printf("not read: %s\n", file.error().reason.c_str());
            return 1;
        }
        const auto import = readImport(*file, formatForFileName(path));
        const double ms = msSince(start);
        if (!import) {
            std::printf("%.0f ms, refused: %s\n", ms, import.error().c_str());
            return 0;
        }
        std::printf("%.0f ms, %zu rows: %s\n", ms, import->rows.size(),
                    importStatus(*import, "FILE").c_str());
    } catch (const std::bad_alloc& e) {
        std::printf("%.0f ms, exception: %s\n", msSince(start), e.what());
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: import_probe make CASE FILE COUNT [SIZE] | read FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "make") {
        const std::uint64_t count = std::strtoull(argv[4], nullptr, 10);
        const std::uint64_t size = args.size() > 4 ? std::strtoull(argv[5], nullptr, 10) : 0;
        const int made = make(args[1], argv[3], count, size);
        return made == 2 ? usage() : made;
    }
    if (args.size() == 2 && args[0] == "read")
        return read(argv[2]);
    return usage();
}
