// The word window's display list: display lines and the loader behind
// LoadWordFromDic, on bytes and on real files.
#include "dict/WordList.h"

#include "support/DictBytes.h"
#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velix::dict;
using velix::testing::writeRaw;
using velix::testing::Preamble;
using velix::testing::scramble;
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
        EXPECT_EQ(loadWordListFromBytes(scramble(c.decoded), *list), WordListLoad::Ok) << c.name;
        EXPECT_EQ(list->top, static_cast<std::int32_t>(c.lines.size())) << c.name;
        EXPECT_EQ(listed(*list), c.lines) << c.name;
    }
}

TEST(WordListLoader, BadHeaderLeavesAnEmptyListAndSlotOneAlone) {
    auto list = freshList();
    ASSERT_EQ(loadWordListFromBytes(dictionaryOf(3), *list), WordListLoad::Ok);
    ASSERT_EQ(list->top, 4);
    list->slots[1] = "untouched";

    const std::string later = scramble("Velix higher 1.7\n\r\n\r$\n\rx#y\n\r");
    EXPECT_EQ(loadWordListFromBytes(later, *list), WordListLoad::BadHeader);
    EXPECT_EQ(list->top, 0);
    EXPECT_EQ(list->slots[1], "untouched");
    EXPECT_EQ(list->slots[2], " w1 - t1 ");

    EXPECT_EQ(loadWordListFromBytes(scramble("Velix higher 1.6!"), *list), WordListLoad::BadHeader);
    EXPECT_EQ(list->top, 0);
}

TEST(WordListLoader, ShorterDictionaryLeavesHigherSlotsAsTheyWere) {
    auto list = freshList();
    ASSERT_EQ(loadWordListFromBytes(dictionaryOf(20, "old"), *list), WordListLoad::Ok);
    ASSERT_EQ(list->top, 21);
    ASSERT_EQ(loadWordListFromBytes(dictionaryOf(10, "new"), *list), WordListLoad::Ok);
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
        EXPECT_EQ(loadWordListFromBytes(c.stored, *list), WordListLoad::Ok) << c.name;
        EXPECT_EQ(list->top, WordListSlots) << c.name;
        EXPECT_EQ(list->slot(1), "") << c.name;
    }
    auto list = freshList();
    loadWordListFromBytes(dictionaryOf(6000), *list);
    EXPECT_EQ(list->slot(5000), " w4999 - t4999 ");
    EXPECT_EQ(list->slot(5001), "");

    loadWordListFromBytes(dictionaryOf(4998), *list);
    EXPECT_EQ(list->top, 4999);
}

TEST(WordListLoader, FirstLineOfAMegabyte) {
    auto list = freshList();
    EXPECT_EQ(loadWordListFromBytes(scramble(std::string(1 << 20, 'A') + "\r\r\ra#b"), *list),
              WordListLoad::Ok);
    EXPECT_EQ(listed(*list), (std::vector<std::string>{"", " a - b "}));
    EXPECT_EQ(loadWordListFromBytes(scramble(std::string(1 << 20, 'z')), *list),
              WordListLoad::BadHeader);
    EXPECT_EQ(list->top, 0);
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
    ASSERT_EQ(loadWordListFromBytes(dictionaryOf(2), *list), WordListLoad::Ok);

    fs::create_directory(dir / "folder.lofw");
    for (const fs::path& path : {dir / "absent.lofw", dir / "folder.lofw", fs::path()}) {
        list->top = 3;
        EXPECT_EQ(loadWordList(path.string(), *list), WordListLoad::OpenFailed) << path;
        EXPECT_EQ(list->top, 0) << path;
        EXPECT_EQ(list->slots[1], "") << path;
        EXPECT_EQ(list->slots[2], " w1 - t1 ") << path;
    }
}

TEST_F(WordListFiles, LoadsAFileByTheNameGiven) {
    const fs::path path = dir / "main.lofw";
    writeRaw(path, dictionaryOf(4999));
    auto list = freshList();
    EXPECT_EQ(loadWordList(path.string(), *list), WordListLoad::Ok);
    EXPECT_EQ(list->top, 5000);
    EXPECT_EQ(list->slot(5000), " w4999 - t4999 ");

    const fs::path empty = dir / "empty.lofw";
    writeRaw(empty, "");
    EXPECT_EQ(loadWordList(empty.string(), *list), WordListLoad::Ok);
    EXPECT_EQ(list->top, 1);
}

TEST_F(WordListFiles, FixturesLoadAsStored) {
    struct Case {
        const char* file;
        WordListLoad result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"dict_sample.lofw",
         WordListLoad::Ok,
         {"", " apple - яблоко ", " house - дом ", "  -  ", " tea - чай - напиток "}},
        {"dict_crlf.lofw", WordListLoad::Ok, {"", " one - 1 ", " two - 2 ", "  "}},
        {"dict_bad_header.lofw", WordListLoad::BadHeader, {}},
        {"dict_only_header.lofw", WordListLoad::Ok, {""}},
        {"dict_no_terminator.lofw", WordListLoad::Ok, {"", " one - 1 ", " two - 2 "}},
        // Unlike the editor, the word list keeps a last line ending "#".
        {"dict_trailing_cell.lofw", WordListLoad::Ok, {"", " one - 1 ", " two -  "}},
    };
    for (const Case& c : cases) {
        auto list = freshList();
        const std::string copy = velix::testing::copyFixture(c.file, dir).string();
        EXPECT_EQ(loadWordList(copy, *list), c.result) << c.file;
        EXPECT_EQ(listed(*list), c.lines) << c.file;
    }
}
