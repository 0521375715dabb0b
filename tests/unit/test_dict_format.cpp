// The .lofw codec: encoding, header test, line reading, cell split, writer and
// the editor's reader, on bytes and on real files.
#include "core/DictFormat.h"

#include "support/DictBytes.h"
#include "support/Outcome.h"
#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace velix::core;
using velix::testing::failureKind;
using velix::testing::NoFailure;
using velix::testing::Preamble;
using velix::testing::readRaw;
using velix::testing::reasonOf;
using velix::testing::scramble;
using velix::testing::unscramble;
using velix::testing::valueOr;
using velix::testing::writeRaw;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Gives each DictFiles test its own folder named "velix-dict-XXXXXX", removed after the test.
// Inside this file it hides velix::testing::TempDir.
class TempDir : public velix::testing::TempDirTest {
  protected:
    TempDir() : TempDirTest("velix-dict") {}
};

// Encodes the decoded text as it would be stored, then reads entry lines until atEnd, so the cases
// can be written as plain bytes. An empty input yields no line at all.
std::vector<std::string> entryLines(const std::string& decoded) {
    std::string stored = scramble(decoded);
    DictLineReader reader(stored);
    std::vector<std::string> lines;
    while (!reader.atEnd())
        lines.push_back(reader.readEntryLine());
    return lines;
}

} // namespace

TEST(DictEncode, AddsTheOffsetAndWrapsWithinOneByte) {
    EXPECT_EQ(DictScrambleOffset, 0x5A);
    EXPECT_EQ(EncodeDictLine(""), "");
    // Each byte is stored as its value plus DictScrambleOffset, modulo 256. 'A' is 0x41, and
    // adding 0x5A gives 0x9B. 0xA6 plus 0x5A is 0x100, which wraps to 0x00.
    EXPECT_EQ(EncodeDictLine("A"), "\x9B");
    EXPECT_EQ(EncodeDictLine("\xA6"s), "\x00"s);
    EXPECT_EQ(EncodeDictLine("\xFF\x00\n\r"s), "\x59\x5A\x64\x67"s);

    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    // The encoding keeps the length and is undone by subtracting the offset, so this sweep over
    // all 256 byte values checks both directions.
    const std::string stored = EncodeDictLine(every);
    ASSERT_EQ(stored.size(), every.size());
    EXPECT_EQ(stored, scramble(every));
    EXPECT_EQ(unscramble(stored), every);
}

// The first line is accepted when it sorts at or before the expected header, with bytes compared
// as unsigned. Any prefix passes, and one byte more fails even when it is NUL. A byte of 0x80 or
// above sorts after every ASCII byte. So "Dictionary" passes because 'D' sorts before 'V', and "W"
// fails.
TEST(DictHeaderTest, AcceptsWhatSortsAtOrBeforeTheHeader) {
    struct Case {
        const char* name;
        std::string line;
        bool accepted;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"exact", "Velix higher 1.6", true},
        {"older version", "Velix higher 1.5", true},
        {"newer version", "Velix higher 1.7", false},
        {"one more character", "Velix higher 1.6 ", false},
        {"a NUL after the header is one more byte", "Velix higher 1.6\0"s, false},
        {"a NUL inside sorts low", "Velix\0higher 1.9"s, true},
        {"prefix", "Velix higher 1.", true},
        {"upper case sorts before lower", "Velix Higher 9", true},
        {"later first letter", "W", false},
        {"high byte sorts after ASCII", "\xC3\x89", false},
        {"high byte late in the line", "Velix higher 1.\xB6", false},
        {"other text before", "Dictionary", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dictHeaderAccepted(c.line), c.accepted) << c.name;
}

// Lines end at CR, and LF is dropped wherever it stands. LF CR ends a line, but CR LF leaves the
// LF to open the next line. So "a\r\nb\r\n" reads "a", then "b" with its LF dropped, then a last
// line holding only the LF, which is empty. A trailing terminator adds no extra line, and an
// unterminated last line is still read.
TEST(DictLineReader, ReadsLinesByTheirTerminators) {
    struct Case {
        const char* name;
        std::string decoded;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"LF CR ends a line", "a\n\rb\n\r", {"a", "b"}},
        {"LF inside a line is dropped", "wo\nrd\n\r", {"word"}},
        {"last line without terminator", "a\n\rbc", {"a", "bc"}},
        {"CR LF leaves a last empty line", "a\r\nb\r\n", {"a", "b", ""}},
        {"lone LF is an empty line", "\n", {""}},
        {"empty lines", "\r\r", {"", ""}},
        {"NUL is data", "a\0b\n\r\0"s, {"a\0b"s, "\0"s}},
        {"# and $ stay", "a#b$c\r", {"a#b$c"}},
        {"every other byte stays", "\x01\x7F\x80\xFF\r", {"\x01\x7F\x80\xFF"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryLines(c.decoded), c.lines) << c.name;
    EXPECT_TRUE(entryLines("").empty());
}

// The header line drops only LF and keeps '$' and '#'. The preamble line also drops '$', so
// "x$y$#" reads "xy#". skipLine passes over "last" even without a terminator, and reading past the
// end returns an empty line.
TEST(DictLineReader, LineKindsDropTheirOwnCharacters) {
    const std::string stored = scramble("a$b#\nc\rx$y$#\r$\n\rlast");
    DictLineReader reader(stored);
    EXPECT_EQ(reader.readHeaderLine(), "a$b#c");
    EXPECT_EQ(reader.readPreambleLine(), "xy#");
    EXPECT_EQ(reader.readPreambleLine(), "");
    reader.skipLine();
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readEntryLine(), "");
}

// The first '#' splits the word from the translation, and any later '#' stays in the translation.
// A line without '#' is all word. endedWithSeparatorAtEnd is set only when the last, unterminated
// line ends in '#'. "w#" and "w##" set it, but "w#\n" does not, because its final byte is the LF,
// even though the LF is dropped from the cells.
TEST(DictLineReader, SplitsEditorLinesIntoTwoCells) {
    struct Case {
        const char* name;
        std::string decoded;
        DictRow cells;
        bool separatorAtEnd;
    };
    const Case cases[] = {
        {"word and translation", "w#t\n\r", {"w", "t"}, false},
        {"both empty", "#\n\r", {"", ""}, false},
        {"no separator", "w\n\r", {"w", ""}, false},
        {"empty line", "\n\r", {"", ""}, false},
        {"empty word", "#t\r", {"", "t"}, false},
        {"further cells stay in the translation", "w#t#u#\r", {"w", "t#u#"}, false},
        {"LF dropped in both cells", "w\no#t\nr\n\r", {"wo", "tr"}, false},
        {"last line ending #", "w#", {"w", ""}, true},
        {"last line ending ##", "w##", {"w", "#"}, true},
        {"last line ending # then LF", "w#\n", {"w", ""}, false},
        {"last line without #", "w#t", {"w", "t"}, false},
    };
    for (const Case& c : cases) {
        const std::string stored = scramble(c.decoded);
        DictLineReader reader(stored);
        const DictLineReader::EditorLine line = reader.readEditorLine();
        EXPECT_EQ(line.cells, c.cells) << c.name;
        EXPECT_EQ(line.endedWithSeparatorAtEnd, c.separatorAtEnd) << c.name;
        EXPECT_TRUE(reader.atEnd()) << c.name;
    }
}

TEST(DictEditorReader, ReadsEveryEntryLineAsARow) {
    struct Case {
        const char* name;
        std::string decoded;
        std::optional<DictFailure> failure;
        std::vector<DictRow> rows;
    };
    // A CR LF file gains a last empty row, because its final LF forms a line of its own after the
    // last CR.
    const Case cases[] = {
        {"zero bytes", "", NoFailure, {}},
        {"header without terminator", "Velix higher 1.6", NoFailure, {}},
        {"only the three header lines", Preamble, NoFailure, {}},
        {"empty first line", "\n\r\n\r\n\rw#t\n\r", NoFailure, {{"w", "t"}}},
        {"older header", "Velix higher 1.5\rfree\r$\ra#b\r", NoFailure, {{"a", "b"}}},
        {"bad header", "Velix higher 1.7\n\r\n\r$\n\rw#t\n\r", DictFailure::BadHeader, {}},
        {"one empty entry line", Preamble + "\n\r", NoFailure, {{"", ""}}},
        {"rows in order",
         Preamble + "a#1\n\rb#2\n\r#\n\r",
         NoFailure,
         {{"a", "1"}, {"b", "2"}, {"", ""}}},
        {"last line without terminator",
         Preamble + "a#1\n\rb#2",
         NoFailure,
         {{"a", "1"}, {"b", "2"}}},
        {"last line ending # is no row", Preamble + "a#1\n\rb#", NoFailure, {{"a", "1"}}},
        {"last line of a lone # is no row", Preamble + "a#1\n\r#", NoFailure, {{"a", "1"}}},
        {"terminated line ending # is a row", Preamble + "a#\n\r", NoFailure, {{"a", ""}}},
        {"CR LF file has an extra empty row",
         "Velix higher 1.6\r\n\r\n$\r\na#1\r\nb#2\r\n",
         NoFailure,
         {{"a", "1"}, {"b", "2"}, {"", ""}}},
        {"NUL in a cell", Preamble + "a\0b#\0\n\r"s, NoFailure, {{"a\0b"s, "\0"s}}},
        {"line 2 and 3 may hold anything", "\rfree # text\rx$y#z\ra#b\r", NoFailure, {{"a", "b"}}},
    };
    for (const Case& c : cases) {
        const auto dict = parseDictForEditor(scramble(c.decoded));
        EXPECT_EQ(failureKind(dict), c.failure) << c.name;
        EXPECT_EQ(valueOr(dict), c.rows) << c.name;
    }
}

TEST(DictEditorReader, ToleratesHugeInput) {
    // A first line of 1 MB: judged by its bytes, however long.
    EXPECT_EQ(failureKind(parseDictForEditor(scramble(std::string(1 << 20, 'A')))), NoFailure);
    // A first line of 'A's sorts before the header and passes, and one of 'z's sorts after it and
    // is refused, whatever the length.
    EXPECT_EQ(failureKind(parseDictForEditor(scramble(std::string(1 << 20, 'z')))),
              DictFailure::BadHeader);
    const auto longHeader = parseDictForEditor(scramble(std::string(1 << 20, 'A') + "\r\r\rw#t"));
    EXPECT_EQ(valueOr(longHeader), (std::vector<DictRow>{{"w", "t"}}));

    // Ten million lines: every one is a row, none is lost or capped.
    std::string manyLines = scramble(Preamble);
    // The appended byte is CR as stored, so each one ends an empty entry line, which is read as a
    // row of two empty cells.
    manyLines.append(10'000'000, scramble("\r")[0]);
    const auto many = parseDictForEditor(manyLines);
    ASSERT_EQ(failureKind(many), NoFailure);
    EXPECT_EQ(many->size(), 10'000'000u);
    EXPECT_EQ(many->back(), (DictRow{"", ""}));
}

// The writer puts out the header, an empty line and a line holding '$', then each row as word, '#'
// and translation. Every line ends with LF CR, and the whole is encoded after that.
TEST(DictWriter, WritesOneRowByteExact) {
    const std::string expected = "Velix higher 1.6\n\r\n\r$\n\rword#перевод\n\r";
    const std::string file = buildDictFile({{"word", "перевод"}});
    EXPECT_EQ(file, scramble(expected));
    EXPECT_EQ(unscramble(file), expected);
}

// With no rows, the writer still writes one empty entry line, which is why reading it back gives
// one empty row.
TEST(DictWriter, WritesAnEmptyEntryLineForNoRows) {
    EXPECT_EQ(buildDictFile({}), scramble("Velix higher 1.6\n\r\n\r$\n\r\n\r"));
}

TEST(DictWriter, WritesLines2And3WhenGiven) {
    EXPECT_EQ(buildDictFile({{"", ""}, {"a", "b"}}, "free", "x", "y"),
              scramble("Velix higher 1.6\n\rfree\n\rx$y\n\r#\n\ra#b\n\r"));
}

TEST(DictRoundTrip, GivesBackTheSameRows) {
    std::vector<DictRow> rows = {
        {"word", "перевод"},
        {"", ""},
        {"only word", ""},
        {"", "only translation"},
        {std::string(1000, 'w'), std::string(1000, 't')},
        {"hash", "in # the # translation"},
        {"trailing", "hash#"},
        {"invalid \xFF\xFE UTF-8 \xC3", "\x80 lone continuation"},
        {"NUL\0inside"s, "$ dollar $"},
        {"\x01\x7F\xA5\xA6\xA7", "\xF0\x9F\x98\x80"},
    };
    // Every byte survives the trip: invalid UTF-8, NUL, '$', and '#' inside the translation. Only
    // a '#' in the word does not survive, as the test below shows.
    const auto back = parseDictForEditor(buildDictFile(rows));
    EXPECT_EQ(failureKind(back), NoFailure);
    EXPECT_EQ(valueOr(back), rows);
}

TEST(DictRoundTrip, KeepsOneHundredThousandRows) {
    std::vector<DictRow> rows;
    rows.reserve(100'000);
    for (int i = 0; i < 100'000; ++i)
        rows.push_back({"word " + std::to_string(i), "перевод #" + std::to_string(i * 7)});
    const auto back = parseDictForEditor(buildDictFile(rows));
    EXPECT_EQ(failureKind(back), NoFailure);
    EXPECT_EQ(valueOr(back), rows);
}

TEST(DictRoundTrip, NoRowsComeBackAsOneEmptyRow) {
    EXPECT_EQ(valueOr(parseDictForEditor(buildDictFile({}))), (std::vector<DictRow>{{"", ""}}));
}

TEST(DictRoundTrip, HashInTheWordMovesIntoTheTranslation) {
    // The format has no escape: the first "#" on the line ends the word.
    EXPECT_EQ(valueOr(parseDictForEditor(buildDictFile({{"a#b", "c"}}))),
              (std::vector<DictRow>{{"a", "b#c"}}));
}

TEST(DictEntries, RowsWithBothCellsEmptyHoldNoEntry) {
    const std::vector<DictRow> rows = {{"", ""},  {"a", ""},  {"", ""},
                                       {"", "b"}, {"c", "d"}, {"", ""}};
    // entriesOf keeps, in order, the rows with at least one non-empty cell, and a blank counts as
    // text.
    EXPECT_EQ(entriesOf(rows), (std::vector<DictRow>{{"a", ""}, {"", "b"}, {"c", "d"}}));
    EXPECT_TRUE(entriesOf({{"", ""}, {"", ""}}).empty());
    struct Case {
        const char* name;
        std::vector<DictRow> a;
        std::vector<DictRow> b;
        bool same;
    };
    const Case cases[] = {
        {"both without rows", {}, {}, true},
        {"empty rows only", {{"", ""}}, {}, true},
        {"empty rows between and after", rows, {{"a", ""}, {"", "b"}, {"c", "d"}}, true},
        {"one cell differs", {{"a", "b"}}, {{"a", "c"}}, false},
        {"an entry more", {{"a", "b"}}, {{"a", "b"}, {"", "x"}}, false},
        {"the same entries in another order",
         {{"a", ""}, {"b", ""}},
         {{"b", ""}, {"a", ""}},
         false},
        {"a space is text", {{" ", ""}}, {}, false},
        {"text moved from one cell to the other", {{"ab", "c"}}, {{"a", "bc"}}, false},
        {"a word moved to the next row", {{"a", ""}, {"b", ""}}, {{"", ""}, {"ab", ""}}, false},
        {"a cell and the next row's", {{"a", "b"}, {"c", "d"}}, {{"a", "bc"}, {"", "d"}}, false},
    };
    // The digest covers only those entries. Empty rows anywhere leave it unchanged, but the order,
    // the cell contents and where a text is split between cells or rows all change it.
    for (const Case& c : cases)
        EXPECT_EQ(entriesDigest(c.a) == entriesDigest(c.b), c.same) << c.name;
}

// Returns the indexes, in order, of the rows whose word holds '#'. These are the rows that come
// back changed after a save and reload. A '#' only in the translation is not reported.
TEST(DictEntries, WordsHoldingAHashAreFound) {
    EXPECT_TRUE(rowsWithHashInWord({}).empty());
    EXPECT_TRUE(rowsWithHashInWord({{"a", "b#c"}, {"", "#"}}).empty());
    EXPECT_EQ(rowsWithHashInWord({{"#", ""}, {"a", "b"}, {"C#", "язык"}, {"x##", "#"}}),
              (std::vector<std::size_t>{0, 2, 3}));
}

using DictFiles = TempDir;

// Unlike buildDictFile, writeDict leaves empty rows out of the file. reasonOf gives an empty text
// on success, so each write is asserted before its file is read.
TEST_F(DictFiles, WriteDictLeavesOutRowsWithoutAnEntry) {
    const std::string path = (dir / "mine.lofw").string();
    ASSERT_EQ(
        reasonOf(writeDict(path, {{"", ""}, {"cat", "кошка"}, {"", ""}, {"", "только"}, {"", ""}})),
        "");
    EXPECT_EQ(unscramble(readRaw(path)), Preamble + "cat#кошка\n\r#только\n\r");
    // Without any entry the file still holds its one, empty, entry line.
    ASSERT_EQ(reasonOf(writeDict(path, {{"", ""}, {"", ""}})), "");
    EXPECT_EQ(unscramble(readRaw(path)), Preamble + "\n\r");
}

// The file on disk is exactly buildDictFile of the rows, and reading it back returns those rows
// unchanged.
TEST_F(DictFiles, WriteThenReadBack) {
    const std::string path = (dir / "mine.lofw").string();
    const std::vector<DictRow> rows = {{"cat", "кошка"}, {"dog", "собака"}};
    ASSERT_EQ(reasonOf(writeDict(path, rows)), "");
    EXPECT_EQ(readRaw(path), buildDictFile(rows));
    const auto back = readDictForEditor(path);
    EXPECT_EQ(failureKind(back), NoFailure);
    EXPECT_EQ(valueOr(back), rows);

    // Saving again replaces the whole file, shorter this time.
    ASSERT_EQ(reasonOf(writeDict(path, {{"x", "y"}})), "");
    EXPECT_EQ(valueOr(readDictForEditor(path)), (std::vector<DictRow>{{"x", "y"}}));
}

// The umask is fixed at 022 for this test only, so the expected mode 0644 does not depend on the
// environment. Setting 0600 before the second save checks that an existing file keeps its mode
// rather than getting it reset.
TEST_F(DictFiles, ANewDictionaryIsReadableByAllUnderTheUsualUmask) {
    const velix::testing::ScopedUmask usual(022);
    const fs::path path = dir / "new.lofw";
    ASSERT_EQ(reasonOf(writeDict(path.string(), {{"cat", "кошка"}})), "");
    EXPECT_EQ(velix::testing::fileMode(path), 0644);
    // A later save keeps what the user made of it.
    fs::permissions(path, fs::perms(0600));
    ASSERT_EQ(reasonOf(writeDict(path.string(), {{"dog", "собака"}})), "");
    EXPECT_EQ(velix::testing::fileMode(path), 0600);
}

// A write into a missing folder fails with a reason and creates nothing, not even the missing
// folder. That is why dir later holds only folder.lofw.
TEST_F(DictFiles, FailedWriteKeepsWhatWasThere) {
    const fs::path noDir = dir / "missing" / "d.lofw";
    const auto refused = writeDict(noDir.string(), {{"a", "b"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().empty());
    EXPECT_FALSE(fs::exists(noDir));

    // A write onto a folder of that name fails and leaves the folder and the file inside it as
    // they were.
    const fs::path folder = dir / "folder.lofw";
    fs::create_directory(folder);
    writeRaw(folder / "inside", "keep");
    const auto onAFolder = writeDict(folder.string(), {{"a", "b"}});
    ASSERT_FALSE(onAFolder.ok());
    EXPECT_FALSE(onAFolder.error().empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(readRaw(folder / "inside"), "keep");
    // Nothing is left beside the target either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A missing file, a folder and the empty path all report OpenFailed. A zero-byte file opens and
// reads as no rows with no failure, just as zero bytes do in the codec.
TEST_F(DictFiles, OpenFailuresAreReported) {
    EXPECT_EQ(failureKind(readDictForEditor((dir / "absent.lofw").string())),
              DictFailure::OpenFailed);
    fs::create_directory(dir / "dir.lofw");
    EXPECT_EQ(failureKind(readDictForEditor((dir / "dir.lofw").string())), DictFailure::OpenFailed);
    EXPECT_EQ(failureKind(readDictForEditor("")), DictFailure::OpenFailed);

    const fs::path empty = dir / "empty.lofw";
    writeRaw(empty, "");
    const auto zero = readDictForEditor(empty.string());
    EXPECT_EQ(failureKind(zero), NoFailure);
    EXPECT_TRUE(valueOr(zero).empty());
}

// resize_file grows each file past the limit while its first bytes stay a valid dictionary or
// nothing, so size alone must cause TooLarge. One byte over EditorMaxFileBytes is refused with no
// rows, and so is a file of 2 shifted left 30 bits, 2 GiB.
TEST_F(DictFiles, FilesBeyondTheEditorLimitAreRefusedUnread) {
    // Sparse files: their size costs nothing on disk.
    const fs::path big = dir / "big.lofw";
    writeRaw(big, buildDictFile({{"a", "b"}}));
    fs::resize_file(big, EditorMaxFileBytes + 1);
    const auto refused = readDictForEditor(big.string());
    EXPECT_EQ(failureKind(refused), DictFailure::TooLarge);
    EXPECT_TRUE(valueOr(refused).empty());

    const fs::path huge = dir / "huge.lofw";
    writeRaw(huge, "");
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    EXPECT_EQ(failureKind(readDictForEditor(huge.string())), DictFailure::TooLarge);
}

// Each fixture is copied into dir and read from there. dict_sample must also be rebuilt byte for
// byte by buildDictFile from its own rows, empty row included.
TEST_F(DictFiles, FixturesReadAsStored) {
    const auto copy = [this](const char* name) {
        return velix::testing::copyFixture(name, dir).string();
    };
    struct Case {
        const char* file;
        std::optional<DictFailure> failure;
        std::vector<DictRow> rows;
    };
    // dict_crlf ends with an extra empty row for the same reason as the CR LF case of the
    // byte-level reader.
    const Case cases[] = {
        {"dict_sample.lofw",
         NoFailure,
         {{"apple", "яблоко"}, {"house", "дом"}, {"", ""}, {"tea", "чай#напиток"}}},
        {"dict_crlf.lofw", NoFailure, {{"one", "1"}, {"two", "2"}, {"", ""}}},
        {"dict_bad_header.lofw", DictFailure::BadHeader, {}},
        {"dict_only_header.lofw", NoFailure, {}},
        {"dict_no_terminator.lofw", NoFailure, {{"one", "1"}, {"two", "2"}}},
        {"dict_trailing_cell.lofw", NoFailure, {{"one", "1"}}},
    };
    for (const Case& c : cases) {
        const auto dict = readDictForEditor(copy(c.file));
        EXPECT_EQ(failureKind(dict), c.failure) << c.file;
        EXPECT_EQ(valueOr(dict), c.rows) << c.file;
    }
    // The sample is exactly what the writer makes of its rows.
    const std::string sampleCopy = copy("dict_sample.lofw");
    const auto sample = readDictForEditor(sampleCopy);
    EXPECT_EQ(buildDictFile(valueOr(sample)), readRaw(sampleCopy));
}
