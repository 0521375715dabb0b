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
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velix::dict;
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
    std::string text = Preamble;
    for (int i = 1; i <= entries; ++i)
        text += prefix + "w" + std::to_string(i) + "#t" + std::to_string(i) + "\n\r";
    return scramble(text);
}

// The list is large (5001 strings): keep it off the stack.
std::unique_ptr<WordListState> freshList() {
    return std::make_unique<WordListState>();
}

std::vector<std::string> listed(const WordListState& list) {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= list.top; ++i)
        lines.push_back(list.slot(i));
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
    EXPECT_EQ(utf8PrefixBytes("abc", 2), 2u);
    EXPECT_EQ(utf8PrefixBytes("я€😀x", 3), 2u + 3u + 4u);
    EXPECT_EQ(utf8PrefixBytes("\xD0", 5), 1u);      // a sequence cut by the end
    EXPECT_EQ(utf8PrefixBytes("\xE2\x82z", 2), 2u); // broken: one byte each
    EXPECT_EQ(utf8PrefixBytes("\xC0\x80", 1), 1u);  // never a lead byte
    EXPECT_EQ(utf8PrefixBytes("", 3), 0u);
}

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
        auto list = freshList();
        list->slots[1] = "left over";
        EXPECT_EQ(failureKind(loadWordListFromBytes(scramble(c.decoded), *list)), NoFailure)
            << c.name;
        EXPECT_EQ(list->top, static_cast<std::int32_t>(c.lines.size())) << c.name;
        EXPECT_EQ(listed(*list), c.lines) << c.name;
    }
}

TEST(WordListLoader, BadHeaderLeavesAnEmptyListAndSlotOneAlone) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(3), *list)), NoFailure);
    ASSERT_EQ(list->top, 4);
    list->slots[1] = "untouched";

    const std::string later = scramble("Velix higher 1.7\n\r\n\r$\n\rx#y\n\r");
    EXPECT_EQ(failureKind(loadWordListFromBytes(later, *list)), DictFailure::BadHeader);
    EXPECT_EQ(list->top, 0);
    EXPECT_EQ(list->slots[1], "untouched");
    EXPECT_EQ(list->slots[2], " w1 - t1 ");

    EXPECT_EQ(failureKind(loadWordListFromBytes(scramble("Velix higher 1.6!"), *list)),
              DictFailure::BadHeader);
    EXPECT_EQ(list->top, 0);
}

TEST(WordListLoader, ShorterDictionaryLeavesHigherSlotsAsTheyWere) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(20, "old"), *list)), NoFailure);
    ASSERT_EQ(list->top, 21);
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(10, "new"), *list)), NoFailure);
    EXPECT_EQ(list->top, 11);
    EXPECT_EQ(list->slot(2), " neww1 - t1 ");
    EXPECT_EQ(list->slot(11), " neww10 - t10 ");
    // Slot 12 still holds the 11th entry of the first dictionary.
    EXPECT_EQ(list->slot(12), " oldw11 - t11 ");
    EXPECT_EQ(list->slot(21), " oldw20 - t20 ");
}

TEST(WordListLoader, StopsAtTheLastSlot) {
    struct Case {
        const char* name;
        std::string stored;
    };
    std::string tenMillionLines = scramble(Preamble);
    tenMillionLines.append(10'000'000, scramble("\r")[0]);
    const Case cases[] = {
        {"4999 entries fill the list", dictionaryOf(4999)},
        {"6000 entries", dictionaryOf(6000)},
        {"ten million lines", tenMillionLines},
    };
    for (const Case& c : cases) {
        auto list = freshList();
        EXPECT_EQ(failureKind(loadWordListFromBytes(c.stored, *list)), NoFailure) << c.name;
        EXPECT_EQ(list->top, WordListSlots) << c.name;
        EXPECT_EQ(list->slot(1), "") << c.name;
    }
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(6000), *list)), NoFailure);
    EXPECT_EQ(list->slot(5000), " w4999 - t4999 ");
    EXPECT_EQ(list->slot(5001), "");

    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(4998), *list)), NoFailure);
    EXPECT_EQ(list->top, 4999);
}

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
    auto list = freshList();
    const std::string entry = std::string(16 << 20, 'x') + "#" + "y";
    ASSERT_EQ(
        failureKind(loadWordListFromBytes(scramble(Preamble + entry + "\n\r" + "a#b"), *list)),
        NoFailure);
    ASSERT_EQ(list->top, 3);
    EXPECT_EQ(list->slot(2), buildDisplayLine(entry));
    EXPECT_EQ(list->slot(2),
              " " + std::string(DisplayLineMaxChars - 1, 'x') + std::string(DisplayLineCutMark));
    // What follows the long line is read as before.
    EXPECT_EQ(list->slot(3), " a - b ");
}

TEST(WordListSlots, OutOfRangeSlotsAreEmpty) {
    auto list = freshList();
    list->slots[5000] = "last";
    EXPECT_EQ(list->slot(5000), "last");
    for (std::int32_t index : {-1, 0, 5001, 1 << 30})
        EXPECT_EQ(list->slot(index), "") << index;
}

TEST_F(WordListFiles, OpenFailureLeavesTopZeroAndSlotsAlone) {
    auto list = freshList();
    ASSERT_EQ(failureKind(loadWordListFromBytes(dictionaryOf(2), *list)), NoFailure);

    fs::create_directory(dir / "folder.lofw");
    for (const fs::path& path : {dir / "absent.lofw", dir / "folder.lofw", fs::path()}) {
        list->top = 3;
        EXPECT_EQ(failureKind(loadWordList(path.string(), *list)), DictFailure::OpenFailed) << path;
        EXPECT_EQ(list->top, 0) << path;
        EXPECT_EQ(list->slots[1], "") << path;
        EXPECT_EQ(list->slots[2], " w1 - t1 ") << path;
    }
}

TEST_F(WordListFiles, LoadsAFileByTheNameGiven) {
    const fs::path path = dir / "main.lofw";
    writeRaw(path, dictionaryOf(4999));
    auto list = freshList();
    EXPECT_EQ(failureKind(loadWordList(path.string(), *list)), NoFailure);
    EXPECT_EQ(list->top, 5000);
    EXPECT_EQ(list->slot(5000), " w4999 - t4999 ");

    const fs::path empty = dir / "empty.lofw";
    writeRaw(empty, "");
    EXPECT_EQ(failureKind(loadWordList(empty.string(), *list)), NoFailure);
    EXPECT_EQ(list->top, 1);
}

// The file loader reads piece by piece and passes holes of sparse files over
// unread; it must give what the loader over the same bytes gives.
TEST_F(WordListFiles, FileAndBytesGiveTheSameList) {
    // A file of parts: stored bytes, or a hole of so many zero bytes.
    struct Part {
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
            std::FILE* f = std::fopen(path.c_str(), "ab");
            ASSERT_NE(f, nullptr);
            std::fwrite(part.bytes.data(), 1, part.bytes.size(), f);
            std::fclose(f);
            whole += part.bytes;
        }
        ASSERT_EQ(fs::file_size(path), whole.size()) << c.name;
        auto fromFile = freshList();
        auto fromBytes = freshList();
        const WordListLoad fileLoad = loadWordList(path.string(), *fromFile);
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
        const std::string copy = velix::testing::copyFixture(c.file, dir).string();
        EXPECT_EQ(failureKind(loadWordList(copy, *list)), c.failure) << c.file;
        EXPECT_EQ(listed(*list), c.lines) << c.file;
    }
}
