// The word window's display list: display lines and the loader behind
// LoadWordFromDic, on bytes and on real files.
#include "core/WordList.h"

#include "support/DictBytes.h"
#include "support/Outcome.h"
#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace velix::core;
using velix::testing::failureKind;
using velix::testing::NoFailure;
using velix::testing::Preamble;
using velix::testing::scramble;
using velix::testing::writeRaw;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A stored dictionary of n entries "w<i>#t<i>", each ended LF CR.
std::string dictionaryOf(int entries, const std::string& prefix = "") {
    // Entry i reads "w<i>#t<i>", so after loading it shows as " w<i> - t<i> " in slot i + 1,
    // behind the empty slot 1. The prefix lets entries of a later load be told from an earlier
    // one.
    std::string text = Preamble;
    for (int i = 1; i <= entries; ++i)
        text += prefix + "w" + std::to_string(i) + "#t" + std::to_string(i) + "\n\r";
    // The header text and the entries are passed through scramble together, giving the stored
    // bytes the loaders take.
    return scramble(text);
}

std::unique_ptr<WordListState> freshList() {
    return std::make_unique<WordListState>();
}

// Slots are numbered from 1, and top is the last filled one, so this returns exactly the lines the
// list holds.
std::vector<std::string> listed(const WordListState& list) {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= list.top; ++i)
        lines.emplace_back(list.slot(i));
    return lines;
}

class WordListFiles : public velix::testing::TempDirTest {
  protected:
    WordListFiles() : TempDirTest("velix-words") {}
};

} // namespace

TEST(DisplayLine, ReplacesEverySeparatorBetweenTwoSpaces) {
    struct Case {
        std::string entry;
        std::string display;
    };
    // Each '#' becomes " - " and the whole is framed by one space on each side. So "##" gives
    // space, join, join, space: "  -  -  ". NUL, 0xFF and other bytes pass through unchanged.
    const Case cases[] = {
        {"word#перевод", " word - перевод "},
        {"#", "  -  "},
        {"word", " word "},
        {"", "  "},
        {"a#b#c", " a - b - c "},
        {"##", "  -  -  "},
        {"#t", "  - t "},
        {"w#", " w -  "},
        {"a\0b#\xFF"s, " a\0b - \xFF "s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildDisplayLine(c.entry), c.display) << c.entry;
}

TEST(DisplayLine, LongLinesAreCutToTheLimitWithAMark) {
    const std::string mark(DisplayLineCutMark);
    const std::size_t max = DisplayLineMaxChars;
    struct Case {
        const char* name;
        std::string entry;
        std::string display;
    };
    const std::string cyrillic999 = [] {
        std::string s;
        for (int i = 0; i < 999; ++i)
            s += "я";
        return s;
    }();
    // The limit counts characters of the whole display line, leading space included. When the
    // framed line would exceed it, the first DisplayLineMaxChars characters are kept and the mark
    // is appended. For example, 999 'a' frame to 1001 characters, and " " plus 999 'a' is kept.
    const Case cases[] = {
        // " " + 998 characters + " " is exactly the limit: shown whole.
        {"at the limit", std::string(max - 2, 'a'), " " + std::string(max - 2, 'a') + " "},
        {"one beyond", std::string(max - 1, 'a'), " " + std::string(max - 1, 'a') + mark},
        {"a megabyte", std::string(1 << 20, 'a'), " " + std::string(max - 1, 'a') + mark},
        // Counted in characters, never cutting one in two.
        {"two-byte letters", cyrillic999 + "#x", " " + cyrillic999 + mark},
        // A byte that starts no valid sequence is one character.
        {"broken bytes", std::string(2000, '\x80'), " " + std::string(max - 1, '\x80') + mark},
        {"joins count", std::string(600, '#'),
         [&mark] {
             std::string s = " ";
             for (int i = 0; i < 333; ++i)
                 s += " - ";
             return s + mark;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildDisplayLine(c.entry), c.display) << c.name;
}

TEST(Utf8Prefix, CountsCharactersAsTheDisplayShowsThem) {
    // utf8PrefixBytes(s, n) gives the byte length of the first n characters. For "я€😀x" and n = 3
    // that is 2 + 3 + 4 = 9. Past the end of s it stops at the end, and an empty s gives 0 for any
    // n.
    EXPECT_EQ(utf8PrefixBytes("abc", 2), 2u);
    EXPECT_EQ(utf8PrefixBytes("я€😀x", 3), 2u + 3u + 4u);
    EXPECT_EQ(utf8PrefixBytes("\xD0", 5), 1u);      // a sequence cut by the end
    // 0xE2 opens a three-byte sequence, but 'z' is no continuation byte. So 0xE2 and 0x82 count as
    // one character each, and two characters are two bytes.
    EXPECT_EQ(utf8PrefixBytes("\xE2\x82z", 2), 2u); // broken: one byte each
    EXPECT_EQ(utf8PrefixBytes("\xC0\x80", 1), 1u);  // never a lead byte
    EXPECT_EQ(utf8PrefixBytes("", 3), 0u);
}

// Only CR ends a line here, and LFs are dropped. The first three lines are the header, slot 1 is
// always empty, and each later line fills the next slot from 2 on. For the CR LF file, the text
// after its last CR is a lone LF, which leaves one more, empty, entry line. Zero bytes still give
// top 1.
TEST(WordListLoader, FillsSlotsFromTwo) {
    struct Case {
        const char* name;
        std::string decoded;
        std::vector<std::string> lines; // slots 1..top
    };
    const Case cases[] = {
        {"zero bytes", "", {""}},
        {"only the header lines", Preamble, {""}},
        {"entries in order", Preamble + "a#1\n\rb#2\n\r", {"", " a - 1 ", " b - 2 "}},
        {"both cells empty", Preamble + "#\n\r", {"", "  -  "}},
        {"no separator", Preamble + "word\n\r", {"", " word "}},
        {"two separators", Preamble + "a#b#c\n\r", {"", " a - b - c "}},
        {"empty entry line", Preamble + "\n\r", {"", "  "}},
        {"CR LF file gives an extra line",
         "Velix higher 1.6\r\n\r\n$\r\na#1\r\n",
         {"", " a - 1 ", "  "}},
        {"last line without terminator", Preamble + "a#1\n\rb#", {"", " a - 1 ", " b -  "}},
        {"LF inside an entry is dropped", Preamble + "a\n#1\n\r", {"", " a - 1 "}},
        {"NUL is data", Preamble + "a\0#1\n\r"s, {"", " a\0 - 1 "s}},
        {"line 3 text is not an entry", "\rfree\rx$y\r", {""}},
    };
    for (const Case& c : cases) {
        // Over a list that an earlier load filled: nothing of it shows through.
        auto list = freshList();
        // A load of five "old" entries goes first, so any slot a later load neither sets nor
        // clears would show in the comparison.
        ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(5, "old"), *list)), NoFailure);
        EXPECT_EQ(failureKind(loadWordListFromBytes(scramble(c.decoded), *list)), NoFailure)
            << c.name;
        // top counts slot 1 too, so it is the number of expected lines.
        EXPECT_EQ(list->top, static_cast<std::int32_t>(c.lines.size())) << c.name;
        EXPECT_EQ(listed(*list), c.lines) << c.name;
    }
}

// The same list is first filled with three entries and the empty first slot (top 4). A BadHeader
// load must then reset it completely, with top 0, every slot empty and the line-end storage
// released rather than only cleared.
TEST(WordListLoader, BadHeaderLeavesAnEmptyList) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(3), *list)), NoFailure);
    ASSERT_EQ(list->top, 4);

    const std::string later = scramble("Velix higher 1.7\n\r\n\r$\n\rx#y\n\r");
    EXPECT_EQ(failureKind(loadWordListFromBytes(later, *list)), DictFailure::BadHeader);
    EXPECT_EQ(list->top, 0);
    EXPECT_EQ(list->slot(1), "");
    EXPECT_EQ(list->slot(2), "");
    EXPECT_EQ(list->lineEnds.capacity(), 0u) << "a failed load holds no memory";

    EXPECT_EQ(failureKind(loadWordListFromBytes(scramble("Velix higher 1.6!"), *list)),
              DictFailure::BadHeader);
    EXPECT_EQ(list->top, 0);
}

TEST(WordListLoader, ShorterDictionaryEndsTheListAtItsTop) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(20, "old"), *list)), NoFailure);
    // Twenty entries give top 21. Loading ten over them must drop top to 11 and leave slots 12 to
    // 21 reading empty.
    ASSERT_EQ(list->top, 21);
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(10, "new"), *list)), NoFailure);
    EXPECT_EQ(list->top, 11);
    EXPECT_EQ(list->slot(2), " neww1 - t1 ");
    EXPECT_EQ(list->slot(11), " neww10 - t10 ");
    // Nothing of the longer dictionary is left above the new top.
    EXPECT_EQ(list->slot(12), "");
    EXPECT_EQ(list->slot(21), "");
}

TEST(WordListLoader, ShowsEveryEntry) {
    struct Case {
        const char* name;
        std::string stored;
        std::int32_t top;
        std::string last; // the line of slot top
    };
    // The Preamble is followed by a million stored CR bytes. Each ends one empty entry line shown
    // as "  ", giving 1,000,001 slots.
    std::string millionLines = scramble(Preamble);
    millionLines.append(1'000'000, scramble("\r")[0]);
    const Case cases[] = {
        {"4999 entries", dictionaryOf(4999), 5000, " w4999 - t4999 "},
        {"5000 entries", dictionaryOf(5000), 5001, " w5000 - t5000 "},
        {"100 000 entries", dictionaryOf(100'000), 100'001, " w100000 - t100000 "},
        {"a million empty lines", millionLines, 1'000'001, "  "},
    };
    // For every size, top is the entry count plus one, slot 1 is empty, slot top holds the last
    // entry and the slot just past top is empty.
    for (const Case& c : cases) {
        auto list = freshList();
        EXPECT_EQ(failureKind(loadWordListFromBytes(c.stored, *list)), NoFailure) << c.name;
        EXPECT_EQ(list->top, c.top) << c.name;
        EXPECT_EQ(list->slot(1), "") << c.name;
        EXPECT_EQ(list->slot(c.top), c.last) << c.name;
        EXPECT_EQ(list->slot(c.top + 1), "") << c.name;
    }
    auto list = freshList();
    // With 6000 entries the slots on both sides of 5000 and the last one must stay in entry order.
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(6000), *list)), NoFailure);
    EXPECT_EQ(list->slot(2), " w1 - t1 ");
    EXPECT_EQ(list->slot(5000), " w4999 - t4999 ");
    EXPECT_EQ(list->slot(5001), " w5000 - t5000 ");
    EXPECT_EQ(list->slot(6001), " w6000 - t6000 ");
}

namespace {

// Loads stored with 16 MB of address space left to the process; the exit
// code tells what came of it: 0 an empty list and TooLarge, 1 anything else,
// 2 no limit could be set.
int loadWithLittleMemoryLeft(const std::string& stored) {
    // The first field of /proc/self/statm is the process size in pages. Multiplied by the page
    // size, it gives the address space already in use.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t inUse = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    // Soft and hard limits are both set to the space in use plus 16 MB (16 << 20 bytes), so any
    // larger allocation during the load fails.
    const rlimit limit{inUse + (rlim_t{16} << 20), inUse + (rlim_t{16} << 20)};
    // Exit code 2 keeps an unreadable statm or a refused limit apart from a wrong load result.
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    WordListState list;
    const WordListLoad load = loadWordListFromBytes(stored, list);
    // Besides TooLarge, the list must be wholly empty: top 0, no slot text and no line-end storage
    // kept.
    const bool empty = list.top == 0 && list.slot(2).empty() && list.lineEnds.capacity() == 0;
    return failureKind(load) == DictFailure::TooLarge && empty ? 0 : 1;
}

} // namespace

// More lines than memory holds: an empty list and TooLarge, never a part of
// the dictionary shown as the whole. Four million lines in a forked child,
// whose offsets alone would take 32 MB.
TEST(WordListLoaderDeathTest, MoreLinesThanMemoryHoldsLeaveAnEmptyList) {
#if defined(__SANITIZE_ADDRESS__)
    // The skip is checked two ways: through the macro one compiler sets, and through __has_feature
    // for the other.
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
#endif
    // Four million empty lines need 32 MB of offsets at 8 bytes each, twice the 16 MB allowed.
    std::string stored = scramble(Preamble);
    stored.append(4'000'000, scramble("\r")[0]);
    // EXPECT_EXIT runs this in a child process, so the address-space limit never reaches the test
    // process. std::_Exit hands back the code without running destructors or exit handlers.
    EXPECT_EXIT(std::_Exit(loadWithLittleMemoryLeft(stored)), ::testing::ExitedWithCode(0), "");
}

// A 1 MB first line followed by three CRs still yields one entry, "a#b", after the three header
// lines. 1 MB of 'z' with no CR at all is rejected as BadHeader and leaves top 0.
TEST(WordListLoader, FirstLineOfAMegabyte) {
    auto list = freshList();
    EXPECT_EQ(failureKind(
                  loadWordListFromBytes(scramble(std::string(1 << 20, 'A') + "\r\r\ra#b"), *list)),
              NoFailure);
    EXPECT_EQ(listed(*list), (std::vector<std::string>{"", " a - b "}));
    EXPECT_EQ(failureKind(loadWordListFromBytes(scramble(std::string(1 << 20, 'z')), *list)),
              DictFailure::BadHeader);
    EXPECT_EQ(list->top, 0);
}

TEST(WordListLoader, LongEntriesAreKeptOnlyAsFarAsShown) {
    auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string entry;
    };
    // 700 Cyrillic characters frame to 1 + 350 + 3 + 349 + 1 = 704 characters, under the limit, so
    // they are shown whole.
    const Case cases[] = {
        // Far beyond what is shown: cut at the display limit.
        {"16 MB of ASCII", std::string(16 << 20, 'x') + "#y"},
        // 1400 bytes, yet 700 characters: shown whole, never cut by bytes.
        {"700 Cyrillic characters", repeated("я", 350) + "#" + repeated("ж", 349)},
        {"1200 Cyrillic characters", repeated("ю", 1200)},
        // Four bytes each: the most the loader must keep of a line.
        {"1100 four-byte characters", repeated("\xF0\x9F\x98\x80", 1100)},
    };
    for (const Case& c : cases) {
        auto list = freshList();
        // Each case is one long entry line followed by "a#b", so the list must reach top 3: the
        // empty slot, the long entry and "a#b".
        ASSERT_EQ(failureKind(
                      loadWordListFromBytes(scramble(Preamble + c.entry + "\n\r" + "a#b"), *list)),
                  NoFailure)
            << c.name;
        ASSERT_EQ(list->top, 3) << c.name;
        // Whatever the loader keeps of the line, slot 2 must equal the display line built from the
        // whole entry.
        EXPECT_EQ(list->slot(2), buildDisplayLine(c.entry)) << c.name;
        // What follows the long line is read as before.
        EXPECT_EQ(list->slot(3), " a - b ") << c.name;
    }
    EXPECT_EQ(buildDisplayLine(cases[0].entry),
              " " + std::string(DisplayLineMaxChars - 1, 'x') + std::string(DisplayLineCutMark));
    EXPECT_EQ(buildDisplayLine(cases[1].entry),
              " " + repeated("я", 350) + " - " + repeated("ж", 349) + " ");
}

TEST(WordListSlots, SlotsOutsideTheListAreEmpty) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(3), *list)), NoFailure);
    EXPECT_EQ(list->slot(4), " w3 - t3 ");
    // Zero, negative indexes, indexes past top and WordListMaxTop + 1 all read as empty.
    for (std::int32_t index : {-1, 0, 1, 5, 5001, 1 << 30, WordListMaxTop + 1})
        EXPECT_EQ(list->slot(index), "") << index;
}

TEST_F(WordListFiles, OpenFailureLeavesAnEmptyList) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(2), *list)), NoFailure);

    // A missing file, a folder and an empty path each fail to open.
    fs::create_directory(dir / "folder.lofw");
    for (const fs::path& path : {dir / "absent.lofw", dir / "folder.lofw", fs::path()}) {
        // Before each attempt the list is filled again, so the failed open must be the thing that
        // empties it and releases its storage.
        ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(2), *list)), NoFailure);
        EXPECT_EQ(failureKind(loadWordList(path.string(), *list)), DictFailure::OpenFailed) << path;
        EXPECT_EQ(list->top, 0) << path;
        EXPECT_EQ(list->slot(1), "") << path;
        EXPECT_EQ(list->slot(2), "") << path;
        EXPECT_EQ(list->lineEnds.capacity(), 0u) << path;
    }
}

TEST_F(WordListFiles, LoadsAFileByTheNameGiven) {
    const fs::path path = dir / "main.lofw";
    // 4999 entries give top 5000.
    writeRaw(path, dictionaryOf(4999));
    auto list = freshList();
    EXPECT_EQ(failureKind(loadWordList(path.string(), *list)), NoFailure);
    EXPECT_EQ(list->top, 5000);
    EXPECT_EQ(list->slot(5000), " w4999 - t4999 ");

    const fs::path empty = dir / "empty.lofw";
    writeRaw(empty, "");
    // An empty file loads without failure to top 1, as zero bytes do.
    EXPECT_EQ(failureKind(loadWordList(empty.string(), *list)), NoFailure);
    EXPECT_EQ(list->top, 1);
}

// The file loader reads piece by piece and passes holes of sparse files over
// unread; it must give what the loader over the same bytes gives.
TEST_F(WordListFiles, FileAndBytesGiveTheSameList) {
    // A file of parts: stored bytes, or a hole of so many zero bytes.
    struct Part {
        // A part is either stored bytes or, when hole is above zero, a run of zero bytes; its
        // bytes are then ignored.
        std::string bytes;
        std::uint64_t hole = 0;
    };
    struct Case {
        const char* name;
        std::vector<Part> parts;
    };
    const std::string header = scramble("Velix higher 1.6\n\r");
    const std::string rest = scramble("two\n\r$\n\rw1#t1\n\rw2#t2\n\r");
    const Case cases[] = {
        {"plain", {{dictionaryOf(3000)}}},
        {"line 2 a hole to the end", {{header}, {"", 3 << 20}}},
        {"a hole, then lines", {{header}, {"", 5 << 20}, {scramble("\r") + rest}}},
        {"zeros first: rejected", {{"", 8 << 20}, {header}}},
        {"header line split by a hole", {{scramble("Velix h")}, {"", 1 << 20}, {rest}}},
        {"an entry of zeros", {{header + rest}, {"", 2 << 20}, {scramble("\rlast")}}},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "d.lofw";
        fs::remove(path);
        writeRaw(path, "");
        std::string whole;
        for (const Part& part : c.parts) {
            if (part.hole > 0) {
                // Extending a file leaves a hole where nothing was written.
                fs::resize_file(path, whole.size() + part.hole);
                whole.append(part.hole, '\0');
                continue;
            }
            // Append mode writes after the hole's end, not over it.
            std::FILE* f = std::fopen(path.c_str(), "ab");
            ASSERT_NE(f, nullptr);
            std::fwrite(part.bytes.data(), 1, part.bytes.size(), f);
            std::fclose(f);
            whole += part.bytes;
        }
        // The on-disk size must match the mirrored bytes before the two loads are compared.
        ASSERT_EQ(fs::file_size(path), whole.size()) << c.name;
        auto fromFile = freshList();
        auto fromBytes = freshList();
        const WordListLoad fileLoad = loadWordList(path.string(), *fromFile);
        // Both the failure kind and the listed lines must agree. "zeros first: rejected" checks
        // that 8 MB of zeros ahead of the header fail the same way. "an entry of zeros" checks
        // that a 2 MB hole inside an entry is read as NUL data.
        EXPECT_EQ(failureKind(fileLoad), failureKind(loadWordListFromBytes(whole, *fromBytes)))
            << c.name;
        EXPECT_EQ(listed(*fromFile), listed(*fromBytes)) << c.name;
    }
}

TEST_F(WordListFiles, FixturesLoadAsStored) {
    struct Case {
        const char* file;
        std::optional<DictFailure> failure;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"dict_sample.lofw",
         NoFailure,
         {"", " apple - яблоко ", " house - дом ", "  -  ", " tea - чай - напиток "}},
        {"dict_crlf.lofw", NoFailure, {"", " one - 1 ", " two - 2 ", "  "}},
        {"dict_bad_header.lofw", DictFailure::BadHeader, {}},
        {"dict_only_header.lofw", NoFailure, {""}},
        {"dict_no_terminator.lofw", NoFailure, {"", " one - 1 ", " two - 2 "}},
        // Unlike the editor, the word list keeps a last line ending "#".
        {"dict_trailing_cell.lofw", NoFailure, {"", " one - 1 ", " two -  "}},
    };
    for (const Case& c : cases) {
        auto list = freshList();
        // Each fixture is copied into the temporary folder and loaded from the copy. A BadHeader
        // fixture must list nothing.
        const std::string copy = velix::testing::copyFixture(c.file, dir).string();
        EXPECT_EQ(failureKind(loadWordList(copy, *list)), c.failure) << c.file;
        EXPECT_EQ(listed(*list), c.lines) << c.file;
    }
}
