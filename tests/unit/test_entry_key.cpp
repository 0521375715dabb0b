/*
 * Checks how a dictionary line becomes an EntryKey, how long cells are cut so that no multi-byte
 * UTF-8 sequence is split, when a key counts as askable, and how whole files turn into lists of
 * keys. dictFile builds file bytes from entry lines for entryKeysFromBytes, and the
 * EntryKeysOnDisk fixture writes such bytes into its temporary folder for readEntryKeys. The
 * slot-order test also loads the same bytes with loadWordListFromBytes, so the key list and the
 * word window have to count the same lines.
 */
#include "core/EntryKey.h"
#include "core/WordList.h"

#include "support/DictBytes.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

using namespace velix::core;
using velix::testing::Preamble;
using velix::testing::scramble;

namespace {

// A file of entry lines as the editor writes them (LF CR after each).
std::string dictFile(const std::vector<std::string>& lines) {
    // The entry lines follow Preamble, and the whole text is passed through scramble, the form in
    // which the other tests hand file bytes to the readers.
    std::string text = Preamble;
    for (const std::string& line : lines)
        text += line + "\n\r";
    return scramble(text);
}

class EntryKeysOnDisk : public velix::testing::TempDirTest {
  protected:
    EntryKeysOnDisk() : TempDirTest("velix-entry-keys") {}
};

} // namespace

// Only the first "#" splits a line. A line without "#" is all word with an empty translation, and
// blanks around either cell are kept.
TEST(EntryKey, SplitsAtTheFirstSeparatorAsTheEditorDoes) {
    struct Case {
        const char* line;
        EntryKey key;
    } cases[] = {
        {"cat#кот", {"cat", "кот"}},
        {"cat#кот#кошка", {"cat", "кот#кошка"}}, // further "#" stay in the translation
        {"#кот", {"", "кот"}},
        {"cat#", {"cat", ""}},
        {"cat", {"cat", ""}},
        {"#", {"", ""}},
        {"", {"", ""}},
        {" cat # кот ", {" cat ", " кот "}}, // exact bytes: blanks are part of the key
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryKeyOf(c.line), c.key) << c.line;
}

TEST(EntryKey, LongCellsAreCutBeforeASequenceThatWouldNotFitWhole) {
    // 1023 ASCII bytes then "ж" (2 bytes): the cut falls inside "ж".
    const std::string word = std::string(1023, 'a') + "ж" + "tail";
    // The translation is plain ASCII, so it is cut at exactly KeyCellMaxBytes. The word loses the
    // whole "ж" instead of keeping its first byte, which leaves only the 1023 "a"s.
    const EntryKey key = entryKeyOf(word + "#" + std::string(5000, 'b'));
    EXPECT_EQ(key.word, std::string(1023, 'a'));
    EXPECT_EQ(key.translation, std::string(KeyCellMaxBytes, 'b'));

    // Each case gives the largest cut not above max that ends a sequence. "жж" with max 3 gives 2,
    // because byte 3 starts a 2-byte "ж". The 4-byte F0 sequence with max 3 gives 0. A run of 0x80
    // bytes starts no sequence, so it is cut right at max.
    struct Case {
        const char* text;
        std::size_t max, cut;
    } cases[] = {
        {"abc", 5, 3},
        {"abc", 2, 2},
        {"\xD0\xB6\xD0\xB6", 3, 2},
        {"\xD0\xB6\xD0\xB6", 2, 2},
        {"\xF0\x9F\x98\x80x", 3, 0},
        {"\xF0\x9F\x98\x80x", 4, 4},
        {"\x80\x80\x80\x80\x80", 3, 3}, // no sequence: any cut
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8CutBytes(c.text, c.max), c.cut) << c.text << " " << c.max;
}

// Both cells must hold something other than blanks: a space with a tab, and a no-break space (C2
// A0), count as empty, while a stray 0x80 byte counts as content.
TEST(EntryKey, AskableNeedsBothCells) {
    EXPECT_TRUE(isAskable({"cat", "кот"}));
    EXPECT_FALSE(isAskable({"cat", ""}));
    EXPECT_FALSE(isAskable({"", "кот"}));
    EXPECT_FALSE(isAskable({" \t", "кот"}));
    EXPECT_FALSE(isAskable({"cat", "\xC2\xA0"}));
    EXPECT_TRUE(isAskable({"\x80", "кот"})); // a stray byte is something
}

TEST(EntryKey, EveryLineOfTheWordWindowIsAnEntryInItsSlotOrder) {
    // Every line is kept in order as an entry, including the empty line, the lone "#" and the
    // repeated "cat#кот". The last line, with no LF CR after it, is read as well.
    const std::string file =
        dictFile({"cat#кот", "", "dog", "a#b#c", "#", "cat#кот"}) + scramble("last#line#");
    const auto keys = entryKeysFromBytes(file);
    ASSERT_TRUE(keys.ok());
    const std::vector<EntryKey> expected{{"cat", "кот"},   {"", ""}, {"dog", ""},
                                         {"a", "b#c"},     {"", ""}, {"cat", "кот"},
                                         {"last", "line#"}};
    EXPECT_EQ(*keys, expected);

    // The word window reads the same lines into slots 2 and on.
    velix::core::WordListState list;
    ASSERT_TRUE(velix::core::loadWordListFromBytes(file, list).ok());
    // top is the count plus 1 because the word window puts the first entry in slot 2.
    EXPECT_EQ(static_cast<std::size_t>(list.top), keys->size() + 1);
}

TEST(EntryKey, AHeaderThatIsRejectedGivesTheWordWindowsError) {
    // A "1.7" header fails with the same BadHeader kind that the word window uses.
    const auto keys = entryKeysFromBytes(scramble("Velix higher 1.7\n\r\n\r$\n\rcat#кот\n\r"));
    ASSERT_FALSE(keys.ok());
    EXPECT_EQ(keys.error().kind, velix::core::DictFailure::BadHeader);
    // An empty input is not a header failure: it succeeds with no keys.
    const auto empty = entryKeysFromBytes("");
    ASSERT_TRUE(empty.ok()); // a file of zero bytes passes and holds no entry
    EXPECT_TRUE(empty->empty());
}

TEST_F(EntryKeysOnDisk, ReadsAFileAndTellsAMissingOne) {
    velix::testing::writeRaw(dir / "words.lofw", dictFile({"cat#кот", "dog#собака"}));
    const auto keys = readEntryKeys((dir / "words.lofw").string());
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(*keys, (std::vector<EntryKey>{{"cat", "кот"}, {"dog", "собака"}}));

    // A file that is not there fails as OpenFailed.
    const auto missing = readEntryKeys((dir / "none.lofw").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, velix::core::DictFailure::OpenFailed);
}

// 100 000 distinct lines; checking the first and the last shows that order and count hold at this
// size.
TEST_F(EntryKeysOnDisk, AHundredThousandEntries) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100'000; ++i)
        lines.push_back("word" + std::to_string(i) + "#слово" + std::to_string(i));
    velix::testing::writeRaw(dir / "big.lofw", dictFile(lines));
    const auto keys = readEntryKeys((dir / "big.lofw").string());
    ASSERT_TRUE(keys.ok());
    ASSERT_EQ(keys->size(), 100'000u);
    EXPECT_EQ((*keys)[0], (EntryKey{"word0", "слово0"}));
    EXPECT_EQ((*keys)[99'999], (EntryKey{"word99999", "слово99999"}));
}
