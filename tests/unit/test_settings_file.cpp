// velix.ini: its path, the colour texts, the two readers with their defaults
// and range rules, and the two writers with their key orders, on real files.
#include "core/IniFile.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"

#include "support/Outcome.h"
#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velix::core;
using velix::core::IniFile;
using velix::testing::readRaw;
using velix::testing::reasonOf;
using velix::testing::WorkedExampleSettings;
using velix::testing::writeRaw;
namespace fs = std::filesystem;

namespace {

constexpr Colour White = 0x00FFFFFF;
constexpr Colour Red = 0x000000FF;
// The background both readers fall back to when the file has no readable BgColor.
constexpr Colour DefaultBackground = 0x00C08000;

// Gives each test its own temporary directory and a settings path in it that does not exist until
// a test writes or copies a file there.
class SettingsOnDisk : public velix::testing::TempDirTest {
  protected:
    SettingsOnDisk() : TempDirTest("velix-settings") {}
    void SetUp() override {
        TempDirTest::SetUp();
        path = (dir / "velix.ini").string();
    }
    // Copies the named fixture into the directory and moves it onto path, so readers find it under
    // the settings file name.
    void useFixture(const char* name) { fs::rename(velix::testing::copyFixture(name, dir), path); }
    // What the dialog writes when it is opened and saved without a change.
    velix::core::Status saveDialogUnchanged() {
        return writeDialogSettings(path, readDialogSettings(path));
    }
    std::string path;
};

// ---------------------------------------------------------------- location

TEST(SettingsPath, IsTheExecutablesDirectoryPlusVelixIni) {
    // The settings file sits beside the executable: the last path component is dropped whatever it
    // holds, so a name with spaces or a trailing " (deleted)" goes with it, a path without a slash
    // gives the bare file name, and a trailing slash makes the whole string the directory.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/local/bin/Velix", "/usr/local/bin/velix.ini"},
        {"/Velix", "/velix.ini"},
        {"/opt/velix app/Velix (deleted)", "/opt/velix app/velix.ini"},
        {"bin/Velix", "bin/velix.ini"},
        {"Velix", "velix.ini"},
        {"", "velix.ini"},
        {"/opt/dir/", "/opt/dir/velix.ini"},
    };
    for (const auto& [executable, expected] : cases)
        EXPECT_EQ(settingsPathForExecutable(executable), expected) << executable;
}

// ---------------------------------------------------------------- colours

struct NamedValue {
    const char* name;
    Colour value;
};
// The twenty named colours; colorToText writes these values by name, and the other values tested
// below come out in the dollar form.
const std::vector<NamedValue> TwentyNames = {
    {"clBlack", 0x00000000}, {"clMaroon", 0x00000080},     {"clGreen", 0x00008000},
    {"clOlive", 0x00008080}, {"clNavy", 0x00800000},       {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},  {"clGray", 0x00808080},       {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},   {"clLime", 0x0000FF00},       {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},  {"clFuchsia", 0x00FF00FF},    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF}, {"clMoneyGreen", 0x00C0DCC0}, {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF}, {"clMedGray", 0x00A4A0A0},
};

TEST(ColourText, TheTwentyNamesBothWays) {
    for (const NamedValue& named : TwentyNames) {
        EXPECT_EQ(colorToText(named.value), named.name);
        EXPECT_EQ(textToColor(named.name), named.value) << named.name;
    }
}

// Values with high bits set, up to 0xFFFFFFFF, also take the dollar form, and each text reads back
// to the same value.
TEST(ColourText, OtherValuesAreDollarAndEightUpperCaseHexDigits) {
    const std::vector<std::pair<Colour, std::string>> cases = {
        {DefaultBackground, "$00C08000"}, {0x00000001, "$00000001"}, {0x00ABCDEF, "$00ABCDEF"},
        {0x00FFFFFE, "$00FFFFFE"},        {0x1FFFFFFF, "$1FFFFFFF"}, {0x80000005, "$80000005"},
        {0xFFFFFFFF, "$FFFFFFFF"},
    };
    for (const auto& [colour, text] : cases) {
        EXPECT_EQ(colorToText(colour), text);
        EXPECT_EQ(textToColor(text), colour) << text; // every written form reads back
    }
}

// Names match in any case but must be one of the twenty with nothing around them; "$" takes hex
// digits in either case and fewer than eight, so "$ff" is 255; plain decimals read too, -1
// wrapping to 0xFFFFFFFF and 12632256 being 0x00C0C0C0. The "#" form and nine hex digits, which
// overflow 32 bits, give nullopt.
TEST(ColourText, ReadingTakesNamesInAnyCaseAndIntegers) {
    const std::vector<std::pair<std::string, std::optional<Colour>>> cases = {
        {"clwhite", White},
        {"CLRED", Red},
        {"ClMoNeYgReEn", 0x00C0DCC0},
        {"$000000FF", Red},
        {"$ff", Red},
        {"255", Red},
        {"-1", 0xFFFFFFFF},
        {"12632256", 0x00C0C0C0},
        {"", std::nullopt},
        {"white", std::nullopt},
        {"clWhite ", std::nullopt},
        {"clNone", std::nullopt},
        {"clBtnFace", std::nullopt},
        {"#FFFFFF", std::nullopt},
        {"$1FFFFFFFF", std::nullopt},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(textToColor(text), colour) << '"' << text << '"';
}

// ---------------------------------------------------------------- readers

TEST_F(SettingsOnDisk, NoFileGivesEachReaderItsOwnDefaults) {
    // With no file each reader falls back to its own defaults, and they differ: size 16 and delay
    // 1 for the word window, 18 and 15 for the dialog.
    const WordWindowSettings word = readWordWindowSettings(path);
    EXPECT_FALSE(word.fileFound);
    EXPECT_EQ(word.dic, "main.lofw");
    EXPECT_EQ(word.size, 16);
    EXPECT_EQ(word.position, 3);
    EXPECT_EQ(word.color, White);
    EXPECT_EQ(word.bgColor, DefaultBackground);
    EXPECT_EQ(word.font, "Tahoma");
    EXPECT_EQ(word.wordCount, 2);
    EXPECT_EQ(word.alpha, 100);
    EXPECT_EQ(word.interval, 5);
    EXPECT_EQ(word.delay, 1);
    EXPECT_EQ(word.style, 0);

    const DialogSettings dialog = readDialogSettings(path);
    EXPECT_EQ(dialog.font, "Tahoma");
    EXPECT_EQ(dialog.bgColor, DefaultBackground);
    EXPECT_EQ(dialog.color, White);
    EXPECT_EQ(dialog.size, 18);
    EXPECT_EQ(dialog.interval, 5);
    EXPECT_EQ(dialog.delay, 15);
    EXPECT_EQ(dialog.style, 0);
    EXPECT_EQ(dialog.position, 3);
    EXPECT_FALSE(dialog.beep);
    EXPECT_FALSE(dialog.blink);
    EXPECT_EQ(dialog.alpha, 100);
    EXPECT_EQ(dialog.dic, "main.lofw");
    EXPECT_FALSE(fs::exists(path)) << "reading creates nothing";
}

// A directory at the path reads as a missing file: fileFound is false and both readers give their
// defaults.
TEST_F(SettingsOnDisk, ADirectoryInPlaceOfTheFileCountsAsNoFile) {
    fs::create_directory(path);
    const WordWindowSettings word = readWordWindowSettings(path);
    EXPECT_FALSE(word.fileFound);
    EXPECT_EQ(word.size, 16);
    EXPECT_EQ(readDialogSettings(path).size, 18);
}

// A read that fails after the file is found sets fileFound and an unreadable message naming the
// path while the values stay at their defaults; a missing file leaves unreadable empty, so callers
// can tell the two apart.
TEST_F(SettingsOnDisk, AFileThatCannotBeReadIsNotCalledMissing) {
    // A regular file whose read fails, even for root.
    const WordWindowSettings word = readWordWindowSettings("/proc/self/mem");
    EXPECT_TRUE(word.fileFound);
    EXPECT_EQ(word.unreadable, "не удалось прочитать \"/proc/self/mem\": ошибка ввода-вывода");
    EXPECT_EQ(word.size, 16);
    EXPECT_TRUE(readWordWindowSettings(path).unreadable.empty()) << "a missing file";
}

TEST_F(SettingsOnDisk, AFileAboveTheSizeLimitIsUnreadableToEveryReaderAndNeverRewritten) {
    // Real keys first, then comment lines and blanks up to the limit.
    std::string atLimit = "[TextOut]\r\nSize=40\r\n[Status]\r\nWordCount=9\r\n";
    // Each comment line is 64 bytes: ";", 61 dashes and CRLF.
    const std::string comment = ";" + std::string(61, '-') + "\r\n";
    while (atLimit.size() + comment.size() <= IniFile::MaxFileBytes)
        atLimit += comment;
    // Spaces pad the last bytes so the file is exactly MaxFileBytes long.
    atLimit.append(IniFile::MaxFileBytes - atLimit.size(), ' ');
    ASSERT_EQ(atLimit.size(), IniFile::MaxFileBytes);
    writeRaw(path, atLimit);
    EXPECT_EQ(readWordWindowSettings(path).size, 40) << "a file of the limit itself is read";
    EXPECT_EQ(readDialogSettings(path).size, 40);

    const std::string tooLarge = atLimit + "x";
    const std::string why = velix::core::text::fileErrorReason(
        velix::core::text::FileReadAction, path, velix::core::text::SettingsTooLargeReason);
    // Both runs start from the too-large bytes; the sparse run then grows the file to 1 GiB with
    // resize_file, and that file has to be refused as too large as well.
    for (const bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "a sparse file of 1 GB" : "one byte above the limit");
        writeRaw(path, tooLarge);
        if (sparse)
            fs::resize_file(path, std::uintmax_t{1} << 30);
        const WordWindowSettings word = readWordWindowSettings(path);
        EXPECT_TRUE(word.fileFound);
        EXPECT_EQ(word.unreadable, why);
        EXPECT_EQ(word.size, 16);
        EXPECT_EQ(word.wordCount, 2);
        EXPECT_EQ(readDialogSettings(path).size, 18);

        // Both writers refuse with the reader's reason wrapped by settingsUnreadableReason, and
        // the file keeps its exact bytes or, when sparse, its 1 GiB size.
        EXPECT_EQ(reasonOf(storeWordCount(path, 7)),
                  velix::core::text::settingsUnreadableReason(why));
        EXPECT_EQ(reasonOf(saveDialogUnchanged()),
                  velix::core::text::settingsUnreadableReason(why));
        if (sparse)
            EXPECT_EQ(fs::file_size(path), std::uintmax_t{1} << 30);
        else
            EXPECT_EQ(readRaw(path), tooLarge);
    }
}

// A UTF-8 byte order mark before the first section does not hide [TextOut] from either reader; the
// save keeps the three values and writes the file without the mark.
TEST_F(SettingsOnDisk, AByteOrderMarkKeepsTheUsersValuesThroughASave) {
    writeRaw(path, "\xEF\xBB\xBF[TextOut]\r\nInterval=2\r\nSize=40\r\nPosition=7\r\n");
    EXPECT_EQ(readWordWindowSettings(path).size, 40);
    EXPECT_EQ(readDialogSettings(path).interval, 2);
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    const DialogSettings saved = readDialogSettings(path);
    EXPECT_EQ(saved.interval, 2);
    EXPECT_EQ(saved.size, 40);
    EXPECT_EQ(saved.position, 7);
    EXPECT_EQ(readRaw(path).rfind("[TextOut]", 0), 0u) << "written without the mark";
}

// Under umask 022 both writers create the file as 0644; once a file exists a save keeps its mode,
// here 0600, instead of setting its own.
TEST_F(SettingsOnDisk, ANewSettingsFileIsReadableByAllUnderTheUsualUmask) {
    const velix::testing::ScopedUmask usual(022);
    ASSERT_EQ(reasonOf(writeDialogSettings(path, DialogSettings{})), "");
    EXPECT_EQ(velix::testing::fileMode(path), 0644);
    fs::remove(path);
    ASSERT_EQ(reasonOf(storeWordCount(path, 9)), "");
    EXPECT_EQ(velix::testing::fileMode(path), 0644);
    // A later save keeps what the user made of it.
    fs::permissions(path, fs::perms(0600));
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    EXPECT_EQ(velix::testing::fileMode(path), 0600);
}

// storeWordCount onto no file writes only the [Status] section with CRLF line ends; that file
// counts as found, supplies WordCount and leaves every [TextOut] value at each reader's own
// default.
TEST_F(SettingsOnDisk, AFileWithOnlyStatusIsFoundAndTheRestIsDefault) {
    ASSERT_EQ(reasonOf(storeWordCount(path, 9)), "");
    EXPECT_EQ(readRaw(path), "[Status]\r\nWordCount=9\r\n");
    const WordWindowSettings word = readWordWindowSettings(path);
    EXPECT_TRUE(word.fileFound);
    EXPECT_EQ(word.wordCount, 9);
    EXPECT_EQ(word.size, 16);
    EXPECT_EQ(word.delay, 1);
    EXPECT_EQ(readDialogSettings(path).delay, 15);
}

// One [TextOut] (or [Status]) key with one stored text, through both readers.
struct KeyCase {
    std::string key;
    std::string stored;
    std::optional<std::int32_t> wordWindow; // nullopt: that reader does not read it
    std::int32_t dialog;
};

// Maps a key name to the word window field it fills; keys that reader has no field for give
// nullopt.
std::optional<std::int32_t> wordWindowNumber(const WordWindowSettings& s, const std::string& key) {
    if (key == "Size")
        return s.size;
    if (key == "Position")
        return s.position;
    if (key == "Alpha")
        return s.alpha;
    if (key == "Interval")
        return s.interval;
    if (key == "Delay")
        return s.delay;
    if (key == "Style")
        return s.style;
    return std::nullopt;
}

// Beep and Blink come back as 0 or 1; an unknown key fails the test and returns a value no case
// expects.
std::int32_t dialogNumber(const DialogSettings& s, const std::string& key) {
    if (key == "Size")
        return s.size;
    if (key == "Position")
        return s.position;
    if (key == "Alpha")
        return s.alpha;
    if (key == "Interval")
        return s.interval;
    if (key == "Delay")
        return s.delay;
    if (key == "Style")
        return s.style;
    if (key == "Beep")
        return s.beep ? 1 : 0;
    if (key == "Blink")
        return s.blink ? 1 : 0;
    ADD_FAILURE() << "no field for " << key;
    return -99999;
}

// Unparsed text gives each reader its default, "$" is hex ("$12" is 18) and quotes around a number
// are dropped. The dialog then keeps Size to 6..72, Interval to 1..60 and Delay to 1..360, sets
// Position outside 1..9 to 3 and Style outside 0..3 to 0, and reads Alpha 0..24 as 25 and above
// 100 or negative as 100. The word window keeps whatever it parsed, INT32_MIN included.
TEST_F(SettingsOnDisk, NumbersThroughBothReaders) {
    const std::vector<KeyCase> cases = {
        // Unreadable numbers give each reader its default.
        {"Size", "", 16, 18},
        {"Size", "abc", 16, 18},
        {"Size", "12pt", 16, 18},
        {"Size", "$12", 18, 18},
        {"Size", "\"20\"", 20, 20},
        {"Delay", "", 1, 15},
        {"Delay", "x", 1, 15},
        // The word window takes every number unchanged; the dialog's rules.
        {"Size", "100", 100, 72},
        {"Size", "3", 3, 6},
        {"Size", "-5", -5, 6},
        {"Position", "12", 12, 3},
        {"Position", "0", 0, 3},
        {"Position", "257", 257, 3},
        {"Position", "1", 1, 1},
        {"Position", "9", 9, 9},
        {"Alpha", "10", 10, 25},
        {"Alpha", "0", 0, 25},
        {"Alpha", "24", 24, 25},
        {"Alpha", "25", 25, 25},
        {"Alpha", "150", 150, 100},
        {"Alpha", "101", 101, 100},
        {"Alpha", "-1", -1, 100},
        {"Style", "7", 7, 0},
        {"Style", "4", 4, 0},
        {"Style", "-1", -1, 0},
        {"Style", "3", 3, 3},
        {"Delay", "0", 0, 1},
        {"Delay", "1000", 1000, 360},
        {"Interval", "90", 90, 60},
        {"Interval", "0", 0, 1},
        {"Interval", "-2147483648", std::numeric_limits<std::int32_t>::min(), 1},
        // Flags: ticked only for exactly 1.
        {"Beep", "1", std::nullopt, 1},
        {"Beep", "$1", std::nullopt, 1},
        {"Beep", "2", std::nullopt, 0},
        {"Beep", "-1", std::nullopt, 0},
        {"Beep", "yes", std::nullopt, 0},
        {"Blink", "1", std::nullopt, 1},
        {"Blink", "true", std::nullopt, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.stored);
        // Each case rewrites the whole file, so no key carries over from the case before.
        writeRaw(path, "[TextOut]\r\n" + c.key + "=" + c.stored + "\r\n");
        const WordWindowSettings word = readWordWindowSettings(path);
        EXPECT_TRUE(word.fileFound);
        // Beep and Blink have no word window field, so only the dialog value is checked for them.
        if (c.wordWindow) {
            EXPECT_EQ(wordWindowNumber(word, c.key), c.wordWindow);
        }
        EXPECT_EQ(dialogNumber(readDialogSettings(path), c.key), c.dialog);
    }
}

// Both readers read colours the same way, and an unreadable Color or BgColor falls back to white
// or DefaultBackground without any error.
TEST_F(SettingsOnDisk, ColoursThroughBothReaders) {
    struct Case {
        std::string file;
        Colour color, bgColor;
    };
    const std::vector<Case> cases = {
        {"[TextOut]\nColor=clwhite\nBgColor=$000000FF\n", White, Red},
        {"[TextOut]\nColor=CLRED\nBgColor=clBlack\n", Red, 0},
        // Unreadable colours quietly give each reader's default colour.
        {"[TextOut]\nColor=\nBgColor=\n", White, DefaultBackground},
        {"[TextOut]\nColor=pink\nBgColor=clNone\n", White, DefaultBackground},
        {"[TextOut]\nColor=$100000000\nBgColor=#C08000\n", White, DefaultBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeRaw(path, c.file);
        const WordWindowSettings word = readWordWindowSettings(path);
        EXPECT_EQ(word.color, c.color);
        EXPECT_EQ(word.bgColor, c.bgColor);
        const DialogSettings dialog = readDialogSettings(path);
        EXPECT_EQ(dialog.color, c.color);
        EXPECT_EQ(dialog.bgColor, c.bgColor);
    }
    // The same through a file with CR line ends only.
    fs::remove(path);
    useFixture("settings_cr_colours.ini");
    EXPECT_EQ(readWordWindowSettings(path).color, White);
    EXPECT_EQ(readWordWindowSettings(path).bgColor, Red);
}

// Section and key names match in any case, and a repeated section does not override the first one.
// The dialog sets the hand-edited Position 12, outside 1..9, to 3 while the word window keeps 12,
// and with no [Status] wordCount stays at 2.
TEST_F(SettingsOnDisk, HandEditedFileReadsWithLowerCaseNamesQuotesAndBlanks) {
    useFixture("settings_hand_edited.ini");
    const WordWindowSettings word = readWordWindowSettings(path);
    EXPECT_TRUE(word.fileFound);
    EXPECT_EQ(word.font, "Times New Roman");
    EXPECT_EQ(word.size, 20); // the first TextOut counts, not the later Size=99
    EXPECT_EQ(word.position, 12);
    EXPECT_EQ(word.dic, "my words.lofw");
    EXPECT_EQ(word.wordCount, 2);

    const DialogSettings dialog = readDialogSettings(path);
    EXPECT_EQ(dialog.font, "Times New Roman");
    EXPECT_EQ(dialog.size, 20);
    EXPECT_EQ(dialog.position, 3);
    EXPECT_EQ(dialog.dic, "my words.lofw");
}

// The word window reader passes every out-of-range value through unchanged; the dialog's handling
// of the same file shows in TheDialogWritesWhatItShows.
TEST_F(SettingsOnDisk, OutOfRangeFileThroughTheWordWindowReader) {
    useFixture("settings_out_of_range.ini");
    const WordWindowSettings word = readWordWindowSettings(path);
    EXPECT_EQ(word.size, 100);
    EXPECT_EQ(word.interval, 90);
    EXPECT_EQ(word.delay, 0);
    EXPECT_EQ(word.alpha, 10);
    EXPECT_EQ(word.style, 7);
    EXPECT_EQ(word.position, 12);
    EXPECT_EQ(word.wordCount, 5);
}

// ---------------------------------------------------------------- writers

TEST_F(SettingsOnDisk, ASaveOntoNoFileWritesTheWorkedExampleAndProgramEndAppendsStatus) {
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    EXPECT_EQ(readRaw(path), WorkedExampleSettings);

    ASSERT_EQ(reasonOf(storeWordCount(path, 42)), "");
    EXPECT_EQ(readRaw(path), WorkedExampleSettings + "\r\n[Status]\r\nWordCount=42\r\n");

    const WordWindowSettings word = readWordWindowSettings(path);
    EXPECT_TRUE(word.fileFound);
    EXPECT_EQ(word.size, 18);
    EXPECT_EQ(word.delay, 15);
    EXPECT_EQ(word.wordCount, 42);

    // The next program end changes the number in place.
    ASSERT_EQ(reasonOf(storeWordCount(path, -3)), "");
    EXPECT_EQ(readRaw(path), WorkedExampleSettings + "\r\n[Status]\r\nWordCount=-3\r\n");
}

// An unchanged dialog saved twice leaves the same bytes as the first save.
TEST_F(SettingsOnDisk, TwoSavesWithoutAChangeWriteTheSameBytes) {
    useFixture("settings_hand_edited.ini");
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    const std::string first = readRaw(path);
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    EXPECT_EQ(readRaw(path), first);
}

// The dialog's values go into the first [textout] section, keeping its name's case, its comment,
// key spellings such as SIZE and the unknown key; [Other], the second [TEXTOUT] with Size=99 and
// [general] with its dic key stay as they were, and every line ends in CRLF.
TEST_F(SettingsOnDisk, ASaveKeepsUnknownKeysSectionsCommentsAndTheKeyOrderInPlace) {
    useFixture("settings_hand_edited.ini");
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    EXPECT_EQ(readRaw(path), "; Velix settings, edited by hand\r\n"
                             "[textout]\r\n"
                             "; the font of the word line\r\n"
                             "font=Times New Roman\r\n"
                             "SIZE=20\r\n"
                             "Unknown=keep me\r\n"
                             "Position=3\r\n"
                             "BgColor=$00C08000\r\n"
                             "Color=clWhite\r\n"
                             "Interval=5\r\n"
                             "Delay=15\r\n"
                             "Alpha=100\r\n"
                             "Style=0\r\n"
                             "Beep=0\r\n"
                             "Blink=0\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "Thing=1\r\n"
                             "=no equals sign here\r\n"
                             "\r\n"
                             "[TEXTOUT]\r\n"
                             "Size=99\r\n"
                             "\r\n"
                             "[general]\r\n"
                             "dic=my words.lofw\r\n");
}

// The dialog writes the values it shows, not the stored ones: the fixture's 100, 90, 0, 10, 7 and
// 12 come out as Size 72, Interval 60, Delay 1, Alpha 25, Style 0 and Position 3, and the existing
// [Status] WordCount stays.
TEST_F(SettingsOnDisk, TheDialogWritesWhatItShows) {
    useFixture("settings_out_of_range.ini");
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    EXPECT_EQ(readRaw(path), "[TextOut]\r\n"
                             "Font=Tahoma\r\n"
                             "BgColor=$00C08000\r\n"
                             "Color=clWhite\r\n"
                             "Size=72\r\n"
                             "Interval=60\r\n"
                             "Delay=1\r\n"
                             "Alpha=25\r\n"
                             "Style=0\r\n"
                             "Position=3\r\n"
                             "Beep=1\r\n"
                             "Blink=0\r\n"
                             "\r\n"
                             "[General]\r\n"
                             "Dic=main.lofw\r\n"
                             "\r\n"
                             "[Status]\r\n"
                             "WordCount=5\r\n");
}

// A colour among the twenty is written by name, clRed here, and any other in the dollar form; the
// written $00123456 reads back as the same value.
TEST_F(SettingsOnDisk, ColoursAreWrittenByNameOrInTheDollarForm) {
    DialogSettings values;
    values.color = Red;
    values.bgColor = 0x00C08000; // red 0, green 128, blue 192
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    IniFile ini;
    ASSERT_EQ(ini.open(path), IniFile::OpenResult::Loaded);
    EXPECT_EQ(ini.readString("TextOut", "Color", ""), "clRed");
    EXPECT_EQ(ini.readString("TextOut", "BgColor", ""), "$00C08000");

    values.color = 0x00123456;
    values.bgColor = White;
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    ASSERT_EQ(ini.open(path), IniFile::OpenResult::Loaded);
    EXPECT_EQ(ini.readString("TextOut", "Color", ""), "$00123456");
    EXPECT_EQ(ini.readString("TextOut", "BgColor", ""), "clWhite");
    EXPECT_EQ(readDialogSettings(path).color, 0x00123456u);
}

// Position 0 means no position chosen: the writer adds no Position key and leaves an existing one,
// even the out-of-range 12, as it is.
TEST_F(SettingsOnDisk, StyleAndPositionRulesOfTheWriter) {
    DialogSettings values;
    values.style = 7; // anything but 1..3 is written as 0
    values.position = 0;
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    IniFile ini;
    ASSERT_EQ(ini.open(path), IniFile::OpenResult::Loaded);
    EXPECT_EQ(ini.readString("TextOut", "Style", ""), "0");
    EXPECT_FALSE(ini.value("TextOut", "Position")) << "no position button: no Position key";

    // With none selected a stored Position keeps its value.
    writeRaw(path, "[TextOut]\r\nPosition=12\r\n");
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    ASSERT_EQ(ini.open(path), IniFile::OpenResult::Loaded);
    EXPECT_EQ(ini.readString("TextOut", "Position", ""), "12");

    values.style = 2;
    values.position = 9;
    values.beep = true;
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    const DialogSettings back = readDialogSettings(path);
    EXPECT_EQ(back.style, 2);
    EXPECT_EQ(back.position, 9);
    EXPECT_TRUE(back.beep);
    EXPECT_FALSE(back.blink);
}

// Beep and Blink are ticked only by exactly 1, so a stored 2 or "on" reads as off and the save
// writes 0.
TEST_F(SettingsOnDisk, BeepOneStaysOneAndBeepTwoBecomesZero) {
    for (const auto& [stored, written] :
         std::vector<std::pair<std::string, std::string>>{{"1", "1"}, {"2", "0"}, {"on", "0"}}) {
        writeRaw(path, "[TextOut]\r\nBeep=" + stored + "\r\nBlink=" + stored + "\r\n");
        ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
        IniFile ini;
        ASSERT_EQ(ini.open(path), IniFile::OpenResult::Loaded);
        EXPECT_EQ(ini.readString("TextOut", "Beep", ""), written) << stored;
        EXPECT_EQ(ini.readString("TextOut", "Blink", ""), written) << stored;
    }
}

// Empty texts, blanks at the ends and quote characters at the ends come back exactly, although the
// reader drops quotes around stored numbers such as "20"; the word window reader gets the same dic
// back.
TEST_F(SettingsOnDisk, TextsWithBlanksOrQuotesAtTheirEndsComeBackAsSaved) {
    DialogSettings values;
    values.font = "";
    values.dic = "/home/user/words /list.lofw ";
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    const DialogSettings back = readDialogSettings(path);
    EXPECT_EQ(back.font, "");
    EXPECT_EQ(back.dic, values.dic);
    EXPECT_EQ(readWordWindowSettings(path).dic, values.dic);

    values.dic = "'quoted'.lofw'";
    ASSERT_EQ(reasonOf(writeDialogSettings(path, values)), "");
    EXPECT_EQ(readWordWindowSettings(path).dic, values.dic);
}

// A line break in a value is refused with an error naming the Dic key, and the file keeps the
// bytes of the earlier save; storeDialogSettings on an empty IniFile fails the same way and leaves
// its text empty, so no key, not even Size, is set before the check fails.
TEST_F(SettingsOnDisk, ALineBreakInAPathIsRefusedAndTheFileStays) {
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    DialogSettings values;
    values.size = 40;
    values.dic = "/tmp/two\nlines.lofw";
    const velix::core::Status error = writeDialogSettings(path, values);
    ASSERT_FALSE(error.ok());
    EXPECT_NE(error.error().find("Dic"), std::string::npos) << error.error();
    EXPECT_EQ(readRaw(path), WorkedExampleSettings);

    IniFile ini;
    EXPECT_FALSE(storeDialogSettings(ini, values).ok());
    EXPECT_EQ(ini.text(), "") << "a refused save changes nothing in memory either";
}

// With the file read-only, both writers report failure, and the file keeps its bytes and the
// values the readers get from it.
TEST_F(SettingsOnDisk, AnUnwritableFileKeepsItsContentAndBothWritersReportIt) {
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    DialogSettings values;
    values.size = 40;
    EXPECT_FALSE(writeDialogSettings(path, values).ok());
    EXPECT_FALSE(storeWordCount(path, 7).ok());
    EXPECT_EQ(readRaw(path), WorkedExampleSettings);
    EXPECT_EQ(readDialogSettings(path).size, 18);
}

// A directory at the path makes both writers fail without touching it.
TEST_F(SettingsOnDisk, WritersNeverReplaceWhatTheyCouldNotRead) {
    fs::create_directory(path);
    EXPECT_FALSE(storeWordCount(path, 7).ok());
    EXPECT_FALSE(writeDialogSettings(path, DialogSettings{}).ok());
    EXPECT_TRUE(fs::is_directory(path));

    EXPECT_FALSE(storeWordCount("", 7).ok()) << "no path: an error, not the current directory";
}

} // namespace
