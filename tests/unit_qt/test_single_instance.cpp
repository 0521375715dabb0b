// One program per settings file: the names of the lock and the socket, the
// request a later start sends, and the claim itself in a runtime folder of
// the test's own. The running program's side listens on this thread's event
// loop while the later starts run on threads of their own, as they would in
// processes of their own.
#include "desktop/SingleInstance.h"

#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

using velix::desktop::claimInstance;
using velix::desktop::decodeInstanceRequest;
using velix::desktop::encodeInstanceRequest;
using velix::desktop::InstanceClaim;
using velix::desktop::instanceName;
namespace fs = std::filesystem;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "test_single_instance";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class SingleInstance : public velix::testing::TempDirTest {
  protected:
    SingleInstance() : TempDirTest("velix-instance") {}
    void SetUp() override {
        TempDirTest::SetUp();
        application();
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            previous = old;
        fs::create_directory(dir / "runtime");
        ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        settings = (dir / "velix.ini").string();
    }
    void TearDown() override {
        if (previous)
            ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        TempDirTest::TearDown();
    }

    // A later start on a thread of its own, while this thread's loop serves
    // the running program.
    velix::core::Result<InstanceClaim> laterStart(const std::vector<std::string>& files) {
        auto start = std::async(std::launch::async, [&] { return claimInstance(settings, files); });
        while (start.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return start.get();
    }

    std::optional<std::string> previous;
    std::string settings;
};

TEST(InstanceName, OneNamePerSettingsFileWhateverTheWayItIsNamed) {
    velix::testing::TempDir dir("velix-instance-name");
    ASSERT_TRUE(dir.valid());
    fs::create_directory(dir.path() / "portable");
    fs::create_directory_symlink(dir.path() / "portable", dir.path() / "link");
    const std::string name = instanceName((dir.path() / "portable/velix.ini").string());
    EXPECT_EQ(name.size(), 6u + 16u) << name;
    EXPECT_EQ(name.rfind("velix-", 0), 0u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 6), std::string::npos) << name;
    // The same file by a link, by "..", and not yet existing in a folder that
    // does not exist either: canonical as far as it exists.
    EXPECT_EQ(instanceName((dir.path() / "link/velix.ini").string()), name);
    EXPECT_EQ(instanceName((dir.path() / "portable/../portable/velix.ini").string()), name);
    EXPECT_EQ(instanceName((dir.path() / "new/velix.ini").string()),
              instanceName((dir.path() / "link/../new/./velix.ini").string()));
    // Another folder is another program.
    EXPECT_NE(instanceName((dir.path() / "other/velix.ini").string()), name);
}

TEST(InstanceRequest, FilesTravelWithTheirBytesAndOnlyARequestIsTaken) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"/home/u/words.lofw"}, {"/tmp/a b/слова.csv", "/x/\xff\x01.kvtml"}};
    for (const auto& files : cases)
        EXPECT_EQ(decodeInstanceRequest(encodeInstanceRequest(files)), files);
    for (const std::string& bytes :
         {std::string(), std::string("GET / HTTP/1.0\r\n\r\n"),
          encodeInstanceRequest({"/a"}).substr(1), encodeInstanceRequest({}) + "/no/end",
          encodeInstanceRequest({}) + std::string(1, '\0')})
        EXPECT_EQ(decodeInstanceRequest(bytes), std::nullopt) << bytes;
}

TEST_F(SingleInstance, ALaterStartHandsItsFilesToTheRunningProgram) {
    auto first = claimInstance(settings, {});
    ASSERT_TRUE(first) << first.error();
    ASSERT_FALSE(first->handedOver);
    ASSERT_NE(first->server, nullptr);
    std::vector<std::vector<std::string>> received;
    first->server->listen([&](std::vector<std::string> files) { received.push_back(files); });

    const auto second = laterStart({"/home/u/words.lofw"});
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->handedOver);
    EXPECT_EQ(second->server, nullptr);
    const auto third = laterStart({});
    ASSERT_TRUE(third) << third.error();
    EXPECT_TRUE(third->handedOver);
    EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"/home/u/words.lofw"},
                                                               std::vector<std::string>{}}));
}

TEST_F(SingleInstance, RequestsThatComeWhileTheProgramStartsAreTakenOnceItListens) {
    auto first = claimInstance(settings, {});
    ASSERT_TRUE(first) << first.error();
    ASSERT_NE(first->server, nullptr);
    // Not listening yet: the start waits for its answer in the socket.
    auto start =
        std::async(std::launch::async, [&] { return claimInstance(settings, {"/a.lofw"}); });
    EXPECT_EQ(start.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    std::vector<std::string> received;
    first->server->listen([&](std::vector<std::string> files) { received = files; });
    while (start.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const auto second = start.get();
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->handedOver);
    EXPECT_EQ(received, std::vector<std::string>{"/a.lofw"});
}

TEST_F(SingleInstance, AnotherSettingsFileIsAnotherProgram) {
    auto first = claimInstance(settings, {});
    ASSERT_TRUE(first) << first.error();
    auto other = claimInstance((dir / "other/velix.ini").string(), {});
    ASSERT_TRUE(other) << other.error();
    EXPECT_FALSE(other->handedOver);
    EXPECT_NE(other->server, nullptr);
}

TEST_F(SingleInstance, TheLockAndSocketOfAProgramThatEndedBlockNoStart) {
    {
        auto first = claimInstance(settings, {});
        ASSERT_TRUE(first) << first.error();
        ASSERT_NE(first->server, nullptr);
    }
    // What a killed program leaves: its lock file, and a socket nobody
    // listens on.
    const fs::path base = dir / "runtime" / instanceName(settings);
    velix::testing::writeRaw(base.string() + ".lock", "");
    velix::testing::writeRaw(base.string() + ".socket", "");
    auto next = claimInstance(settings, {"/a.lofw"});
    ASSERT_TRUE(next) << next.error();
    EXPECT_FALSE(next->handedOver);
    EXPECT_NE(next->server, nullptr);
}

TEST_F(SingleInstance, AProgramThatEndsWithoutTakingTheRequestLeavesTheStartToRunItself) {
    auto first = claimInstance(settings, {});
    ASSERT_TRUE(first) << first.error();
    auto start =
        std::async(std::launch::async, [&] { return claimInstance(settings, {"/a.lofw"}); });
    EXPECT_EQ(start.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Ending: it stops listening before it has taken the request, then lets go
    // of the lock.
    first->server->stop();
    first->server.reset();
    const auto second = start.get();
    ASSERT_TRUE(second) << second.error();
    EXPECT_FALSE(second->handedOver);
    EXPECT_NE(second->server, nullptr);
}

TEST_F(SingleInstance, WithoutARuntimeFolderEachStartRunsOnItsOwn) {
    ::unsetenv("XDG_RUNTIME_DIR");
    for (int start = 0; start < 2; ++start) {
        auto claim = claimInstance(settings, {});
        ASSERT_TRUE(claim) << claim.error();
        EXPECT_FALSE(claim->handedOver);
        EXPECT_EQ(claim->server, nullptr);
    }
}

} // namespace
