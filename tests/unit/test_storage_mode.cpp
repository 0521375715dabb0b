// Where settings and working files live: portable beside the executable,
// installed in the XDG folders with the starter dictionary copied in.
#include "settings/StorageMode.h"

#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace velix::settings;
using velix::testing::readRaw;
using velix::testing::writeRaw;
namespace fs = std::filesystem;

namespace {

// The four rows cover every pair of the two facts. Only when there is no settings file beside the
// executable and the executable folder is not writable does chooseStorage pick Installed.
TEST(StorageMode, PortableWhenSettingsBesideOrFolderWritable) {
    struct Case {
        bool settingsBeside, writable;
        StorageMode mode;
    };
    for (const Case& c :
         {Case{true, true, StorageMode::Portable}, Case{true, false, StorageMode::Portable},
          Case{false, true, StorageMode::Portable}, Case{false, false, StorageMode::Installed}}) {
        SCOPED_TRACE(testing::Message()
                     << "beside " << c.settingsBeside << " writable " << c.writable);
        // The executable folder is "/opt/velix/bin". Portable mode puts velix.ini directly in it
        // and leaves dataDir empty. Installed mode puts the settings under the config root and the
        // data under the data root, each in a "velix" subfolder.
        const StorageLayout layout = chooseStorage({c.settingsBeside, c.writable}, "/opt/velix/bin",
                                                   "/home/u/.config", "/home/u/.local/share");
        EXPECT_EQ(layout.mode, c.mode);
        if (c.mode == StorageMode::Portable) {
            EXPECT_EQ(layout.settingsPath, "/opt/velix/bin/velix.ini");
            EXPECT_EQ(layout.dataDir, "");
        } else {
            EXPECT_EQ(layout.settingsPath, "/home/u/.config/velix/velix.ini");
            EXPECT_EQ(layout.dataDir, "/home/u/.local/share/velix");
            // The starter dictionary is looked for under share/velix, beside the bin folder's
            // parent, not under the user's folders.
            EXPECT_EQ(layout.starterDict, "/opt/velix/share/velix/main.lofw");
        }
    }
}

TEST(StorageMode, FactsSeeASettingsFileBesideTheExecutable) {
    velix::testing::TempDir dir("velix-storage-facts");
    ASSERT_TRUE(dir.valid());
    // The fresh temporary folder has no velix.ini, so the first query is false. Writing any file
    // of that name is enough to turn it true; its content is not looked at.
    EXPECT_FALSE(storageFactsFor(dir.path().string()).settingsBesideExecutable);
    writeRaw(dir.path() / "velix.ini", "[Status]\r\nWordCount=2\r\n");
    EXPECT_TRUE(storageFactsFor(dir.path().string()).settingsBesideExecutable);
    // An empty executable path must report a folder that cannot be written.
    EXPECT_FALSE(storageFactsFor("").executableDirWritable);
}

class InstalledStorage : public velix::testing::TempDirTest {
  protected:
    InstalledStorage() : TempDirTest("velix-installed") {}
    // SetUp builds an install tree inside the temporary folder, with usr/bin as the executable
    // folder and usr/share/velix holding a starter dictionary. The starter ends in LF CR, so a
    // copy that changed line ends would not compare equal. The facts {false, false} force
    // Installed mode.
    void SetUp() override {
        TempDirTest::SetUp();
        // prepareInstalledStorage changes the working directory into the data folder (checked
        // below), so the directory in force before the test is saved here.
        previous = fs::current_path();
        fs::create_directories(dir / "usr/bin");
        fs::create_directories(dir / "usr/share/velix");
        writeRaw(dir / "usr/share/velix/main.lofw", "starter bytes\n\r");
        layout =
            chooseStorage({false, false}, (dir / "usr/bin").string(),
                          (dir / "home/.config").string(), (dir / "home/.local/share").string());
    }
    void TearDown() override {
        // The working directory is restored before the base TearDown deletes the temporary folder,
        // so the next test does not start inside a removed directory.
        fs::current_path(previous);
        TempDirTest::TearDown();
    }
    fs::path previous;
    StorageLayout layout;
};

TEST_F(InstalledStorage, FirstStartMakesTheFoldersAndCopiesTheStarterDictionary) {
    // An empty optional means no problem was found. A value would hold the message text.
    EXPECT_EQ(prepareInstalledStorage(layout), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir / "home/.config/velix"));
    // Compared through canonical because the working directory comes back with symbolic links
    // resolved, which the temporary path may contain.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "home/.local/share/velix"));
    EXPECT_EQ(readRaw(dir / "home/.local/share/velix/main.lofw"), "starter bytes\n\r");
    // No settings file is made up: the program behaves as with a missing one.
    EXPECT_FALSE(fs::exists(dir / "home/.config/velix/velix.ini"));
}

// The data folder already holds a main.lofw, so preparing must leave it as it is rather than copy
// the starter over it.
TEST_F(InstalledStorage, AnExistingDictionaryIsKept) {
    fs::create_directories(dir / "home/.local/share/velix");
    writeRaw(dir / "home/.local/share/velix/main.lofw", "the user's words");
    EXPECT_EQ(prepareInstalledStorage(layout), std::nullopt);
    EXPECT_EQ(readRaw(dir / "home/.local/share/velix/main.lofw"), "the user's words");
}

TEST_F(InstalledStorage, ProblemsAreReported) {
    // No starter dictionary installed.
    fs::remove(dir / "usr/share/velix/main.lofw");
    // With no starter dictionary to copy, a message is returned, and it must contain the phrase
    // checked below.
    auto problem = prepareInstalledStorage(layout);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("начальный словарь"), std::string::npos) << *problem;

    // A file where the data folder should be.
    fs::current_path(previous);
    fs::remove_all(dir / "home/.local/share/velix");
    // A plain file at the data folder's path makes creating the folder fail, and that failure has
    // its own message.
    writeRaw(dir / "home/.local/share/velix", "not a folder");
    problem = prepareInstalledStorage(layout);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("не удалось создать папку"), std::string::npos) << *problem;
}

} // namespace
