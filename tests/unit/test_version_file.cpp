// The version file of the update check: build number token rules, the version
// text line, and the notice for a newer build.
#include "core/UpdateCheck.h"

#include "core/Messages.h"

#include <gtest/gtest.h>

#include <string>

using velix::core::parseBuildNumber;
using velix::core::parseVersionFile;
using velix::core::updateNotice;
using velix::core::VersionFile;

namespace {

// One row of the file table. It holds the raw bytes, whether they must parse, and the build and
// text expected when they do. For invalid rows, build and text are not looked at.
struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    int build;
    std::string text;
};

TEST(VersionFile, TableOfFiles) {
    // ones300 is 300 digits, so even its first 255 characters overflow 32 bits and fail. zeros297
    // puts "176" after 297 zeros, so the cut at 255 keeps only zeros and the number reads 0.
    const std::string ones300(300, '1');
    const std::string zeros297 = std::string(297, '0') + "176";
    // A CR, an LF or a CR LF each end a line. Blank and control-only lines before the number are
    // skipped, and the token stops at the first blank or control byte, with the rest of its line
    // dropped. The next line is taken whole as the version text. Empty or blank-only input is
    // still valid, with build 0 and empty text.
    const Case cases[] = {
        {"two lines CR LF", "176\r\n1.7.6\r\n", true, 176, "1.7.6"},
        {"two lines LF", "176\n1.7.6\n", true, 176, "1.7.6"},
        {"two lines CR", "176\r1.7.6\r", true, 176, "1.7.6"},
        {"no final line end", "176\r\n1.7.6", true, 176, "1.7.6"},
        {"only the third line ignored", "176\n1.7.6\nignored\n", true, 176, "1.7.6"},
        {"same build", "175\r\n1.7.5\r\n", true, 175, "1.7.5"},
        {"negative", "-5\r\nx\r\n", true, -5, "x"},
        {"plus sign", "+176\n1.7.6", true, 176, "1.7.6"},
        {"blanks around the number, text kept whole", " \t 176 \t\r\n  1.7.6 beta \r\n", true, 176,
         "  1.7.6 beta "},
        {"blank lines before the number", "\r\n\n  \r 176\n1.7.6", true, 176, "1.7.6"},
        {"rest of the number's line skipped", "176 junk here\n1.7.6", true, 176, "1.7.6"},
        {"empty file", "", true, 0, ""},
        {"only blanks", " \r\n\t \n\x01\x1f ", true, 0, ""},
        {"missing second line", "176", true, 176, ""},
        {"missing second line after line end", "176\r\n", true, 176, ""},
        {"empty second line", "176\r\n\r\n1.7.6", true, 176, ""},
        {"CR LF split as CR then LF line", "176\r\r\n1.7.6", true, 176, ""},
        {"control bytes stop the token", std::string("176\0rest\n1.7.6", 14), true, 176, "1.7.6"},
        {"32-bit maximum", "2147483647\n1", true, 2147483647, "1"},
        {"32-bit minimum", "-2147483648\n1", true, -2147483647 - 1, "1"},
        {"leading zeros", "000176\n1.7.6", true, 176, "1.7.6"},
        {"markup first", "<html><body>404</body></html>\n", false, 0, ""},
        {"2147483648", "2147483648\n1.7.6", false, 0, ""},
        {"-2147483649", "-2147483649\n1.7.6", false, 0, ""},
        {"sign alone", "-\n1.7.6", false, 0, ""},
        {"hex not taken", "$B0\n1.7.6", false, 0, ""},
        {"0x not taken", "0xB0\n1.7.6", false, 0, ""},
        {"digits then letters", "176a\n1.7.6", false, 0, ""},
        {"token of 300 ones", ones300 + "\n1.7.6", false, 0, ""},
        // Only the first 255 characters form the number, the rest of the
        // line is skipped: 255 zeros read as 0.
        {"token of 300 characters cut at 255", zeros297 + "\n1.7.6", true, 0, "1.7.6"},
        {"UTF-8 version text kept as bytes", "200\n2.0 \xd0\xb1\xd0\xb5\xd1\x82\xd0\xb0", true, 200,
         "2.0 \xd0\xb1\xd0\xb5\xd1\x82\xd0\xb0"},
    };
    // Every invalid row, whatever made the token bad, must fail with the same reason,
    // UpdateInvalidNumberReason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "CR LF split as CR then LF line" the bytes "176\r\r\n" end line one at the first CR,
        // and "\r\n" then ends an empty second line. So the text is empty and "1.7.6" is on the
        // third line, which is never read.
        const auto read = parseVersionFile(c.bytes);
        if (!c.valid) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error(), velix::core::text::UpdateInvalidNumberReason);
            continue;
        }
        // On an unexpected failure, the streamed error names the reason.
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->build, c.build);
        EXPECT_EQ(read->versionText, c.text);
    }
}

// parseBuildNumber takes one whole token: an optional single sign, then decimal digits that must
// fit in 32 bits. "-0" gives 0. A bare sign, a doubled sign, a blank inside the token or 23 digits
// give no value.
TEST(VersionFile, BuildNumberTokens) {
    EXPECT_EQ(parseBuildNumber("0"), 0);
    EXPECT_EQ(parseBuildNumber("-0"), 0);
    EXPECT_EQ(parseBuildNumber("+2147483647"), 2147483647);
    EXPECT_FALSE(parseBuildNumber(""));
    EXPECT_FALSE(parseBuildNumber("+"));
    EXPECT_FALSE(parseBuildNumber("1 2"));
    EXPECT_FALSE(parseBuildNumber("--1"));
    EXPECT_FALSE(parseBuildNumber("99999999999999999999999"));
}

// A notice comes only when the file's build is strictly greater than the running build, 175 here.
// An equal build, a negative one, and the 0 of an empty file all give none.
TEST(VersionFile, NoticeOnlyAboveTheRunningBuild) {
    EXPECT_FALSE(updateNotice(VersionFile{175, "1.7.5"}, 175, "host"));
    EXPECT_FALSE(updateNotice(VersionFile{-5, "x"}, 175, "host"));
    EXPECT_FALSE(updateNotice(VersionFile{0, ""}, 175, "host"));

    // For 176 over 175, three texts are built. The version text goes into the caption and the
    // balloon text, and the third argument is placed in the balloon text as the site name.
    const auto notice = updateNotice(VersionFile{176, "1.7.6"}, 175, "example.org");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->labelCaption, "Доступно обновление - Velix 1.7.6");
    EXPECT_EQ(notice->balloonTitle, "Доступно обновление для Velix");
    EXPECT_EQ(notice->balloonText,
              "Новая версия программы Velix 1.7.6 доступна для скачивания на сайте example.org");

    // The text goes in as it was read, markup and blanks included.
    const auto raw = updateNotice(VersionFile{2000, " <b>2.0</b> "}, 175, "h");
    ASSERT_TRUE(raw);
    // The caption has two spaces after "Velix": one from its own pattern and the leading blank of
    // the version text. That text is neither trimmed nor escaped.
    EXPECT_EQ(raw->labelCaption, "Доступно обновление - Velix  <b>2.0</b> ");
}

} // namespace
