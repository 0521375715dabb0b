// The atomic replace every save goes through, and whole-file reading.
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velix::platform;

namespace {

class FileIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velix-fileio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string at(const char* name) const { return (dir / name).string(); }
    std::string read(const std::string& path) const { return readWholeFile(path).bytes; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path dir;
};

} // namespace

TEST_F(FileIOTest, CreatesAndReplacesByteForByte) {
    const std::string bytes("a\0b\r\n\xff", 6);
    ASSERT_EQ(writeFileAtomically(at("f"), bytes), std::nullopt);
    EXPECT_EQ(read(at("f")), bytes);
    ASSERT_EQ(writeFileAtomically(at("f"), "second"), std::nullopt);
    EXPECT_EQ(read(at("f")), "second");
    ASSERT_EQ(writeFileAtomically(at("f"), ""), std::nullopt);
    EXPECT_TRUE(readWholeFile(at("f")).ok());
    EXPECT_EQ(read(at("f")), "");
    // No temporary file is left beside the target.
    EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

TEST_F(FileIOTest, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_EQ(writeFileAtomically(at("f"), "old"), std::nullopt);
    ::chmod(at("f").c_str(), 0444); // refused even for root
    EXPECT_NE(writeFileAtomically(at("f"), "new"), std::nullopt);
    EXPECT_EQ(read(at("f")), "old");

    fs::create_directory(dir / "d");
    EXPECT_NE(writeFileAtomically(at("d"), "new"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir / "d"));

    EXPECT_NE(writeFileAtomically((dir / "missing" / "f").string(), "x"), std::nullopt);
    EXPECT_NE(writeFileAtomically("", "x"), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"d", "f"}));
}

TEST_F(FileIOTest, AnExistingFileKeepsItsMode) {
    ASSERT_EQ(writeFileAtomically(at("f"), "old"), std::nullopt);
    ::chmod(at("f").c_str(), 0640);
    ASSERT_EQ(writeFileAtomically(at("f"), "new"), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(at("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIOTest, SavingThroughALinkUpdatesTheLinkedFile) {
    fs::create_directory(dir / "real");
    ASSERT_EQ(writeFileAtomically(at("real/words.lofw"), "old"), std::nullopt);
    fs::create_symlink(dir / "real" / "words.lofw", dir / "link.lofw");
    ASSERT_EQ(writeFileAtomically(at("link.lofw"), "new"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir / "link.lofw"));
    EXPECT_EQ(read(at("real/words.lofw")), "new");
    EXPECT_EQ(read(at("link.lofw")), "new");
}

TEST_F(FileIOTest, ReadingTellsWhatIsThere) {
    EXPECT_EQ(readWholeFile(at("none")).error, ReadError::NotFound);
    fs::create_directory(dir / "d");
    EXPECT_EQ(readWholeFile(at("d")).error, ReadError::NotAFile);
    // A FIFO is refused at once instead of blocking until a writer comes.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    EXPECT_EQ(readWholeFile(at("fifo")).error, ReadError::NotAFile);
    EXPECT_FALSE(regularFileExists(at("fifo")));
    EXPECT_FALSE(regularFileExists(at("d")));
}
