/*
 * Checks the [Learn] section of the settings file against real files in a temporary folder.
 * readLearnSettings falls back to the LearnSettings default one key at a time when a value is
 * missing or out of range. writeLearnSettings writes such values as defaults and keeps [Learn]
 * after every other section. The existing saves (the dialog's settings and the stored word count)
 * must leave a file without [Learn] byte for byte as it was. A path that cannot be read as a file
 * is left unchanged and reported as an error.
 */
#include "core/IniFile.h"
#include "core/LearnSettings.h"
#include "core/SettingsFile.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

using namespace velix::core;
using velix::core::DialogSettings;
using velix::testing::readRaw;
using velix::testing::WorkedExampleSettings;
using velix::testing::writeRaw;

namespace {

// The exact bytes of a [Learn] section holding only defaults: CR LF line ends and this key order.
const std::string LearnDefaults = "[Learn]\r\n"
                                  "RoundSize=20\r\n"
                                  "Direction=0\r\n"
                                  "HideLearned=0\r\n"
                                  "RecallDelay=0\r\n"
                                  "Voice=en\r\n"
                                  "QuietOnFullScreen=1\r\n";

// Each test starts from an empty temporary folder, and path names a settings file that does not
// exist until a test writes it.
class LearnSettingsOnDisk : public velix::testing::TempDirTest {
  protected:
    LearnSettingsOnDisk() : TempDirTest("velix-learn-settings") {}
    void SetUp() override {
        TempDirTest::SetUp();
        path = (dir / "velix.ini").string();
    }
    // A Status tests true on success, so comparing the reason with "" passes on success and prints
    // the error text on failure.
    std::string reasonOf(const velix::core::Status& status) { return status ? "" : status.error(); }
    velix::core::Status saveDialogUnchanged() {
        // Reads the dialog settings and writes them straight back, as the dialog does when it is
        // saved without edits.
        return velix::core::writeDialogSettings(path, velix::core::readDialogSettings(path));
    }
    std::string path;
};

} // namespace

TEST_F(LearnSettingsOnDisk, DefaultsWithoutTheSection) {
    // With no file at all every value is the default, and a file without [Learn] gives the same
    // values listed below.
    EXPECT_EQ(readLearnSettings(path), LearnSettings{});
    writeRaw(path, WorkedExampleSettings);
    const LearnSettings s = readLearnSettings(path);
    EXPECT_EQ(s.roundSize, 20);
    EXPECT_EQ(s.direction, Direction::WordToTranslation);
    EXPECT_FALSE(s.hideLearned);
    EXPECT_EQ(s.recallDelaySeconds, 0);
    EXPECT_EQ(s.voice, "en");
    EXPECT_TRUE(s.quietOnFullScreen);
}

// Traced from the cases: key names ignore case, spaces around '=' are allowed, and a quoted voice
// is unquoted. RoundSize is taken as $1F4, that is 500, but not as 0, 501 or abc. Direction is
// taken from 0 to 2, RecallDelay from 0 to 60, and HideLearned and QuietOnFullScreen only as 0 or
// 1. The voice falls back when it is empty, holds a space, starts with a digit or is 36 characters
// long.
TEST_F(LearnSettingsOnDisk, ValuesAndWhatIsOutOfRange) {
    struct Case {
        std::string section;
        LearnSettings expected;
    } cases[] = {
        {"RoundSize=35\nDirection=2\nHideLearned=1\nRecallDelay=4\nVoice=de-AT\n"
         "QuietOnFullScreen=0\n",
         {35, Direction::Mixed, true, 4, "de-AT", false}},
        {"roundsize = 1\ndirection=1\nvoice='pt_BR'\n",
         {1, Direction::TranslationToWord, false, 0, "pt_BR", true}},
        {"RoundSize=0\nDirection=3\nHideLearned=2\nRecallDelay=61\nVoice=\nQuietOnFullScreen=7\n",
         {}},
        {"RoundSize=501\nDirection=-1\nRecallDelay=-5\nVoice=en us\n", {}},
        {"RoundSize=abc\nVoice=" + std::string(36, 'a') + "\n", {}},
        {"RoundSize=$1F4\nVoice=1en\n", {500, Direction::WordToTranslation, false, 0, "en", true}},
    };
    for (const Case& c : cases) {
        // Each case replaces the whole file with LF line ends, which the reader also accepts.
        writeRaw(path, "[Learn]\n" + c.section);
        EXPECT_EQ(readLearnSettings(path), c.expected) << c.section;
    }
}

// One file is in the program's own layout and one is hand-written with a comment line; both must
// come through unchanged.
TEST_F(LearnSettingsOnDisk, AFileWithoutLearnKeepsEveryByteThroughTheExistingSaves) {
    // The settings dialog's save and the end-of-program word count, on a
    // file the program wrote and on one edited by hand.
    for (const std::string& before :
         {WorkedExampleSettings + "\r\n[Status]\r\nWordCount=42\r\n",
          std::string("; mine\r\n[General]\r\nDic=a.lofw\r\n\r\n[TextOut]\r\nFont=Arial\r\n"
                      "BgColor=clBlack\r\nColor=clWhite\r\nSize=18\r\nInterval=5\r\nDelay=15\r\n"
                      "Alpha=100\r\nStyle=0\r\nPosition=3\r\nBeep=0\r\nBlink=0\r\n\r\n"
                      "[Status]\r\nWordCount=7\r\n")}) {
        writeRaw(path, before);
        ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
        EXPECT_EQ(readRaw(path), before);
        // The count read back is stored again unchanged, so the bytes must not move.
        const std::int32_t count = velix::core::readWordWindowSettings(path).wordCount;
        ASSERT_EQ(reasonOf(velix::core::storeWordCount(path, count)), "");
        EXPECT_EQ(readRaw(path), before);
    }
    // And a file made from nothing has no [Learn] either.
    std::filesystem::remove(path);
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    ASSERT_EQ(reasonOf(velix::core::storeWordCount(path, 2)), "");
    EXPECT_EQ(readRaw(path), WorkedExampleSettings + "\r\n[Status]\r\nWordCount=2\r\n");
}

TEST_F(LearnSettingsOnDisk, WritingLearnAppendsItsSectionAfterAllOthersUntouched) {
    const std::string before = WorkedExampleSettings + "\r\n[Status]\r\nWordCount=42\r\n";
    writeRaw(path, before);
    // The first write appends a blank line and the default section after everything already there.
    ASSERT_EQ(reasonOf(writeLearnSettings(path, LearnSettings{})), "");
    EXPECT_EQ(readRaw(path), before + "\r\n" + LearnDefaults);

    // A change rewrites the section in place; the others stay.
    LearnSettings changed;
    changed.roundSize = 50;
    changed.hideLearned = true;
    changed.voice = "fr";
    ASSERT_EQ(reasonOf(writeLearnSettings(path, changed)), "");
    EXPECT_EQ(readRaw(path), before +
                                 "\r\n[Learn]\r\nRoundSize=50\r\nDirection=0\r\nHideLearned=1\r\n"
                                 "RecallDelay=0\r\nVoice=fr\r\nQuietOnFullScreen=1\r\n");
    EXPECT_EQ(readLearnSettings(path), changed);

    // Values the reader would not take are written as their defaults.
    LearnSettings odd;
    // A round size of 9999, a delay of -1 and a voice holding CR LF are all written as defaults,
    // so no extra key line reaches the file.
    odd.roundSize = 9999;
    odd.recallDelaySeconds = -1;
    odd.voice = "en\r\nInjected=1";
    ASSERT_EQ(reasonOf(writeLearnSettings(path, odd)), "");
    EXPECT_EQ(readRaw(path), before + "\r\n" + LearnDefaults);
}

// [Learn] is written first into a file that did not exist, and each later save must still keep it
// last.
TEST_F(LearnSettingsOnDisk, LearnStaysLastWhenAnotherSaveAddsASection) {
    // Learning settings changed before the settings dialog was ever saved:
    // the program end's [Status] and the dialog's sections come before
    // [Learn], not after it.
    ASSERT_EQ(reasonOf(writeLearnSettings(path, LearnSettings{})), "");
    EXPECT_EQ(readRaw(path), LearnDefaults);
    ASSERT_EQ(reasonOf(velix::core::storeWordCount(path, 5)), "");
    EXPECT_EQ(readRaw(path), "[Status]\r\nWordCount=5\r\n\r\n" + LearnDefaults);
    ASSERT_EQ(reasonOf(saveDialogUnchanged()), "");
    EXPECT_EQ(readRaw(path),
              "[Status]\r\nWordCount=5\r\n\r\n" + WorkedExampleSettings + "\r\n" + LearnDefaults);
}

// The comment line inside the hand-placed section moves with it. The trailing blank line now
// separates it from the section before, and its RoundSize is still read.
TEST_F(LearnSettingsOnDisk, AHandPlacedLearnSectionMovesAfterTheOthersKeepingTheirOrder) {
    writeRaw(path, "[Learn]\r\nRoundSize=7\r\n; a note\r\n\r\n[General]\r\nDic=x.lofw\r\n\r\n"
                   "[Status]\r\nWordCount=3\r\n");
    ASSERT_EQ(reasonOf(velix::core::storeWordCount(path, 4)), "");
    EXPECT_EQ(readRaw(path), "[General]\r\nDic=x.lofw\r\n\r\n[Status]\r\nWordCount=4\r\n\r\n"
                             "[Learn]\r\nRoundSize=7\r\n; a note\r\n");
    EXPECT_EQ(readLearnSettings(path).roundSize, 7);
}

// A directory at the path and a file one byte over IniFile::MaxFileBytes both give an error, and
// neither is replaced or resized.
TEST_F(LearnSettingsOnDisk, AFileThatCannotBeReadIsNotReplaced) {
    std::filesystem::create_directory(path);
    EXPECT_NE(reasonOf(writeLearnSettings(path, LearnSettings{})), "");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    writeRaw(dir / "big.ini", std::string(IniFile::MaxFileBytes + 1, ';'));
    EXPECT_NE(reasonOf(writeLearnSettings((dir / "big.ini").string(), LearnSettings{})), "");
    EXPECT_EQ(std::filesystem::file_size(dir / "big.ini"), IniFile::MaxFileBytes + 1);
}

// Names are matched without regard to case, and the moved sections keep their order. text() writes
// CR LF line ends with a blank line between sections; with no match the text comes back unchanged.
TEST(IniFile, MoveSectionsToEnd) {
    IniFile ini = IniFile::parse("[A]\nx=1\n[Learn]\ny=2\n[B]\nz=3\n[learn]\nw=4\n");
    ini.moveSectionsToEnd("LEARN");
    EXPECT_EQ(ini.text(), "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n\r\n[Learn]\r\ny=2\r\n\r\n"
                          "[learn]\r\nw=4\r\n");
    IniFile none = IniFile::parse("[A]\nx=1\n");
    none.moveSectionsToEnd("Learn");
    EXPECT_EQ(none.text(), "[A]\r\nx=1\r\n");
}
