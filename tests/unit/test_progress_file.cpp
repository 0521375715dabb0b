/*
 * Checks the dictionary progress file at every level. formatProgress and parseProgress turn a
 * Progress into the line format and back; logAnswer keeps the per-day answer log; progressFilePath
 * and setAsidePath name the files. ProgressFile::open loads a file and gives a one-time notice. A
 * missing file yields empty progress that the first save creates. A damaged or oversized file, or
 * one naming another dictionary, is renamed aside and progress starts anew. A newer version, a
 * path that cannot be read, or a file that cannot be renamed aside is left in place and saving is
 * refused.
 */
#include "core/FileAside.h"
#include "core/Messages.h"
#include "core/ProgressFile.h"
#include "core/ProgressFormat.h"
#include "core/ProgressPath.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace velix::core;
namespace fs = std::filesystem;
using velix::testing::readRaw;
using velix::testing::writeRaw;

namespace {

// The dictionary path the example file names; parseProgress compares the file's dictionary line
// with it exactly.
constexpr std::string_view Dict = "/home/user/words/main.lofw";

constexpr Day day(int year, unsigned month, unsigned dayOfMonth) {
    return dayFromDate({year, month, dayOfMonth});
}

// The documented example: two cards, two days.
const std::string Example = "velix-progress 1\n"
                            "dictionary\t/home/user/words/main.lofw\n"
                            "card\t3\t2025-03-20\t2025-03-16\t3\t1\tcat\tкот, кошка\n"
                            "card\t1\t2025-03-17\t2025-03-16\t0\t2\tdog\tсобака\n"
                            "day\t2025-03-15\t4\t3\n"
                            "day\t2025-03-16\t2\t1\n"
                            "end\t2\t2\n";

// The Progress that Example encodes. The card fields follow the order of the numbers on a card
// line: box, two days, then two counts.
Progress exampleProgress() {
    Progress p;
    p.dictionary = std::string(Dict);
    p.cards[{"cat", "кот, кошка"}] = {3, day(2025, 3, 20), day(2025, 3, 16), 3, 1};
    p.cards[{"dog", "собака"}] = {1, day(2025, 3, 17), day(2025, 3, 16), 0, 2};
    p.days = {{day(2025, 3, 15), 4, 3}, {day(2025, 3, 16), 2, 1}};
    return p;
}

// The example with one line replaced (1-based), or with text appended.
std::string withLine(std::size_t number, const std::string& line) {
    // The loop relies on Example ending with a newline, so every line, the last included, ends at
    // a '\n' that find locates. A number beyond the last line leaves the text unchanged.
    std::string text;
    std::size_t at = 0;
    for (std::size_t n = 1; at < Example.size(); ++n) {
        const std::size_t end = Example.find('\n', at) + 1;
        text += n == number ? line + "\n" : Example.substr(at, end - at);
        at = end;
    }
    return text;
}

// Reduces a parse result to one string so that each table case compares a single value: "read" on
// success, the damage detail, "newer", or "other: " followed by the dictionary path the file
// named.
std::string detailOf(std::string_view bytes) {
    const auto parsed = parseProgress(bytes, Dict);
    if (parsed)
        return "read";
    switch (parsed.error().kind) {
    case ProgressDefect::Damaged:
        return parsed.error().detail;
    case ProgressDefect::NewerVersion:
        return "newer";
    case ProgressDefect::OtherDictionary:
        return "other: " + parsed.error().detail;
    }
    return "?";
}

// Set-aside names take this time, giving the suffix 20250316-140509.
const LocalTime Now{{2025, 3, 16}, 14, 5, 9};

class ProgressOnDisk : public velix::testing::TempDirTest {
  protected:
    ProgressOnDisk() : TempDirTest("velix-progress") {}
    std::string at(const std::string& name) const { return (dir / name).string(); }
    // Sorted so that comparisons do not depend on the order the directory lists files.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

} // namespace

// Parsing the example gives exampleProgress, and formatting that gives the example's exact bytes
// back.
TEST(ProgressFormat, TheDocumentedExampleBothWays) {
    const auto parsed = parseProgress(Example, Dict);
    ASSERT_TRUE(parsed.ok()) << parsed.error().detail;
    EXPECT_EQ(*parsed, exampleProgress());
    EXPECT_EQ(formatProgress(exampleProgress()), Example);
}

// Traced from the expectations: tab, CR and LF become \t, \r and \n, and a backslash is doubled.
// Other control bytes and bytes that are not valid UTF-8 become \x with two upper-case hex digits,
// while valid UTF-8 stays as it is. The dictionary line is escaped the same way, and a card with
// an empty word is kept.
TEST(ProgressFormat, AnyBytesOfAKeyComeBackAndTheFileStaysUtf8) {
    Progress p;
    p.dictionary = "/tmp/we\tird\n\\path\x80.lofw";
    // The key is built with an explicit length so the embedded NUL and the text after it stay in
    // the word.
    static constexpr char word[] = "tab\there, back\\slash, line\nend\rcr, nul\0, del\x7F";
    const EntryKey odd{std::string(word, sizeof word - 1), "bad utf8 \xFF\xD0 end, fine ж 😀"};
    p.cards[odd] = {2, day(2025, 1, 3), day(2025, 1, 1), 1, 0};
    p.cards[{"", "x"}] = {1, day(2025, 1, 2), day(2025, 1, 1), 0, 1};
    const std::string text = formatProgress(p);
    EXPECT_NE(text.find("\ttab\\there, back\\\\slash, line\\nend\\rcr, nul\\x00, del\\x7F\t"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("bad utf8 \\xFF\\xD0 end, fine ж 😀\n"), std::string::npos);
    EXPECT_NE(text.find("dictionary\t/tmp/we\\tird\\n\\\\path\\x80.lofw\n"), std::string::npos);
    // Only the line ends are control bytes, and every line is UTF-8.
    for (const char c : text)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t');
    const auto back = parseProgress(text, p.dictionary);
    ASSERT_TRUE(back.ok()) << back.error().detail;
    EXPECT_EQ(*back, p);
}

// The output must not depend on the order the cards were inserted.
TEST(ProgressFormat, SavingTheSameProgressTwiceWritesTheSameBytes) {
    // Cards sorted by word, then translation, whatever order the map holds.
    Progress p = exampleProgress();
    for (int i = 0; i < 200; ++i)
        p.cards[{"w" + std::to_string(i), "t"}] = {1, day(2025, 3, 17), day(2025, 3, 16), 1, 0};
    Progress q;
    q.dictionary = p.dictionary;
    q.days = p.days;
    // The same cards are copied and inserted in reverse order.
    std::vector<std::pair<EntryKey, CardState>> reversed(p.cards.begin(), p.cards.end());
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        q.cards.insert(*it);
    EXPECT_EQ(formatProgress(p), formatProgress(q));
    const std::string text = formatProgress(p);
    EXPECT_LT(text.find("\tcat\t"), text.find("\tdog\t"));
    // Sorting compares bytes, so "w1" comes before "w10".
    EXPECT_LT(text.find("\tw1\t"), text.find("\tw10\t"));
}

// Each reason is reported as "строка N: …" for the line where it is found. The header must be
// exactly "velix-progress 1", and boxes run from 1 to 7. Dates must be real dates in
// year-month-day form, and counts must fit 32 unsigned bits. Escapes must be known and complete,
// and raw control bytes and invalid UTF-8 are refused. A key may not repeat, and day lines must
// rise strictly and come after all cards. No day may have more right answers than answers, and the
// end line must match the counts. Nothing may follow it, not even an empty line.
TEST(ProgressFormat, TheReaderIsStrict) {
    struct Case {
        std::string bytes;
        std::string detail;
    } cases[] = {
        {"", "строка 1: файл обрывается"},
        {"velix-progress 1", "строка 1: файл обрывается"},
        {"velix-progress 1\n", "строка 2: файл обрывается"},
        {withLine(1, "velix-progres 1"), "строка 1: это не файл прогресса Velix"},
        {withLine(1, "velix-progress 01"), "строка 1: это не файл прогресса Velix"},
        {withLine(1, "velix-progress 0"), "строка 1: это не файл прогресса Velix"},
        {withLine(1, "velix-progress  1"), "строка 1: это не файл прогресса Velix"},
        {withLine(1, "<html>"), "строка 1: это не файл прогресса Velix"},
        {withLine(2, "dictionary"), "строка 2: нет строки с именем словаря"},
        {withLine(2, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tcat\tкот"),
         "строка 2: нет строки с именем словаря"},
        {withLine(3, "card\t8\t2025-03-20\t2025-03-16\t3\t1\tcat\tкот"),
         "строка 3: неверный номер ящика"},
        {withLine(3, "card\t0\t2025-03-20\t2025-03-16\t3\t1\tcat\tкот"),
         "строка 3: неверный номер ящика"},
        {withLine(3, "card\t3\t2025-02-30\t2025-03-16\t3\t1\tcat\tкот"), "строка 3: неверная дата"},
        {withLine(3, "card\t3\t2025-03-20\t16.03.2025\t3\t1\tcat\tкот"), "строка 3: неверная дата"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t-3\t1\tcat\tкот"),
         "строка 3: неверное число"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t4294967296\t1\tcat\tкот"),
         "строка 3: неверное число"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tcat"),
         "строка 3: неизвестная или неполная запись"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tcat\tкот\textra"),
         "строка 3: неизвестная или неполная запись"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tc\\qat\tкот"),
         "строка 3: неверный текст"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tc\\x4\tкот"),
         "строка 3: неверный текст"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tca\x01t\tкот"),
         "строка 3: неверный текст"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tca\xFFt\tкот"),
         "строка 3: неверный текст"},
        {withLine(4, "card\t1\t2025-03-17\t2025-03-16\t0\t2\tcat\tкот, кошка"),
         "строка 4: это слово уже было выше"},
        {withLine(4, "word\t1"), "строка 4: неизвестная или неполная запись"},
        {withLine(5, "day\t2025-03-16\t4\t3"), "строка 6: дни идут не по порядку"},
        {withLine(5, "day\t2025-03-15\t4\t5"), "строка 5: верных ответов больше, чем всех ответов"},
        {withLine(6, "card\t1\t2025-03-17\t2025-03-16\t0\t2\tbird\tптица"),
         "строка 6: неизвестная или неполная запись"}, // a card after the days
        {withLine(7, "end\t3\t2"), "строка 7: число записей не совпадает с последней строкой"},
        {withLine(7, "end\t2\t2\t0"), "строка 7: неизвестная или неполная запись"},
        {Example.substr(0, Example.size() - 1), "строка 7: файл обрывается"},
        {Example.substr(0, Example.find("day")), "строка 5: файл обрывается"},
        {Example + "\n", "строка 8: после последней строки есть ещё текст"},
        {Example + "card\t1\t2025-03-17\t2025-03-16\t0\t2\tx\ty\n",
         "строка 8: после последней строки есть ещё текст"},
        {withLine(3, "card\t3\t2025-03-20\t2025-03-16\t3\t1\tcat\t" +
                         std::string(ProgressMaxLineBytes, 'x')),
         "строка 3: строка длиннее 64 КБ"},
        {std::string(ProgressMaxLineBytes + 5, 'x'), "строка 1: строка длиннее 64 КБ"},
    };
    // Bytes are cut to 200 in the failure message because some cases are over 64 KB long.
    for (const Case& c : cases)
        EXPECT_EQ(detailOf(c.bytes), c.detail) << c.bytes.substr(0, 200);
}

// A UTF-8 byte-order mark and CR LF line ends are accepted.
TEST(ProgressFormat, WhatTheReaderTakesBesidesItsOwnText) {
    // A byte-order mark and CR LF line ends, as a text editor may leave them.
    std::string crlf;
    for (const char c : Example)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(detailOf("\xEF\xBB\xBF" + crlf), "read");
    // An empty progress: header, dictionary and end.
    EXPECT_EQ(detailOf("velix-progress 1\ndictionary\t/home/user/words/main.lofw\nend\t0\t0\n"),
              "read");
}

// A header with a version above 1 is reported as newer before the rest is parsed, so a control
// byte after it does not matter. The dictionary path must match exactly, so even a trailing space
// makes it another dictionary.
TEST(ProgressFormat, NewerVersionsAndOtherDictionariesAreToldApart) {
    EXPECT_EQ(detailOf(withLine(1, "velix-progress 2")), "newer");
    EXPECT_EQ(detailOf("velix-progress 17\nwhatever a later version writes\x01\n"), "newer");
    EXPECT_EQ(detailOf(withLine(2, "dictionary\t/home/user/other/main.lofw")),
              "other: /home/user/other/main.lofw");
    EXPECT_EQ(detailOf(withLine(2, "dictionary\t/home/user/words/main.lofw ")),
              "other: /home/user/words/main.lofw ");
}

TEST(ProgressFormat, TooManyCardsIsDamage) {
    std::string text = "velix-progress 1\ndictionary\t/home/user/words/main.lofw\n";
    text.reserve(ProgressMaxCards * 48);
    for (std::size_t i = 0; i <= ProgressMaxCards; ++i)
        text += "card\t1\t2025-03-17\t2025-03-16\t1\t0\tw" + std::to_string(i) + "\tt\n";
    text += "end\t" + std::to_string(ProgressMaxCards + 1) + "\t0\n";
    EXPECT_EQ(detailOf(text),
              "строка " + std::to_string(ProgressMaxCards + 3) + ": слишком много записей");
}

// logAnswer adds to the day's entry if there is one, or inserts a new entry in day order. Each
// entry holds the day, the answer count and the right-answer count.
TEST(ProgressFormat, TheAnswerLogKeepsItsDaysInOrderAndBounded) {
    const Day today = day(2025, 3, 16);
    std::vector<AnswerDay> days;
    logAnswer(days, today, Grade::Right);
    logAnswer(days, today, Grade::Wrong);
    logAnswer(days, today - 2, Grade::Right); // the clock went back two days
    EXPECT_EQ(days, (std::vector<AnswerDay>{{today - 2, 1, 1}, {today, 2, 1}}));

    // A year of daily answers leaves the last AnswerLogKeepDays days.
    days.clear();
    // 365 daily entries are logged, and only the newest AnswerLogKeepDays remain.
    for (Day d = today; d < today + 365; ++d)
        logAnswer(days, d, Grade::Right);
    ASSERT_EQ(days.size(), static_cast<std::size_t>(AnswerLogKeepDays));
    EXPECT_EQ(days.front().day, today + 365 - AnswerLogKeepDays);
    EXPECT_EQ(days.back().day, today + 364);

    // A day far ahead of the clock (it was wrong then) goes.
    days = {{today + 400, 5, 5}, {today + 10, 1, 1}};
    // The entries are put in day order first, the order logAnswer keeps. Logging today then drops
    // the entry 400 days ahead and keeps the one 10 days ahead.
    std::sort(days.begin(), days.end(), [](auto& a, auto& b) { return a.day < b.day; });
    logAnswer(days, today, Grade::Wrong);
    EXPECT_EQ(days, (std::vector<AnswerDay>{{today, 1, 0}, {today + 10, 1, 1}}));
}

// Traced from the cases: with false the folder is the settings file's own, and a bare file name
// gives "". With true it is the data folder. The file name is the dictionary's base name, then
// "-", 16 hex digits of fnv1a64 of the full dictionary path, then ".progress".
TEST(ProgressPath, OneFileBesideTheSettingsOrInTheDataFolderPerDictionary) {
    EXPECT_EQ(progressFolder(false, "/opt/velix/velix.ini", "/home/u/.local/share/velix"),
              "/opt/velix");
    EXPECT_EQ(progressFolder(true, "/home/u/.config/velix/velix.ini", "/home/u/.local/share/velix"),
              "/home/u/.local/share/velix");
    EXPECT_EQ(progressFolder(false, "velix.ini", "/data"), "");

    const std::string a = progressFilePath("/opt/velix", "/home/u/words/main.lofw");
    // A trailing slash on the folder gives no doubled separator, and the other dictionary path
    // gives another hash.
    const std::string b = progressFilePath("/opt/velix/", "/home/u/other/main.lofw");
    EXPECT_TRUE(a.starts_with("/opt/velix/main-")) << a;
    EXPECT_TRUE(b.starts_with("/opt/velix/main-")) << b;
    EXPECT_TRUE(a.ends_with(".progress"));
    EXPECT_EQ(a.size(), std::string("/opt/velix/main-0123456789abcdef.progress").size());
    EXPECT_NE(a, b); // same base name, two folders: two files
    EXPECT_EQ(a, progressFilePath("/opt/velix", "/home/u/words/main.lofw"));

    // Room for 16 hex digits and the terminating NUL.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a64("/home/u/words/main.lofw")));
    EXPECT_EQ(a, std::string("/opt/velix/main-") + hash + ".progress");
    // FNV-1a's published test values.
    EXPECT_EQ(fnv1a64(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xAF63DC4C8601EC8CULL);

    // Only the last extension is dropped. A name that is only ".lofw" stays whole, a name without
    // an extension stays as it is, and the root path falls back to "dictionary".
    struct Case {
        const char* dictionary;
        const char* start;
    } cases[] = {
        {"/w/Английский 1.lofw", "/p/Английский 1-"},
        {"/w/archive.tar.lofw", "/p/archive.tar-"},
        {"/w/.lofw", "/p/.lofw-"},
        {"/w/noext", "/p/noext-"},
        {"/", "/p/dictionary-"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(progressFilePath("/p", c.dictionary).starts_with(c.start)) << c.dictionary;
    const std::string longName = "/w/" + std::string(150, 'x') + ".lofw";
    // A 150-byte base name is cut to ProgressBaseNameMaxBytes before the hash.
    EXPECT_TRUE(progressFilePath("/p", longName)
                    .starts_with("/p/" + std::string(ProgressBaseNameMaxBytes, 'x') + "-"));
}

// The set-aside name is the path, a dot, the marker word, and the date and time from Now. Attempt
// 2 or later adds "-" and the attempt number, while the default attempt adds nothing.
TEST(ProgressPath, SetAsideNames) {
    EXPECT_EQ(setAsidePath("/p/main-1.progress", DamagedMarker, Now),
              "/p/main-1.progress.damaged-20250316-140509");
    EXPECT_EQ(setAsidePath("/p/main-1.progress", OtherDictionaryMarker, Now, 3),
              "/p/main-1.progress.other-20250316-140509-3");
}

// Symbolic links and ".." are resolved to one path, so one dictionary reached two ways shares one
// progress file.
TEST_F(ProgressOnDisk, TheDictionaryPathIsCanonical) {
    fs::create_directory(dir / "words");
    writeRaw(dir / "words" / "main.lofw", "x");
    fs::create_symlink(dir / "words" / "main.lofw", dir / "link.lofw");
    const std::string real = fs::canonical(dir / "words" / "main.lofw").string();
    EXPECT_EQ(canonicalDictionaryPath((dir / "link.lofw").string()), real);
    EXPECT_EQ(canonicalDictionaryPath((dir / "words" / ".." / "words" / "main.lofw").string()),
              real);
    // A dictionary that is not there (yet) still has a path.
    EXPECT_EQ(canonicalDictionaryPath((dir / "words" / "new.lofw").string()),
              (fs::canonical(dir / "words") / "new.lofw").string());
}

// The notice is handed out once, and a second takeNotice returns "". The empty progress already
// carries the dictionary path.
TEST_F(ProgressOnDisk, AMissingFileIsToldOnceAndTheFirstSaveMakesIt) {
    ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(file.state(), ProgressFileState::Missing);
    EXPECT_TRUE(file.canSave());
    EXPECT_EQ(file.takeNotice(), velix::core::text::ProgressMissingNotice);
    EXPECT_EQ(file.takeNotice(), "");
    Progress progress = file.takeProgress();
    EXPECT_TRUE(progress.cards.empty());
    EXPECT_EQ(progress.dictionary, Dict);

    ASSERT_TRUE(file.save(exampleProgress()).ok());
    EXPECT_EQ(readRaw(dir / "main.progress"), Example);
    ProgressFile again = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(again.state(), ProgressFileState::Loaded);
    EXPECT_EQ(again.takeNotice(), "");
    EXPECT_EQ(again.takeProgress(), exampleProgress());
}

// The box 9 card makes the file damaged. The whole file is renamed aside, not copied, so no file
// stays at the original path. The notice names the reason and the aside path.
TEST_F(ProgressOnDisk, ADamagedFileIsSetAsideWholeAndProgressStartsAnew) {
    const std::string damaged = withLine(3, "card\t9\t2025-03-20\t2025-03-16\t3\t1\tcat\tкот");
    writeRaw(dir / "main.progress", damaged);
    ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(file.state(), ProgressFileState::SetAside);
    EXPECT_TRUE(file.canSave());
    EXPECT_EQ(file.asidePath(), at("main.progress.damaged-20250316-140509"));
    EXPECT_EQ(readRaw(file.asidePath()), damaged);
    EXPECT_FALSE(fs::exists(dir / "main.progress"));
    const std::string notice = file.takeNotice();
    EXPECT_NE(notice.find("повреждён (строка 3: неверный номер ящика)"), std::string::npos)
        << notice;
    EXPECT_NE(notice.find(file.asidePath()), std::string::npos);
    EXPECT_NE(notice.find("Словарь не изменён"), std::string::npos);
    EXPECT_EQ(file.takeNotice(), "");
    EXPECT_TRUE(file.takeProgress().cards.empty());

    // A second damaged file in the same second does not replace the first.
    writeRaw(dir / "main.progress", "garbage\n");
    // The first aside name is taken, so the second file gets the "-2" suffix and the first aside
    // file is unchanged.
    ProgressFile second = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(second.asidePath(), at("main.progress.damaged-20250316-140509-2"));
    EXPECT_EQ(readRaw(file.asidePath()), damaged);
    EXPECT_EQ(readRaw(second.asidePath()), "garbage\n");

    // The next save makes a fresh file beside them.
    ASSERT_TRUE(second.save(exampleProgress()).ok());
    EXPECT_EQ(names(),
              (std::vector<std::string>{"main.progress", "main.progress.damaged-20250316-140509",
                                        "main.progress.damaged-20250316-140509-2"}));
}

TEST_F(ProgressOnDisk, AFileOfAnotherDictionaryIsSetAsideUnderItsOwnMarker) {
    const std::string other = withLine(2, "dictionary\t/elsewhere/main.lofw");
    writeRaw(dir / "main.progress", other);
    ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(file.state(), ProgressFileState::SetAside);
    EXPECT_EQ(file.asidePath(), at("main.progress.other-20250316-140509"));
    EXPECT_EQ(readRaw(file.asidePath()), other);
    EXPECT_NE(file.takeNotice().find("относится к другому словарю (\"/elsewhere/main.lofw\")"),
              std::string::npos);
}

// resize_file grows the file to 40 MB without writing that much. It is over the 32 MB limit, so it
// is set aside at its full size.
TEST_F(ProgressOnDisk, AHugeFileIsNotReadButSetAside) {
    // Sparse: 40 MB that take no room.
    writeRaw(dir / "main.progress", "velix-progress 1\n");
    fs::resize_file(dir / "main.progress", 40u << 20);
    ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(file.state(), ProgressFileState::SetAside);
    EXPECT_NE(file.takeNotice().find("файл больше 32 МБ"), std::string::npos);
    EXPECT_EQ(fs::file_size(file.asidePath()), 40u << 20);
}

TEST_F(ProgressOnDisk, ANewerVersionIsLeftAloneAndNotOverwritten) {
    // Both sizes are tried. The header is recognised even when the file is too large to read, and
    // then the file is neither set aside nor written.
    for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{40} << 20}) {
        const std::string newer = "velix-progress 2\nsomething new\n";
        writeRaw(dir / "main.progress", newer);
        if (size > 0)
            fs::resize_file(dir / "main.progress", size); // also when too large to read
        ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
        EXPECT_EQ(file.state(), ProgressFileState::ReadOnly);
        EXPECT_FALSE(file.canSave());
        EXPECT_NE(file.takeNotice().find("записан более новой версией Velix"), std::string::npos);
        const auto saved = file.save(exampleProgress());
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), velix::core::text::ProgressNotSavedReason);
        EXPECT_EQ(readRaw(dir / "main.progress").substr(0, newer.size()), newer);
        EXPECT_EQ(fs::file_size(dir / "main.progress"),
                  std::max<std::uint64_t>(size, newer.size()));
        EXPECT_EQ(names(), std::vector<std::string>{"main.progress"});
    }
}

// A directory at the progress path cannot be read. It is neither set aside nor replaced, and
// saving fails.
TEST_F(ProgressOnDisk, WhatCannotBeReadIsNeitherSetAsideNorOverwritten) {
    fs::create_directory(dir / "main.progress");
    ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(file.state(), ProgressFileState::ReadOnly);
    EXPECT_NE(file.takeNotice().find("Прогресс словаря не загружен"), std::string::npos);
    EXPECT_FALSE(file.save(exampleProgress()).ok());
    EXPECT_TRUE(fs::is_directory(dir / "main.progress"));
}

// The damaged file stays where it is. Saving is refused so that it is not overwritten, and the
// files holding the aside names are not touched.
TEST_F(ProgressOnDisk, ADamagedFileThatCannotBeSetAsideStaysAndIsNotOverwritten) {
    writeRaw(dir / "main.progress", "garbage\n");
    // Every name it could be set aside under is taken.
    for (unsigned attempt = 1; attempt <= SetAsideAttempts; ++attempt)
        writeRaw(setAsidePath(at("main.progress"), DamagedMarker, Now, attempt), "taken");
    ProgressFile file = ProgressFile::open(at("main.progress"), std::string(Dict), Now);
    EXPECT_EQ(file.state(), ProgressFileState::ReadOnly);
    const std::string notice = file.takeNotice();
    EXPECT_NE(notice.find("отложить его не удалось"), std::string::npos) << notice;
    EXPECT_NE(notice.find("файл уже существует"), std::string::npos) << notice;
    EXPECT_FALSE(file.save(exampleProgress()).ok());
    EXPECT_EQ(readRaw(dir / "main.progress"), "garbage\n");
    EXPECT_EQ(readRaw(setAsidePath(at("main.progress"), DamagedMarker, Now, 1)), "taken");
}

// Boxes run from 1 to TopBox and due days up to 63 days ahead, with a log from 1 January to the
// day before 16 March.
TEST_F(ProgressOnDisk, AHundredThousandRecordsRoundTrip) {
    Progress p;
    p.dictionary = std::string(Dict);
    for (int i = 0; i < 100'000; ++i)
        p.cards[{"word" + std::to_string(i), "слово " + std::to_string(i)}] = {
            1 + i % TopBox, day(2025, 3, 16) + i % 64, day(2025, 3, 16), std::uint32_t(i % 9),
            std::uint32_t(i % 4)};
    for (Day d = day(2025, 1, 1); d < day(2025, 3, 16); ++d)
        p.days.push_back({d, 20, 15});
    // A ProgressFile built straight from a path and a dictionary, without open, can save.
    ProgressFile file(at("big.progress"), std::string(Dict));
    ASSERT_TRUE(file.save(p).ok());
    ProgressFile back = ProgressFile::open(at("big.progress"), std::string(Dict), Now);
    ASSERT_EQ(back.state(), ProgressFileState::Loaded) << back.takeNotice();
    EXPECT_EQ(back.takeProgress(), p);
}

// setFileAside takes the first free attempt name and never overwrites one that exists. A source
// that does not exist gives an error naming the missing file.
TEST_F(ProgressOnDisk, SettingAsideNeverReplacesAFile) {
    writeRaw(dir / "a", "first");
    writeRaw(setAsidePath(at("a"), DamagedMarker, Now), "already there");
    const auto aside = setFileAside(at("a"), DamagedMarker, Now);
    ASSERT_TRUE(aside.ok()) << aside.error();
    EXPECT_EQ(*aside, setAsidePath(at("a"), DamagedMarker, Now, 2));
    EXPECT_EQ(readRaw(*aside), "first");
    EXPECT_EQ(readRaw(setAsidePath(at("a"), DamagedMarker, Now)), "already there");
    const auto none = setFileAside(at("gone"), DamagedMarker, Now);
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("нет такого файла"), std::string::npos);
}
