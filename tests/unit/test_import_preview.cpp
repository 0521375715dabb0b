// What the import preview shows and takes: the guesses that pre-select its
// choices (a pure function of the bytes), the readers under each choice
// (separator, encoding, header row, Anki's rules, columns), Anki's rules to
// the letter, tab files' quotes, KVTML 1, the languages kept for a KVTML
// export, and the counts the preview and the status bar give.
#include "core/ImportGuess.h"
#include "core/ImportPreview.h"
#include "core/Interchange.h"
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"

#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace velix::core;
using namespace std::string_literals;
using Rows = std::vector<DictRow>;
using Cells = std::vector<std::string>;

namespace {

class ImportFixtures : public velix::testing::TempDirTest {
  protected:
    ImportFixtures() : TempDirTest("velix-import-preview") {}

    std::string fixture(const char* name) {
        return velix::testing::readRaw(velix::testing::copyFixture(name, dir));
    }
};

// UTF-8 text as a one-byte code page's bytes (Russian letters, ё and Latin
// only), or as UTF-16.
std::string inCodePage(std::u16string_view text, SourceEncoding encoding) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (encoding == SourceEncoding::Windows1251) {
            out += static_cast<char>(c == u'ё' ? 0xB8 : c - 0x410 + 0xC0);
        } else if (encoding == SourceEncoding::Koi8r) {
            constexpr std::u16string_view Lower = u"юабцдефгхийклмнопярстужвьызшэщчъ";
            constexpr std::u16string_view Upper = u"ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";
            const std::size_t lower = Lower.find(c);
            out += static_cast<char>(lower != std::u16string_view::npos ? 0xC0 + lower
                                                                        : 0xE0 + Upper.find(c));
        } else {
            out += static_cast<char>(c); // Latin-1
        }
    }
    return out;
}

std::string utf16(std::u16string_view text, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

ImportOptions guessed(std::string_view bytes) {
    return guessImportOptions(bytes, FileFormat::Table);
}

} // namespace

TEST(ImportGuess, EncodingFollowsTheBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        SourceEncoding encoding;
    };
    const Case cases[] = {
        {"ASCII", "cat,dog\n", SourceEncoding::Utf8},
        {"UTF-8", "кот,cat\n", SourceEncoding::Utf8},
        {"UTF-8 with one stray Latin-1 byte", "кошка,cat\nкот,tomcat\ncaf\xE9,кафе\n",
         SourceEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBFw,t\n", SourceEncoding::Utf8},
        {"Windows-1251", inCodePage(u"кошка;cat\nсобака;dog\n", SourceEncoding::Windows1251),
         SourceEncoding::Windows1251},
        // "Вё" is C2 B8 in Windows-1251, a valid UTF-8 character by chance.
        {"Windows-1251 with a pair that looks like UTF-8",
         inCodePage(u"Вёдра;buckets\nкот;cat\n", SourceEncoding::Windows1251),
         SourceEncoding::Windows1251},
        {"KOI8-R", inCodePage(u"кошка;cat\nсобака;dog\nтетрадь;notebook\n", SourceEncoding::Koi8r),
         SourceEncoding::Koi8r},
        {"Latin-1",
         "caf\xE9,coffee\nna\xEFve,naive\nGr\xF6\xDF"
         "e,size\n",
         SourceEncoding::Latin1},
        {"UTF-16 LE with a mark", utf16(u"кот\tcat\r\n", false, true), SourceEncoding::Utf16},
        {"UTF-16 BE without a mark", utf16(u"кошка\tкот\r\n", true, false), SourceEncoding::Utf16},
        {"UTF-32 LE with a mark", "\xFF\xFE\0\0w\0\0\0"s, SourceEncoding::Utf32},
        {"zero bytes in both halves are no UTF-16", "\x89PNG\r\n\0\0\0\rIHDR\0\0"s,
         SourceEncoding::Latin1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guessEncoding(c.bytes), c.encoding) << c.name;
}

TEST(ImportGuess, SeparatorSplitsTheLinesAlikeAndNotInsideTheirText) {
    struct Case {
        const char* name;
        std::string bytes;
        char separator;
    };
    const Case cases[] = {
        // LibreOffice leaves a ";" in a cell of a comma file unquoted: with one
        // on every line both split alike, but "; " is a text's punctuation.
        {"comma, a semicolon in every line", "кот,cat; tomcat\nпёс,dog; hound\n", ','},
        {"semicolon, a comma in every line", "яблоко;apple, green\nгруша;pear, yellow\n", ';'},
        {"the one that splits every line", "a;b,c\nd;e\nf;g,h,i\n", ';'},
        {"pipe", "a|b\nc|d\n", '|'},
        {"tab among commas", "a, b\tc\nd, e\tf\n", '\t'},
        {"quoted cells hide separators", "\"a;b\",c\n\"d;e\",f\n", ','},
        {"a quote never closed is text", "\"a;b,c\nd;e\n", ';'},
        {"declared by Anki, with a blank", "#separator: comma\na;b,c\n", ','},
        {"declared by Anki as a blank itself", "#separator: \nred красный\n", ' '},
        {"declared by a spreadsheet", "sep=|\na;b|c\n", '|'},
        {"none splits: tab", "word\nanother\n", '\t'},
        {"empty", "", '\t'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guessed(c.bytes).separator, c.separator) << c.name;
}

TEST(ImportGuess, HeaderRowWhenTheFirstRowNamesTheColumns) {
    struct Case {
        std::string_view word;
        std::string_view translation;
        bool header;
    };
    const Case cases[] = {
        {"word", "translation", true},     {"Слово", "Перевод", true},
        {"Front", "Back", true},           {"term", "definition", true},
        {"СЛОВО", " перевод ", true},      {"English", "Русский", true},
        {"Question", "Answer", true},      {"кот", "cat", false},
        {"word", "word", false},           {"", "translation", false},
        {"слово", "перевод слова", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeHeaderRow(c.word, c.translation), c.header)
            << c.word << " | " << c.translation;
    }
    EXPECT_TRUE(guessed("word;translation\nкот;cat\n").headerRow);
    EXPECT_TRUE(guessed("\n\"Слово\",\"Перевод\"\nкот,cat\n").headerRow);
    EXPECT_FALSE(guessed("кот,cat\nword,translation\n").headerRow);
    // Anki names its columns itself.
    EXPECT_FALSE(guessed("#columns:Front\tBack\nFront\tBack\n").headerRow);
}

TEST(ImportGuess, AnkiRulesAndColumnsFollowTheHeaders) {
    const ImportOptions anki = guessed("#separator:comma\n#guid column:1\n#tags column:3\n"
                                       "g,w,tag,t\n");
    EXPECT_TRUE(anki.anki);
    EXPECT_EQ(anki.wordColumn, 1u);
    EXPECT_EQ(anki.translationColumn, 3u);
    const ImportOptions plain = guessed("# Глава 1; слова\nкот;cat\n");
    EXPECT_FALSE(plain.anki);
    EXPECT_EQ(plain.wordColumn, 0u);
    EXPECT_EQ(plain.translationColumn, 1u);
    EXPECT_EQ(guessImportOptions(writeKvtml({{"a", "b"}}), FileFormat::Kvtml), ImportOptions{});
}

TEST_F(ImportFixtures, FilesOfRealProgramsComeInAsTheyWereMeant) {
    struct Case {
        const char* file;
        Rows rows;
        const char* status;
    };
    const Case cases[] = {
        {"table_libreoffice.csv",
         {{"кот", "cat; tomcat"},
          {"собака", "dog; hound"},
          {"дом, здание", "house; building"},
          {"бежать", "run; jog"}},
         "Импортировано 4 строки из table_libreoffice.csv"},
        {"table_excel_sep.csv",
         {{"яблоко", "apple, green"}, {"груша", "pear, yellow"}, {"слива; синяя", "plum"}},
         "Импортировано 3 строки из table_excel_sep.csv"},
        {"table_anki_comments.txt",
         {{"бежать", "run jog"}, {"кошка", "cat"}},
         "Импортировано 2 строки из table_anki_comments.txt; пропущено 1: комментарий"},
        {"table_quizlet.txt",
         {{"\"Война и мир\" Толстого", "War and Peace by Tolstoy"},
          {"книга", "book"},
          {"\"цитата", "quote"},
          {"глава", "chapter"}},
         "Импортировано 4 строки из table_quizlet.txt; в 1 строке кавычка не закрыта и "
         "прочитана как текст"},
        {"table_open_quote.csv",
         {{"word", "\"unfinished"}, {"next", "line"}},
         "Импортировано 2 строки из table_open_quote.csv; в 1 строке кавычка не закрыта и "
         "прочитана как текст"},
        {"vocab_kvtml1.kvtml",
         {{"house", "дом"}, {"cat & kitten", "кошка"}},
         "Импортировано 2 строки из vocab_kvtml1.kvtml; пропущено 1: нет перевода"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        const auto read = readImport(bytes, formatForFileName(c.file));
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, c.rows);
        EXPECT_EQ(importStatus(*read, c.file), c.status);
    }
}

TEST_F(ImportFixtures, OldAnkiExportsReadByAnkisRulesWhenChosen) {
    // Before Anki 2.1.54 its export had no headers: read as a plain table,
    // the HTML and the "#" line stay as they are; chosen as Anki's, HTML is
    // found as Anki finds it and the "#" line is a comment.
    const std::string bytes = fixture("table_anki_old.txt");
    ImportOptions options = guessed(bytes);
    EXPECT_FALSE(options.anki);
    const auto plain = readTable(bytes, options);
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->rows[0], (DictRow{"бежать", "<div>run</div><div>jog</div>"}));
    EXPECT_EQ(plain->rows.size(), 4u);

    options.anki = true;
    const auto anki = readTable(bytes, options);
    ASSERT_TRUE(anki.ok()) << anki.error();
    EXPECT_EQ(anki->rows, (Rows{{"бежать", "run jog"}, {"кошка", "cat"}, {"дом", "house & home"}}));
    EXPECT_EQ(anki->skippedFor(Skip::Comment), 1u);
    EXPECT_EQ(anki->rowsWithExtraCells, 2u);
}

TEST(AnkiRules, HeadersTakeNoBlanksAroundKeysAndValues) {
    const auto read = readTable("#separator: comma\n#html: true \n# tags column : 3\n"
                                "#notetype: Basic\na,<b>b</b>,tag\n");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->separator, ',');
    EXPECT_EQ(read->rows, (Rows{{"a", "b"}}));
    EXPECT_EQ(read->rowsWithExtraCells, 0u);
    EXPECT_EQ(readTable("#html: maybe\na,b\n").error(), "неверный заголовок «#html: maybe»");
}

TEST(AnkiRules, HashLinesAreCommentsOnlyInFilesReadByAnkisRules) {
    const std::string table = "# Глава 1; слова\nкот;cat\n#2;two\n";
    const auto plain = readTable(table);
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->rows, (Rows{{"# Глава 1", " слова"}, {"кот", "cat"}, {"#2", "two"}}));

    ImportOptions anki = guessed(table);
    anki.anki = true;
    const auto read = readTable(table, anki);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows, (Rows{{"кот", "cat"}}));
    EXPECT_EQ(read->skippedFor(Skip::Comment), 2u);
    // A quote in a comment opens nothing.
    EXPECT_EQ(readTable("#separator:tab\n# \"open\nw\tt\n")->rows, (Rows{{"w", "t"}}));
}

TEST(AnkiRules, EveryWordThatStartsWithAHashIsQuotedOnExport) {
    const Rows rows = {{"#1", "one"}, {"x", "#y"}, {"#2", "two"}};
    EXPECT_EQ(writeTable(rows, '\t'), "\"#1\"\tone\nx\t#y\n\"#2\"\ttwo\n");
    // Anki's rules take them back as words.
    ImportOptions anki;
    anki.anki = true;
    EXPECT_EQ(readTable(writeTable(rows, '\t'), anki)->rows, rows);
}

TEST(AnkiRules, HtmlIsTextAsAnkiShowsIt) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<div>бежать</div><div>бегать</div>", "бежать бегать"},
        {"<p>one</p><p>two</p>", "one two"},
        {"<ul><li>a</li><li>b</li></ul>", "a b"},
        {"a<br><br>b<br>", "a b"},
        {"<b>bo</b><i>ld</i>", "bold"},
        {"[sound:run.mp3]бежать [sound:b.mp3]", "бежать "},
        {"<img src=\"cat.jpg\">кот", "кот"},
        {"[sound:no end", "[sound:no end"},
        {"<div>&lt;tag&gt;</div><div>&amp;</div>", "<tag> &"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(htmlToText(c.html), c.text) << c.html;
}

TEST(AnkiRules, WithoutAnHtmlHeaderHtmlIsFoundAsAnkiFindsIt) {
    ImportOptions anki;
    anki.anki = true;
    struct Case {
        const char* name;
        std::string table;
        Rows rows;
    };
    const Case cases[] = {
        {"a tag", "w\t<b>t</b>\nx\ta &lt; b\n", {{"w", "t"}, {"x", "a < b"}}},
        {"an entity", "w\tt &amp; u\n", {{"w", "t & u"}}},
        {"none", "w\ta < b & c\n", {{"w", "a < b & c"}}},
        {"said not to be", "#html:false\nw\t<b>t</b>\n", {{"w", "<b>t</b>"}}},
    };
    for (const Case& c : cases) {
        const auto read = readTable(c.table, anki);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
        EXPECT_EQ(read->rows, c.rows) << c.name;
    }
    // Not read by Anki's rules, a tag is text.
    EXPECT_EQ(readTable("w\t<b>t</b>\n")->rows, (Rows{{"w", "<b>t</b>"}}));
}

TEST(TableQuotes, WithTabsAQuoteIsTextUnlessItQuotesTheWholeCell) {
    struct Case {
        const char* name;
        std::string table;
        Rows rows;
        std::size_t notClosed;
    };
    const Case cases[] = {
        {"quotes inside a cell",
         "\"Война и мир\" Толстого\tWar and Peace\n",
         {{"\"Война и мир\" Толстого", "War and Peace"}},
         0},
        {"a whole quoted cell", "\"a\tb\"\t\"say \"\"hi\"\"\"\n", {{"a\tb", "say \"hi\""}}, 0},
        {"a quoted line break", "\"two\nlines\"\tx\ny\tz\n", {{"two lines", "x"}, {"y", "z"}}, 0},
        {"a quote never closed", "\"open\tx\nnext\ty\n", {{"\"open", "x"}, {"next", "y"}}, 1},
        {"several never closed", "\"a\tb\n\"c\td\n", {{"\"a", "b"}, {"\"c", "d"}}, 1},
        {"a comma file keeps RFC 4180",
         "\"a\"b,c\n\"open,x\nn,y\n",
         {{"ab", "c"}, {"\"open", "x"}, {"n", "y"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readTable(c.table);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, c.rows);
        EXPECT_EQ(read->quotesNotClosed, c.notClosed);
    }
    // Thousands of quotes never closed cost one search.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "\"w\tt\n";
    EXPECT_EQ(readTable(many)->rows.size(), 200000u);
}

TEST(ImportEncoding, EachEncodingDecodesItsBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        SourceEncoding encoding;
        Rows rows;
        std::size_t replaced;
    };
    const std::string koi8r = inCodePage(u"кот;cat\n", SourceEncoding::Koi8r);
    const Case cases[] = {
        {"KOI8-R", koi8r, SourceEncoding::Koi8r, {{"кот", "cat"}}, 0},
        {"KOI8-R read as Windows-1251", koi8r, SourceEncoding::Windows1251, {{"ЛПФ", "cat"}}, 0},
        {"Latin-1 and Windows-1252's euro",
         "caf\xE9;\x80 5\n",
         SourceEncoding::Latin1,
         {{"café", "€ 5"}},
         0},
        {"Latin-1's unassigned byte", "a\x81;b\n", SourceEncoding::Latin1, {{"a\uFFFD", "b"}}, 1},
        {"Windows-1251's unassigned byte",
         "a,\x98\xC0\n",
         SourceEncoding::Windows1251,
         {{"a", "\uFFFDА"}},
         1},
        {"UTF-8 with stray bytes",
         "кот,caf\xE9\n\xFF,x\n",
         SourceEncoding::Utf8,
         {{"кот", "caf\uFFFD"}, {"\uFFFD", "x"}},
         2},
        {"UTF-16 BE without a mark",
         utf16(u"кот\tcat\n", true, false),
         SourceEncoding::Utf16,
         {{"кот", "cat"}},
         0},
        {"UTF-16 LE with a mark and a lone surrogate",
         utf16(u"a\tb\xD800\n", false, true),
         SourceEncoding::Utf16,
         {{"a", "b\uFFFD"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions options = guessed(c.bytes);
        options.encoding = c.encoding;
        const auto read = readTable(c.bytes, options);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, c.rows);
        EXPECT_EQ(read->bytesReplaced, c.replaced);
        EXPECT_EQ(read->encoding, c.encoding);
    }
    // The stray byte of a UTF-8 file is said, not hidden in another encoding.
    const auto stray = readTable("кошка,cat\nкот,tomcat\ncaf\xE9,кафе\n");
    ASSERT_TRUE(stray.ok()) << stray.error();
    EXPECT_EQ(stray->rows[2], (DictRow{"caf\uFFFD", "кафе"}));
    EXPECT_EQ(importStatus(*stray, "f.csv"),
              "Импортировано 3 строки из f.csv; 1 байт не читается в кодировке UTF-8 и заменён "
              "на «\uFFFD»");
}

TEST(ImportColumns, AnyTwoColumnsBecomeWordAndTranslation) {
    const std::string table = "#columns:Guid,Front,Back,Extra\n#guid column:1\n"
                              "g1,dog,собака,пёс\ng2,cat,,кошка\ng3,,,\ng4,only\n";
    ImportOptions options = guessed(table);
    options.wordColumn = 3;
    options.translationColumn = 1;
    const auto read = readTable(table, options);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows, (Rows{{"пёс", "dog"}, {"кошка", "cat"}}));
    EXPECT_EQ(read->columnNames, (DictRow{"Extra", "Front"}));
    EXPECT_EQ(read->rowsWithExtraCells, 1u);
    EXPECT_EQ(read->skippedFor(Skip::EmptyLine), 1u);
    EXPECT_EQ(read->skippedFor(Skip::NoWord), 1u); // "g4" ends before the word's column
    EXPECT_EQ(importStatus(*read, "f.csv"),
              "Импортировано 2 строки из f.csv; пропущено 2: пустая строка (1), нет слова (1); в "
              "1 строке есть текст и в других столбцах, взяты два выбранных");
}

TEST_F(ImportFixtures, KvtmlLanguagesAreChosenAndKeptForAnExport) {
    ImportOptions options;
    options.wordColumn = 2;
    options.translationColumn = 1;
    const auto read = readKvtml(fixture("vocab_three.kvtml"), options);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows, (Rows{{"Haus", "дом"}, {"Katze", "кошка & кот"}}));
    EXPECT_EQ(read->skippedFor(Skip::NoTranslation), 1u);
    const ColumnLanguages languages = read->columnLanguages();
    EXPECT_EQ(languages,
              (ColumnLanguages{ColumnLanguage{"Deutsch", "de"}, ColumnLanguage{"Русский", "ru"}}));

    const std::string exported = writeKvtml(read->rows, languages, "Три языка");
    EXPECT_NE(exported.find("<identifier id=\"0\">\n   <name>Deutsch</name>\n   "
                            "<locale>de</locale>"),
              std::string::npos);
    const auto back = readKvtml(exported);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->columnLanguages(), languages);
    EXPECT_EQ(back->rows, read->rows);

    const auto old = readKvtml(fixture("vocab_kvtml1.kvtml"), options);
    ASSERT_TRUE(old.ok()) << old.error();
    EXPECT_EQ(old->rows, (Rows{{"Haus", "дом"}}));
    EXPECT_EQ(old->columnLanguages(),
              (ColumnLanguages{ColumnLanguage{"de", "de"}, ColumnLanguage{"ru", "ru"}}));
    // Without names: today's.
    EXPECT_NE(writeKvtml({{"a", "b"}}, ColumnLanguages{})
                  .find("<name>Слово</name>\n   "
                        "<locale></locale>"),
              std::string::npos);
}

TEST(ImportPreviewLines, FirstLinesAsSplitAndCountsOfTheWholeFile) {
    std::string table = "Слово;Перевод;Заметка\n\nодин\n";
    for (int i = 0; i < 250; ++i)
        table += "w" + std::to_string(i) + ";t;x\n";
    const ImportOptions options = guessed(table);
    ASSERT_TRUE(options.headerRow);
    const auto preview = previewImport(table, FileFormat::Table, options);
    ASSERT_TRUE(preview.ok()) << preview.error();
    const PreviewLines& shown = preview->shown;
    EXPECT_EQ(shown.columnTitles, (Cells{"Слово", "Перевод", "Заметка"}));
    EXPECT_EQ(shown.columns, 3u);
    ASSERT_EQ(shown.lines.size(), velix::core::PreviewMaxLines);
    EXPECT_EQ(shown.lines[0], (PreviewLine{2, {""}, Skip::EmptyLine}));
    EXPECT_EQ(shown.lines[1], (PreviewLine{3, {"один"}, Skip::NoTranslation}));
    EXPECT_EQ(shown.lines[2], (PreviewLine{4, {"w0", "t", "x"}, std::nullopt}));
    EXPECT_EQ(preview->import.rows.size(), 250u);
    EXPECT_EQ(preview->import.skippedTotal(), 2u);
    // The preview is the import.
    const auto read = readImport(table, FileFormat::Table, options);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(preview->import.rows, read->rows);
    EXPECT_EQ(importPreviewAccount(preview->import),
              "Будет импортировано 250 строк; пропущено 2: пустая строка (1), нет перевода (1); в "
              "250 строках больше двух столбцов, взяты первые два");
    EXPECT_EQ(importStatusShort(preview->import, "f.csv"),
              "Импортировано 250 строк из f.csv; пропущено 2");

    // Comments under Anki's rules, and KVTML's entries with every language.
    ImportOptions anki = options;
    anki.anki = true;
    anki.headerRow = false;
    const auto comments = previewImport("#c;1\nw;t\n", FileFormat::Table, anki);
    ASSERT_TRUE(comments.ok()) << comments.error();
    EXPECT_EQ(comments->shown.lines[0], (PreviewLine{1, {"#c;1"}, Skip::Comment}));
    const auto kvtml = previewImport(writeKvtml({{"a", "b"}}, "A", "B"), FileFormat::Kvtml, {});
    ASSERT_TRUE(kvtml.ok()) << kvtml.error();
    EXPECT_EQ(kvtml->shown.columnTitles, (Cells{"A", "B"}));
    EXPECT_EQ(kvtml->shown.lines, (std::vector<PreviewLine>{{19, {"a", "b"}, std::nullopt}}));
}

TEST(ImportPreviewLines, AFailureIsAReasonWhateverTheChoice) {
    ImportOptions options;
    options.separator = '"';
    EXPECT_EQ(previewImport("a,b\n", FileFormat::Table, options).error(),
              "разделитель столбцов не может быть кавычкой или переводом строки");
    options.separator = ',';
    EXPECT_EQ(previewImport("a,b\0\n"s, FileFormat::Table, options).error(),
              "это не текстовый файл: в нём есть нулевые байты");
}
