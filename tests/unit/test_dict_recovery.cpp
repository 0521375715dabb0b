// The editor's file of unsaved rows: an ordinary dictionary whose line 2
// names the dictionary the rows belong to, whatever characters that name
// holds.
#include "core/DictRecovery.h"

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
using velix::testing::readRaw;
using velix::testing::reasonOf;
using velix::testing::unscramble;
using velix::testing::writeRaw;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Tests of this fixture work in the folder dir that TempDirTest sets up from the prefix given
// here.
class RecoveryFile : public velix::testing::TempDirTest {
  protected:
    RecoveryFile() : TempDirTest("velix-recovery") {}
};

// Rows mixes two fully empty rows with cells holding "#", "%" and "%23". Entries is Rows with only
// those two empty rows dropped, so a row with just a translation is kept as an entry.
const std::vector<DictRow> Rows = {{"cat", "кошка"}, {"", ""},
                                   {"C#", "язык"},   {"", "только перевод"},
                                   {"", ""},         {"100%", "сто # процентов %23"},
                                   {"%23#%25", "#"}};
const std::vector<DictRow> Entries = {{"cat", "кошка"},
                                      {"C#", "язык"},
                                      {"", "только перевод"},
                                      {"100%", "сто # процентов %23"},
                                      {"%23#%25", "#"}};

} // namespace

TEST(RecoveryFormat, IsADictionaryOfTheEntriesWithTheNameOnLine2) {
    // Each entry is written as word, "#", translation, ending in LF CR. In the word, "%" becomes
    // "%25" and "#" becomes "%23", so the first "#" still splits the cells; the translation stays
    // as it is. Example: word "%23#%25" gives "%25" "23" "%23" "%25" "25", that is
    // "%2523%23%2525".
    const std::string file = buildRecoveryFile(Rows, "/home/u/.local/share/velix/main.lofw");
    EXPECT_EQ(unscramble(file), "Velix higher 1.6\n\r/home/u/.local/share/velix/main.lofw\n\r$\n\r"
                                "cat#кошка\n\rC%23#язык\n\r#только перевод\n\r"
                                "100%25#сто # процентов %23\n\r%2523%23%2525##\n\r");
    // The editor opens it as a dictionary; only a word's "#" and "%" show
    // written out.
    EXPECT_EQ(velix::testing::valueOr(parseDictForEditor(file)),
              (std::vector<DictRow>{{"cat", "кошка"},
                                    {"C%23", "язык"},
                                    {"", "только перевод"},
                                    {"100%25", "сто # процентов %23"},
                                    {"%2523%23%2525", "#"}}));
}

TEST(RecoveryFormat, GivesBackTheRowsAndAnyName) {
    const std::string names[] = {
        "",
        "main.lofw",
        "/папка/словарь.lofw",
        "/a$b/c$.lofw",
        "/100%/x%24y%25.lofw",
        "line\nbreak\rand\r\nboth.lofw",
        "%%$$%",
        "\xFF\xFE not UTF-8",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto back = parseRecoveryFile(buildRecoveryFile(Rows, name));
        ASSERT_EQ(failureKind(back), NoFailure);
        EXPECT_EQ(back->rows, Entries);
        EXPECT_EQ(back->dictionaryName, name);
    }
}

TEST(RecoveryFormat, AFileThatIsNoDictionaryIsRefused) {
    // Only the header's version differs from a built file, and that alone gives BadHeader.
    EXPECT_EQ(failureKind(parseRecoveryFile(velix::testing::scramble("Velix higher 1.7\n\r"))),
              DictFailure::BadHeader);
    // A file without entries gives no rows.
    const auto none = parseRecoveryFile(buildRecoveryFile({{"", ""}}, "x.lofw"));
    ASSERT_EQ(failureKind(none), NoFailure);
    EXPECT_TRUE(none->rows.empty());
    EXPECT_EQ(none->dictionaryName, "x.lofw");
}

TEST_F(RecoveryFile, IsWrittenReadAndRemoved) {
    const std::string path = (dir / std::string(RecoveryFileName)).string();
    // Before anything is written, reading the path fails as OpenFailed.
    EXPECT_EQ(failureKind(readRecoveryFile(path)), DictFailure::OpenFailed);
    ASSERT_EQ(reasonOf(writeRecoveryFile(path, Rows, "/d/main.lofw")), "");
    // The file on disk holds exactly the bytes buildRecoveryFile makes for the same rows and name.
    EXPECT_EQ(readRaw(path), buildRecoveryFile(Rows, "/d/main.lofw"));
    const auto back = readRecoveryFile(path);
    ASSERT_EQ(failureKind(back), NoFailure);
    EXPECT_EQ(back->rows, Entries);
    EXPECT_EQ(back->dictionaryName, "/d/main.lofw");

    ASSERT_EQ(reasonOf(removeRecoveryFile(path)), "");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(reasonOf(removeRecoveryFile(path)), "") << "nothing there counts as removed";

    // A folder of that name is not removed, and the failure says why.
    fs::create_directory(path);
    // A folder at the path makes removal fail with a reason that holds the path, and the folder
    // stays.
    const auto refused = removeRecoveryFile(path);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(reasonOf(refused).find(path), std::string::npos) << reasonOf(refused);
    EXPECT_TRUE(fs::is_directory(path));
}
