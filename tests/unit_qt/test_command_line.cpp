// The command line: help and version without a display, usage errors, and
// the autostart entry written to and removed from the XDG config folder.
#include "desktop/CommandLine.h"

#include "core/Version.h"

#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using velix::desktop::autostartEntry;
using velix::desktop::handleCommandLine;
using velix::testing::readRaw;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::optional<int> code;
    std::string out, err;
    std::vector<std::string> files;
};

Outcome runWith(std::vector<const char*> args) {
    args.insert(args.begin(), "velix");
    std::ostringstream out, err;
    Outcome outcome;
    const auto handled = handleCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    outcome.code = handled.exitCode;
    outcome.files = handled.files;
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST(CommandLine, NoArgumentsStartsTheProgram) {
    const Outcome o = runWith({});
    EXPECT_EQ(o.code, std::nullopt);
    EXPECT_EQ(o.out + o.err, "");
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
    Outcome o = runWith({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, std::string("Velix ") + velix::core::ProgramVersion + "\n");
    EXPECT_EQ(o.err, "");
    o = runWith({"--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("--autostart on"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "");
}

TEST(CommandLine, AnyOtherArgumentIsAOneLineUsageError) {
    const std::vector<std::vector<const char*>> cases = {
        {"-h"},
        {"--help", "x"},
        {"--autostart"},
        {"--autostart", "yes"},
        {"--autostart", "on", "off"},
        {"main.lofw", "other.lofw"},
        {"-platform", "xcb"},
        {""},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        const Outcome o = runWith(args);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "Использование: velix [ФАЙЛ | --help | --version | --autostart on|off]\n");
    }
}

class FileArgument : public velix::testing::TempDirTest {
  protected:
    FileArgument() : TempDirTest("velix-file-argument") {}
    void SetUp() override {
        TempDirTest::SetUp();
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
        TempDirTest::TearDown();
    }
    fs::path previous;
};

TEST_F(FileArgument, AFileStartsTheProgramWithItsAbsoluteName) {
    velix::testing::writeRaw(dir / "words.lofw", "dictionary");
    velix::testing::writeRaw(dir / "table.csv", "a;b\n");
    const std::string here = fs::current_path().string();
    const std::string absolute = (dir / "words.lofw").string();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"words.lofw", here + "/words.lofw"},
        {"table.csv", here + "/table.csv"},
        {absolute.c_str(), absolute},
    };
    for (const auto& [argument, name] : cases) {
        SCOPED_TRACE(argument);
        const Outcome o = runWith({argument});
        EXPECT_EQ(o.code, std::nullopt);
        EXPECT_EQ(o.files, std::vector<std::string>{name});
        EXPECT_EQ(o.out + o.err, "");
    }
}

TEST_F(FileArgument, AFileThatCannotBeReadIsAOneLineError) {
    fs::create_directory(dir / "folder.lofw");
    const std::string here = fs::current_path().string();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing.lofw",
         "Velix: не удалось прочитать \"" + here + "/missing.lofw\": нет такого файла или папки\n"},
        {"folder.lofw", "Velix: не удалось прочитать \"" + here + "/folder.lofw\": это папка\n"},
    };
    for (const auto& [argument, message] : cases) {
        SCOPED_TRACE(argument);
        const Outcome o = runWith({argument});
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(o.files.empty());
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, message);
    }
}

class Autostart : public velix::testing::TempDirTest {
  protected:
    Autostart() : TempDirTest("velix-autostart") {}
    void SetUp() override {
        TempDirTest::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old)
            previous = old;
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        entry = dir / "config/autostart/velix.desktop";
    }
    void TearDown() override {
        if (previous)
            ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        TempDirTest::TearDown();
    }
    std::optional<std::string> previous;
    fs::path entry;
};

TEST_F(Autostart, OnWritesTheMenuEntryAndOffRemovesIt) {
    Outcome o = runWith({"--autostart", "on"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find(entry.string()), std::string::npos) << o.out;
    const std::string text = readRaw(entry);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nIcon=velix\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nCategories=Education;Languages;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
    // Starts this very executable, wherever it was unpacked, and is skipped
    // once that is gone.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    EXPECT_NE(text.find("\nExec=" + self + "\nTryExec=" + self + "\n"), std::string::npos) << text;

    o = runWith({"--autostart", "off"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_NE(o.out.find("выключен"), std::string::npos) << o.out;

    // Off again: nothing to remove, still no error.
    o = runWith({"--autostart", "off"});
    EXPECT_EQ(o.code, 0) << o.err;
}

TEST_F(Autostart, AFolderThatCannotBeMadeIsAnError) {
    velix::testing::writeRaw(dir / "config", "a file, not a folder");
    const Outcome o = runWith({"--autostart", "on"});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("автозапуск не включён"), std::string::npos) << o.err;
}

TEST(AutostartEntry, AnExecutablePathWithBlanksIsQuoted) {
    const std::string text = autostartEntry("/opt/my apps/velix");
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/velix\"\nTryExec=/opt/my apps/velix\n"),
              std::string::npos)
        << text;
    EXPECT_NE(autostartEntry("/opt/a\\b/velix").find("\nTryExec=/opt/a\\\\b/velix\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Exec=velix"), std::string::npos) << text;
}

} // namespace
