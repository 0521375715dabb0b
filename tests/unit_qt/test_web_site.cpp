// Where the help page is: the maker's site when the build names one, else
// the page installed with the program.
#include "platform/WebSite.h"

#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(WebSite, AHostUnderTheReservedInvalidDomainIsNoSite) {
    struct Case {
        const char* host;
        bool real;
    };
    const Case cases[] = {
        {"velix.invalid", false}, {"velix.invalid:8080", false},
        {"VELIX.INVALID", false}, {"velix.invalid.", false},
        {"invalid", false},       {"", false},
        {":80", false},           {"www.example.org", true},
        {"127.0.0.1:8099", true}, {"invalid.example.org", true},
        {"notinvalid", true},     {"localhost", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velix::platform::isRealWebSiteHost(c.host), c.real) << c.host;
}

class LocalHelpPage : public velix::testing::TempDirTest {
  protected:
    LocalHelpPage() : TempDirTest("velix-help") {}
    void put(const fs::path& page) {
        fs::create_directories(page.parent_path());
        velix::testing::writeRaw(page, "<html></html>");
    }
};

TEST_F(LocalHelpPage, InstalledBesideTheBinFolderOrBuiltBesideTheProgram) {
    fs::create_directories(dir / "prefix/bin");
    EXPECT_EQ(velix::platform::localHelpPage((dir / "prefix/bin").string()), "");
    // The build tree (and a portable folder laid out like it).
    put(dir / "prefix/bin/share/velix/help/index.html");
    EXPECT_EQ(velix::platform::localHelpPage((dir / "prefix/bin").string()),
              (dir / "prefix/bin/share/velix/help/index.html").string());
    // An installed tree: prefix/bin/velix and prefix/share/velix/help.
    put(dir / "prefix/share/velix/help/index.html");
    EXPECT_EQ(velix::platform::localHelpPage((dir / "prefix/bin").string()),
              (dir / "prefix/share/velix/help/index.html").string());
    // A folder in the page's place is no page.
    fs::create_directories(dir / "other/bin");
    fs::create_directories(dir / "other/share/velix/help/index.html");
    EXPECT_EQ(velix::platform::localHelpPage((dir / "other/bin").string()), "");
}

} // namespace
