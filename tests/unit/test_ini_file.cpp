// The INI object: integers, the text rules of reading, the in-place writes,
// the exact text form, and opening and writing real files.
#include "core/IniFile.h"

#include "support/Outcome.h"
#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

using velix::core::IniFile;
using velix::core::parseIniInteger;
using velix::testing::readRaw;
using velix::testing::reasonOf;
using velix::testing::writeRaw;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Gives each test its own scratch directory `dir` from TempDirTest, named with the prefix
// "velix-ini".
class IniFileOnDisk : public velix::testing::TempDirTest {
  protected:
    IniFileOnDisk() : TempDirTest("velix-ini") {}
    // Returns the bare names of everything directly in `dir`, in the iterator's order. The tests
    // compare it with a one-name vector, so order does not matter, and any leftover temporary file
    // shows up.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// ---------------------------------------------------------------- integers

struct IntegerCase {
    std::string text;
    // An empty optional means the text must be rejected.
    std::optional<std::int32_t> expected;
};

// Decimal allows one sign and leading zeros, and the result must fit in an int32. "$" hex allows
// up to 32 significant bits, read as a two's-complement pattern: "$FFFFFFFF" is -1, "-$FFFFFFFF"
// negates that to 1, "$0000000000FF" passes and "$100000000" fails. Surrounding blanks, "0x", a
// sign after "$", fractions, exponents, non-ASCII digits and a trailing NUL all give no value.
TEST(ParseIniInteger, AcceptsSignedDecimalAndDollarHexOnly) {
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::vector<IntegerCase> cases = {
        {"0", 0},
        {"18", 18},
        {"+18", 18},
        {"-18", -18},
        {"-0", 0},
        {"0000012", 12},
        {"$12", 18},
        {"$ff", 255},
        {"$00C08000", 0x00C08000},
        {"-$10", -16},
        {"+$10", 16},
        {"2147483647", max},
        {"-2147483648", min},
        {"$7FFFFFFF", max},
        // Hex gives a 32-bit pattern, as the Delphi reader does.
        {"$FFFFFFFF", -1},
        {"$80000000", min},
        {"$0000000000FF", 255},
        {"-$FFFFFFFF", 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"-$", std::nullopt},
        {"$-1", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"0x10", std::nullopt},
        {"$1G", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"\xef\xbc\x91", std::nullopt}, // full-width digit one
        {"1\0"s, std::nullopt},
    };
    // Streaming the text into the message names the failing case.
    for (const IntegerCase& c : cases)
        EXPECT_EQ(parseIniInteger(c.text), c.expected) << "text: \"" << c.text << '"';
}

// ---------------------------------------------------------------- reading

TEST(IniFileRead, AnyLineEndingGivesTheSameContent) {
    // CR LF after every line, and an empty line before each header except the first.
    const std::string expected = "[A]\r\nk=1\r\nm=2\r\n\r\n[B]\r\nn=3\r\n";
    // The inputs use LF, CR LF, lone CR, and a mix that includes "\n\r" and no final break. Empty
    // lines are dropped, so all four give the same sections.
    for (const std::string& text :
         {"[A]\nk=1\nm=2\n[B]\nn=3"s, "[A]\r\nk=1\r\nm=2\r\n[B]\r\nn=3\r\n"s,
          "[A]\rk=1\rm=2\r[B]\rn=3\r"s, "[A]\r\nk=1\nm=2\r[B]\n\rn=3"s}) {
        IniFile ini = IniFile::parse(text);
        EXPECT_EQ(ini.text(), expected) << text;
        EXPECT_EQ(ini.readInteger("B", "n", 0), 3);
    }
}

// Blanks and control bytes such as \x01, \x0c, \x1f and \x7f come off both ends of the line, and
// off the name and the value around "=". Inner spaces stay. A line left empty vanishes, and "Dic="
// reads as "" rather than the default.
TEST(IniFileRead, LinesAreStrippedOfBlanksAndControlCharacters) {
    IniFile ini = IniFile::parse(" \t[TextOut]\x01 \n"
                                 "\t  Size \t=\t 12 \x7f\n"
                                 "Font =  Tahoma Bold\x1f\n"
                                 "\x0c\n"
                                 "Dic=\n");
    EXPECT_EQ(ini.readInteger("TextOut", "Size", 0), 12);
    EXPECT_EQ(ini.readString("TextOut", "Font", ""), "Tahoma Bold");
    EXPECT_EQ(ini.readString("TextOut", "Dic", "default"), "");
    EXPECT_EQ(ini.text(), "[TextOut]\r\nSize=12\r\nFont=Tahoma Bold\r\nDic=\r\n");
}

// A trimmed line of two or more bytes that starts with "[" and ends with "]" is a header. Its name
// is kept byte for byte, spaces and inner "]" included. Any other line without "=" comes back as
// "=" plus the line, and "[X]=1" is key "[X]" with value "1".
TEST(IniFileRead, WhatMakesASectionHeader) {
    // Each line is tried alone after a [S] section: which sections result.
    struct Case {
        std::string line;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"[X]", "[S]\r\n\r\n[X]\r\n"},
        {"  [X]  ", "[S]\r\n\r\n[X]\r\n"},
        {"[]", "[S]\r\n\r\n[]\r\n"},
        {"[ X ]", "[S]\r\n\r\n[ X ]\r\n"},
        {"[a]b]", "[S]\r\n\r\n[a]b]\r\n"},
        {"[X", "[S]\r\n=[X\r\n"},
        {"X]", "[S]\r\n=X]\r\n"},
        {"[", "[S]\r\n=[\r\n"},
        {"]", "[S]\r\n=]\r\n"},
        {"[X]=1", "[S]\r\n[X]=1\r\n"},
    };
    // Under an existing [S], a header shows as a new section with a blank line before it; anything
    // else shows as a line of [S].
    for (const Case& c : cases)
        EXPECT_EQ(IniFile::parse("[S]\n" + c.line + "\n").text(), c.text) << c.line;
}

// Only the UTF-8 mark at offset zero is dropped; if it were kept, "[TextOut]" would not start with
// "[" and so would not be a header. Before "k" the same bytes join the key name, so "k" is missing
// and 0 comes back.
TEST(IniFileRead, AByteOrderMarkAtTheStartIsNotPartOfTheText) {
    // As a Windows text editor saves the file: the first section keeps its keys.
    const IniFile ini = IniFile::parse("\xEF\xBB\xBF[TextOut]\r\nSize=40\r\n");
    EXPECT_EQ(ini.readInteger("TextOut", "Size", 0), 40);
    EXPECT_EQ(ini.text(), "[TextOut]\r\nSize=40\r\n");
    // Anywhere else the bytes are content.
    EXPECT_EQ(IniFile::parse("[S]\n\xEF\xBB\xBFk=1\n").readInteger("S", "k", 0), 0);
}

// Before the first header, only lines that start with ";" once trimmed survive, in place.
// "Size=99" and the stray text are dropped. Under [TextOut], ";Size=50" is a comment, so Size
// reads 20.
TEST(IniFileRead, CommentsStayWhereTheyStoodAndOtherLinesBeforeTheFirstSectionGo) {
    IniFile ini = IniFile::parse("; head comment\n"
                                 "Size=99\n"
                                 "stray text\n"
                                 "  ;indented comment\n"
                                 "[TextOut]\n"
                                 ";Size=50\n"
                                 "Size=20\n"
                                 "; tail of TextOut\n"
                                 "[General]\n"
                                 "; only a comment\n");
    EXPECT_EQ(ini.readInteger("TextOut", "Size", 0), 20);
    // The blank line before [General] comes after TextOut's trailing comment.
    EXPECT_EQ(ini.text(), "; head comment\r\n"
                          ";indented comment\r\n"
                          "[TextOut]\r\n"
                          ";Size=50\r\n"
                          "Size=20\r\n"
                          "; tail of TextOut\r\n"
                          "\r\n"
                          "[General]\r\n"
                          "; only a comment\r\n");
}

// "= x" has an empty key, and an empty key never matches, so value() finds nothing and readString
// gives "d". Lines without a key return as "=" plus their trimmed text, which reads back the same.
TEST(IniFileRead, ALineWithoutEqualsNeverMatchesAndComesBackWithEqualsInFront) {
    IniFile ini = IniFile::parse("[S]\nlonely words\n= x\nk=v\n");
    EXPECT_FALSE(ini.value("S", "lonely words"));
    EXPECT_FALSE(ini.value("S", ""));
    EXPECT_EQ(ini.readString("S", "", "d"), "d");
    EXPECT_EQ(ini.readString("S", "k", ""), "v");
    EXPECT_EQ(ini.text(), "[S]\r\n=lonely words\r\n=x\r\nk=v\r\n");
}

// "[textout]" is a second copy of [TextOut]. Lookups stop at the first copy and at its first Size,
// giving 10.
TEST(IniFileRead, TheFirstOccurrenceOfASectionAndOfAKeyCounts) {
    IniFile ini = IniFile::parse("[TextOut]\nSize=10\nSize=11\n[Other]\nSize=1\n"
                                 "[textout]\nSize=12\nDelay=7\n");
    EXPECT_EQ(ini.readInteger("TextOut", "Size", 0), 10);
    // Delay only exists in the second TextOut: the first section is the one read.
    EXPECT_EQ(ini.readInteger("TextOut", "Delay", 3), 3);
}

// Only A–Z fold; the UTF-8 bytes of "Ä" and "ä" must match exactly.
TEST(IniFileRead, NamesMatchWithoutRegardToAsciiCaseOnly) {
    IniFile ini = IniFile::parse("[textout]\nsIZE=12\n[Ärger]\nÄ=1\n");
    EXPECT_EQ(ini.readInteger("TEXTOUT", "Size", 0), 12);
    EXPECT_EQ(ini.readInteger("TextOut", "size", 0), 12);
    EXPECT_EQ(ini.readInteger("Ärger", "Ä", 0), 1);
    // UTF-8 letters are bytes, not folded.
    EXPECT_EQ(ini.readInteger("äRGER", "Ä", 0), 0);
    EXPECT_EQ(ini.readInteger("Ärger", "ä", 0), 0);
}

// A value of two or more bytes that starts and ends with the same quote, ' or ", loses that one
// pair on reading. A lone quote, mixed quotes, or a quote at only one end stays, and "\"\"x\"\""
// reads as "\"x\"".
TEST(IniFileRead, AFramingPairOfEqualQuotesComesOff) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"\"Times New Roman\"", "Times New Roman"},
        {"'Arial'", "Arial"},
        {"\" padded \"", " padded "},
        {"\"\"", ""},
        {"''", ""},
        {"\"", "\""},
        {"'", "'"},
        {"\"mixed'", "\"mixed'"},
        {"\"a\"b\"", "a\"b"},
        {"\"\"x\"\"", "\"x\""},
        {"a\"", "a\""},
    };
    for (const Case& c : cases) {
        IniFile ini = IniFile::parse("[S]\nk=" + c.stored + "\n");
        EXPECT_EQ(ini.readString("S", "k", "default"), c.read) << c.stored;
        // Reading never changes what is written back.
        EXPECT_EQ(ini.text(), "[S]\r\nk=" + c.stored + "\r\n");
    }
}

// An empty string value comes back as "", but readInteger falls back on an empty or unparsable
// value. Integers lose framing quotes first and then accept "$" hex, so "\"2\"" is 2 and "$12" is
// 18.
TEST(IniFileRead, DefaultsOnlyWhereTheValueCannotBeUsed) {
    IniFile ini = IniFile::parse("[TextOut]\nFont=\nSize=\nDelay=abc\nAlpha=$12\nStyle=\"2\"\n");
    EXPECT_EQ(ini.readString("TextOut", "Font", "Tahoma"), "");
    EXPECT_EQ(ini.readString("TextOut", "Missing", "Tahoma"), "Tahoma");
    EXPECT_EQ(ini.readString("NoSection", "Font", "Tahoma"), "Tahoma");
    EXPECT_EQ(ini.readInteger("TextOut", "Size", 18), 18);
    EXPECT_EQ(ini.readInteger("TextOut", "Delay", 15), 15);
    EXPECT_EQ(ini.readInteger("TextOut", "Alpha", 100), 18);
    EXPECT_EQ(ini.readInteger("TextOut", "Style", 0), 2);
    EXPECT_EQ(ini.readInteger("TextOut", "Missing", -7), -7);
}

// A trailing backslash joins no lines and is not removed.
TEST(IniFileRead, ABackslashAtALineEndIsAnOrdinaryByte) {
    IniFile ini = IniFile::parse("[General]\nDic=C:\\words\\\nFont=x\\\n");
    EXPECT_EQ(ini.readString("General", "Dic", ""), "C:\\words\\");
    EXPECT_EQ(ini.readString("General", "Font", ""), "x\\");
}

// The NUL inside "[S\0]" stays in the section name, the NUL ending "k\0" is trimmed, and the value
// keeps its inner NUL. The written form must reparse to itself.
TEST(IniFileRead, AnyBytesAreContent) {
    const std::string bytes = "[S\0]\nk\0=v\0\xff\n\xfe\xff\n"s;
    IniFile ini = IniFile::parse(bytes);
    // NUL is a control character: it comes off the ends of names, not the middle.
    EXPECT_EQ(ini.readString("S\0"s, "k", ""), "v\0\xff"s);
    EXPECT_EQ(IniFile::parse(ini.text()).text(), ini.text());
}

// ---------------------------------------------------------------- writing

TEST(IniFileWrite, ChangesTheFirstMatchInPlaceAndKeepsItsName) {
    // The write goes to the first section and the first key that match without regard to case.
    // That line keeps its spelling "size", and the later duplicates stay untouched.
    IniFile ini = IniFile::parse("[TextOut]\nsize=10\nSize=11\nUnknown=u\n[textout]\nsize=12\n");
    ASSERT_TRUE(ini.writeInteger("TEXTOUT", "Size", 72));
    EXPECT_EQ(ini.text(),
              "[TextOut]\r\nsize=72\r\nSize=11\r\nUnknown=u\r\n\r\n[textout]\r\nsize=12\r\n");
}

// A missing key goes after its section's last line, trailing comment included, in the order the
// writes happen. A missing section goes at the end behind a blank line. Names keep the caller's
// spelling.
TEST(IniFileWrite, AppendsAMissingKeyToItsSectionAndAMissingSectionToTheFile) {
    IniFile ini = IniFile::parse("; top\n[TextOut]\nFont=Tahoma\n; last line of TextOut\n"
                                 "[General]\nDic=a.lofw\n");
    ASSERT_TRUE(ini.writeInteger("textout", "Size", 18));
    ASSERT_TRUE(ini.writeInteger("Status", "WordCount", 7));
    ASSERT_TRUE(ini.writeString("TextOut", "Color", "clWhite"));
    EXPECT_EQ(ini.text(), "; top\r\n"
                          "[TextOut]\r\n"
                          "Font=Tahoma\r\n"
                          "; last line of TextOut\r\n"
                          "Size=18\r\n"
                          "Color=clWhite\r\n"
                          "\r\n"
                          "[General]\r\n"
                          "Dic=a.lofw\r\n"
                          "\r\n"
                          "[Status]\r\n"
                          "WordCount=7\r\n");
}

// Stray text and blank lines before any header leave nothing, so text() is empty; a lone comment
// survives.
TEST(IniFileWrite, TheTextOfNothingIsEmpty) {
    EXPECT_EQ(IniFile().text(), "");
    EXPECT_EQ(IniFile::parse("stray\n\n  \r\n").text(), "");
    EXPECT_EQ(IniFile::parse(";only\n").text(), ";only\r\n");
}

// Quotes are added when the bare value would read back differently: blanks or control bytes at an
// end would be trimmed, a framing pair would be stripped, or a line starting "[" and ending "]"
// would be taken for a header. "=", ";" and a lone quote need no quotes. The reparse checks that
// each value reads back exactly.
TEST(IniFileWrite, ValuesThatWouldReadBackDifferentlyAreStoredInQuotes) {
    struct Case {
        std::string key;
        std::string value;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"k", "plain value", "k=plain value"},
        {"k", "", "k="},
        {"k", "a=b", "k=a=b"},
        {"k", "; not a comment", "k=; not a comment"},
        {"k", "\"", "k=\""},
        {"k", " leading", "k=\" leading\""},
        {"k", "trailing ", "k=\"trailing \""},
        {"k", "tab\t", "k=\"tab\t\""},
        {"k", "\x01", "k=\"\x01\""},
        {"k", "\"framed\"", "k=\"\"framed\"\""},
        {"k", "'framed'", "k=\"'framed'\""},
        // The line would start with "[" and end with "]": a section header.
        {"[k", "v]", "[k=\"v]\""},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ASSERT_TRUE(ini.writeString("S", c.key, c.value)) << c.value;
        EXPECT_EQ(ini.text(), "[S]\r\n" + c.line + "\r\n");
        EXPECT_EQ(IniFile::parse(ini.text()).readString("S", c.key, "default"), c.value) << c.value;
    }
}

// A refused write returns false and changes nothing. It is refused for a line break anywhere, an
// empty key, blanks at either end of a key, "=" in a key, or ";" at its start. The "New" case
// shows that no section is added either.
TEST(IniFileWrite, RefusesWhatTheTextFormCannotHold) {
    const std::string original = "[S]\r\nk=old\r\n";
    struct Case {
        std::string section, key, value;
    };
    const std::vector<Case> cases = {
        {"S", "k", "two\nlines"}, {"S", "k", "two\rlines"}, {"S", "", "v"},   {"S", " k", "v"},
        {"S", "k ", "v"},         {"S", "a=b", "v"},        {"S", ";k", "v"}, {"S", "k\n", "v"},
        {"S\n", "k", "v"},        {"New", "k", "x\r\n"},
    };
    for (const Case& c : cases) {
        IniFile ini = IniFile::parse(original);
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.key << " = " << c.value;
        EXPECT_EQ(ini.text(), original);
    }
}

// One parse and write normalises this mix of stray lines, blanks, a lone CR, odd headers and bare
// "=". After that a second pass changes nothing, and ` a = "q" ` reads as q after trimming and
// unquoting.
TEST(IniFileWrite, TextReadAgainIsTheSameText) {
    const std::string messy = "  ; c1\nx=1\n[A]\n a = \"q\" \n\nnoeq\n[ b ]\n;c2\n[A]\nk\t=\t'v'\r"
                              "[]\n=\n==\n";
    IniFile ini = IniFile::parse(messy);
    ASSERT_TRUE(ini.writeString("b ", "new", " spaced "));
    const std::string once = ini.text();
    EXPECT_EQ(IniFile::parse(once).text(), once);
    EXPECT_EQ(IniFile::parse(once).readString("A", "a", ""), "q");
}

// ---------------------------------------------------------------- files

TEST_F(IniFileOnDisk, AMissingFileIsEmptyAndWriteOutCreatesIt) {
    // A missing file is not an error: open gives Missing and empty content, and writeOut creates
    // the file. An empty reason means success.
    IniFile ini;
    EXPECT_EQ(ini.open((dir / "velix.ini").string()), IniFile::OpenResult::Missing);
    EXPECT_EQ(ini.text(), "");
    ini.writeInteger("Status", "WordCount", 2);
    EXPECT_EQ(reasonOf(ini.writeOut()), "");
    EXPECT_EQ(readRaw(dir / "velix.ini"), "[Status]\r\nWordCount=2\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"velix.ini"}) << "no temporary file is left";
}

// Reopening replaces both content and path, so nothing of a.ini remains.
TEST_F(IniFileOnDisk, OpenReadsTheWholeFileAndReopeningForgetsTheOldContent) {
    writeRaw(dir / "a.ini", "[A]\nk=1\n");
    writeRaw(dir / "b.ini", "[B]\nk=2\n");
    IniFile ini;
    EXPECT_EQ(ini.open((dir / "a.ini").string()), IniFile::OpenResult::Loaded);
    EXPECT_EQ(ini.readInteger("A", "k", 0), 1);
    EXPECT_EQ(ini.open((dir / "b.ini").string()), IniFile::OpenResult::Loaded);
    EXPECT_EQ(ini.readInteger("A", "k", 0), 0);
    EXPECT_EQ(ini.readInteger("B", "k", 0), 2);
    EXPECT_EQ(ini.path(), (dir / "b.ini").string());
}

// Each path gets NotAFile, a reason, empty content and a failed writeOut. The final checks show
// that neither the directory nor the FIFO was replaced.
TEST_F(IniFileOnDisk, SomethingUnreadableAtThePathIsNeverReplaced) {
    // A directory, and a FIFO (which must not hang the reader either).
    fs::create_directory(dir / "velix.ini");
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    for (const char* name : {"velix.ini", "fifo.ini"}) {
        IniFile ini;
        EXPECT_EQ(ini.open((dir / name).string()), IniFile::OpenResult::NotAFile) << name;
        EXPECT_NE(ini.unreadableReason().find("это не обычный файл"), std::string::npos)
            << ini.unreadableReason();
        EXPECT_EQ(ini.text(), "");
        ini.writeInteger("Status", "WordCount", 3);
        const velix::core::Status error = ini.writeOut();
        ASSERT_FALSE(error.ok()) << name;
        EXPECT_FALSE(error.error().empty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "velix.ini"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.ini"));
}

// Opening the file succeeds but reading it fails, so open reports Unreadable. writeOut then
// refuses with the same reason plus a note, so a file whose content was never read is not replaced
// by the new text.
TEST_F(IniFileOnDisk, AFileThatCannotBeReadSaysWhyAndIsNeverReplaced) {
    // A regular file whose read fails, even for root: the process's own
    // memory, which has nothing at address 0.
    const std::string path = "/proc/self/mem";
    IniFile ini;
    EXPECT_EQ(ini.open(path), IniFile::OpenResult::Unreadable);
    EXPECT_EQ(ini.unreadableReason(),
              "не удалось прочитать \"/proc/self/mem\": ошибка ввода-вывода");
    ini.writeInteger("Status", "WordCount", 3);
    const velix::core::Status refused = ini.writeOut();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "не удалось прочитать \"/proc/self/mem\": ошибка ввода-вывода, поэтому файл не "
              "перезаписан");
}

// With only read permission the write fails: the message names the file, the old bytes stay, and
// no temporary is left. A path under a missing directory opens as Missing but cannot be written.
TEST_F(IniFileOnDisk, AnUnwritableTargetKeepsItsOldContentAndReportsWhy) {
    const std::string old = "[TextOut]\r\nSize=20\r\n";
    writeRaw(dir / "velix.ini", old);
    fs::permissions(dir / "velix.ini", fs::perms::owner_read | fs::perms::group_read);

    IniFile ini;
    ASSERT_EQ(ini.open((dir / "velix.ini").string()), IniFile::OpenResult::Loaded);
    ini.writeInteger("TextOut", "Size", 30);
    const velix::core::Status error = ini.writeOut();
    ASSERT_FALSE(error.ok());
    EXPECT_NE(error.error().find("velix.ini"), std::string::npos) << error.error();
    EXPECT_EQ(readRaw(dir / "velix.ini"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"velix.ini"});

    IniFile nowhere;
    EXPECT_EQ(nowhere.open((dir / "no such dir" / "velix.ini").string()),
              IniFile::OpenResult::Missing);
    nowhere.writeInteger("Status", "WordCount", 2);
    EXPECT_FALSE(nowhere.writeOut().ok());
}

} // namespace
