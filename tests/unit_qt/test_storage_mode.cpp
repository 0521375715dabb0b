// Where settings and working files live: portable beside the executable,
// installed in the XDG folders with the starter dictionary copied in.
#include "desktop/StorageMode.h"

#include "core/SettingsFile.h"

#include "support/Outcome.h"
#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

using namespace velix::core;
using namespace velix::desktop;
using velix::testing::readRaw;
using velix::testing::reasonOf;
using velix::testing::writeRaw;
namespace fs = std::filesystem;

namespace {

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
        const StorageLayout layout = chooseStorage({c.settingsBeside, c.writable}, "/opt/velix/bin",
                                                   "/home/u/.config", "/home/u/.local/share");
        EXPECT_EQ(layout.mode, c.mode);
        if (c.mode == StorageMode::Portable) {
            EXPECT_EQ(layout.settingsPath, "/opt/velix/bin/velix.ini");
            EXPECT_EQ(layout.dataDir, "");
        } else {
            EXPECT_EQ(layout.settingsPath, "/home/u/.config/velix/velix.ini");
            EXPECT_EQ(layout.dataDir, "/home/u/.local/share/velix");
            EXPECT_EQ(layout.starterDict, "/opt/velix/share/velix/main.lofw");
        }
    }
}

TEST(StorageMode, UnderUsrAlwaysInstalledEvenForRoot) {
    struct Case {
        const char* dir;
        StorageMode mode;
    };
    // Root: the folder is writable, and a velix.ini may have been left there.
    for (const Case& c :
         {Case{"/usr/bin", StorageMode::Installed}, Case{"/usr/local/bin", StorageMode::Installed},
          Case{"/usr", StorageMode::Installed}, Case{"/usrlocal/bin", StorageMode::Portable},
          Case{"/opt/velix/bin", StorageMode::Portable},
          Case{"/root/velix", StorageMode::Portable}}) {
        SCOPED_TRACE(c.dir);
        const StorageLayout layout =
            chooseStorage({true, true}, c.dir, "/root/.config", "/root/.local/share");
        EXPECT_EQ(layout.mode, c.mode);
        if (c.mode == StorageMode::Installed) {
            EXPECT_EQ(layout.settingsPath, "/root/.config/velix/velix.ini");
        }
    }
}

TEST(StorageMode, PortableSettingsFollowTheRunningExecutableNotTheCurrentDirectory) {
    // The test's own folder in the build tree is writable: portable.
    const std::string expected =
        (fs::canonical("/proc/self/exe").parent_path() / "velix.ini").string();
    const fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    const std::optional<StorageLayout> layout = storageLayout();
    fs::current_path(before);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->mode, StorageMode::Portable);
    EXPECT_EQ(layout->settingsPath, expected);
}

TEST(StorageMode, FactsSeeASettingsFileBesideTheExecutable) {
    velix::testing::TempDir dir("velix-storage-facts");
    ASSERT_TRUE(dir.valid());
    EXPECT_FALSE(storageFactsFor(dir.path().string()).settingsBesideExecutable);
    writeRaw(dir.path() / "velix.ini", "[Status]\r\nWordCount=2\r\n");
    EXPECT_TRUE(storageFactsFor(dir.path().string()).settingsBesideExecutable);
    EXPECT_FALSE(storageFactsFor("").executableDirWritable);
}

TEST(StorageMode, RelativeXdgFoldersAreIgnored) {
    struct Case {
        const char* value;
        bool kept;
    };
    const Case cases[] = {
        {"relcfg", false}, {"./cfg", false}, {"~/.config", false}, {"/tmp/velix-xdg", true}};
    const QByteArray home = qgetenv("HOME");
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("XDG_CONFIG_HOME", c.value);
        ignoreRelativeXdgFolders();
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), c.kept);
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        EXPECT_EQ(config, c.kept ? QString::fromLatin1(c.value)
                                 : QString::fromLocal8Bit(home) + QStringLiteral("/.config"));
    }
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

class InstalledStorage : public velix::testing::TempDirTest {
  protected:
    InstalledStorage() : TempDirTest("velix-installed") {}
    void SetUp() override {
        TempDirTest::SetUp();
        previous = fs::current_path();
        fs::create_directories(dir / "usr/bin");
        fs::create_directories(dir / "usr/share/velix");
        writeRaw(dir / "usr/share/velix/main.lofw", "starter bytes\n\r");
        layout =
            chooseStorage({false, false}, (dir / "usr/bin").string(),
                          (dir / "home/.config").string(), (dir / "home/.local/share").string());
    }
    void TearDown() override {
        fs::current_path(previous);
        TempDirTest::TearDown();
    }
    fs::path previous;
    StorageLayout layout;
};

// What a save of the untouched settings dialog writes onto a missing file.
constexpr const char* DefaultSettings = "[TextOut]\r\nFont=Tahoma\r\nBgColor=$00C08000\r\n"
                                        "Color=clWhite\r\nSize=18\r\nInterval=5\r\nDelay=15\r\n"
                                        "Alpha=100\r\nStyle=0\r\nPosition=3\r\nBeep=0\r\n"
                                        "Blink=0\r\n\r\n[General]\r\nDic=main.lofw\r\n";

TEST_F(InstalledStorage, FirstStartMakesTheFoldersTheSettingsAndCopiesTheStarterDictionary) {
    const PreparedStorage first = prepareInstalledStorage(layout);
    EXPECT_EQ(reasonOf(first.status), "");
    EXPECT_TRUE(first.settingsCreated) << "the very first start";
    EXPECT_TRUE(fs::is_directory(dir / "home/.config/velix"));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "home/.local/share/velix"));
    EXPECT_EQ(readRaw(dir / "home/.local/share/velix/main.lofw"), "starter bytes\n\r");
    // The settings come with the program: the word window finds a file.
    EXPECT_EQ(readRaw(dir / "home/.config/velix/velix.ini"), DefaultSettings);
    EXPECT_TRUE(readWordWindowSettings(layout.settingsPath).fileFound);
    // Nothing but the file is left beside it (no temporary file).
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir / "home/.config/velix"), fs::directory_iterator()),
        1);

    // The next start finds them: no longer the first.
    fs::current_path(previous);
    const PreparedStorage next = prepareInstalledStorage(layout);
    EXPECT_EQ(reasonOf(next.status), "");
    EXPECT_FALSE(next.settingsCreated);
}

TEST_F(InstalledStorage, ExistingSettingsAndDictionaryAreKept) {
    fs::create_directories(dir / "home/.local/share/velix");
    writeRaw(dir / "home/.local/share/velix/main.lofw", "the user's words");
    fs::create_directories(dir / "home/.config/velix");
    writeRaw(dir / "home/.config/velix/velix.ini", "[Status]\r\nWordCount=7\r\n");
    const PreparedStorage prepared = prepareInstalledStorage(layout);
    EXPECT_EQ(reasonOf(prepared.status), "");
    EXPECT_FALSE(prepared.settingsCreated);
    EXPECT_EQ(readRaw(dir / "home/.local/share/velix/main.lofw"), "the user's words");
    EXPECT_EQ(readRaw(dir / "home/.config/velix/velix.ini"), "[Status]\r\nWordCount=7\r\n");
}

TEST_F(InstalledStorage, ProblemsAreReported) {
    // No starter dictionary installed.
    fs::remove(dir / "usr/share/velix/main.lofw");
    auto problem = prepareInstalledStorage(layout).status;
    ASSERT_FALSE(problem.ok());
    EXPECT_NE(problem.error().find("начальный словарь"), std::string::npos) << problem.error();

    // A file where the data folder should be.
    fs::current_path(previous);
    fs::remove_all(dir / "home/.local/share/velix");
    writeRaw(dir / "home/.local/share/velix", "not a folder");
    problem = prepareInstalledStorage(layout).status;
    ASSERT_FALSE(problem.ok());
    EXPECT_NE(problem.error().find("не удалось создать папку"), std::string::npos)
        << problem.error();

    // A folder where the settings file should be: reported in Russian, and
    // the data folder is prepared all the same.
    fs::current_path(previous);
    fs::remove_all(dir / "home");
    fs::create_directories(dir / "home/.config/velix/velix.ini");
    writeRaw(dir / "usr/share/velix/main.lofw", "starter bytes\n\r");
    const PreparedStorage third = prepareInstalledStorage(layout);
    problem = third.status;
    ASSERT_FALSE(problem.ok());
    EXPECT_NE(problem.error().find("не удалось создать файл настроек"), std::string::npos)
        << problem.error();
    EXPECT_FALSE(third.settingsCreated);
    EXPECT_EQ(readRaw(dir / "home/.local/share/velix/main.lofw"), "starter bytes\n\r");

    // Neither folder can be made: both reasons, each in Russian, a line each.
    fs::current_path(previous);
    fs::remove_all(dir / "home");
    fs::create_directories(dir / "home");
    writeRaw(dir / "home/.config", "not a folder");
    writeRaw(dir / "home/.local", "not a folder");
    problem = prepareInstalledStorage(layout).status;
    ASSERT_FALSE(problem.ok());
    EXPECT_EQ(problem.error().find("не удалось создать папку"), 0u) << problem.error();
    EXPECT_NE(problem.error().find("\rне удалось создать папку"), std::string::npos)
        << problem.error();
    EXPECT_EQ(problem.error().find("Not a directory"), std::string::npos) << problem.error();
    EXPECT_EQ(problem.error().find("системная ошибка"), std::string::npos) << problem.error();
}

} // namespace
