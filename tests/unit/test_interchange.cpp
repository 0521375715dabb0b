// Word lists from and for other programs: the table reader and writer (CSV,
// TSV, Anki's plain-text export), the KVTML reader and writer, the status
// line, and round trips through the program's own dictionary format.
#include "core/CellText.h"
#include "core/DictFormat.h"
#include "core/Interchange.h"
#include "core/KvtmlFormat.h"
#include "core/Messages.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"

#include "support/TempDirTest.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace velix::core;
using namespace std::string_literals;
using Rows = std::vector<DictRow>;

namespace {

// Copies a named fixture into the scratch directory and returns its raw bytes, so each read works
// on a file the test owns.
class Fixtures : public velix::testing::TempDirTest {
  protected:
    Fixtures() : TempDirTest("velix-interchange") {}

    std::string fixture(const char* name) {
        return velix::testing::readRaw(velix::testing::copyFixture(name, dir));
    }
};

// Chooses the reader from the file's extension, as formatForFileName maps it, and then reads
// through readImport.
velix::core::Result<Import> readByName(std::string_view name, std::string_view bytes) {
    return readImport(bytes, formatForFileName(name));
}

// Cells that have tripped up writers and readers of these formats.
const Rows TrickyRows = {
    {"#separator:tab", "first cell looks like a header"},
    {"a,b", "c;d"},
    {"say \"hi\"", "\"quoted\""},
    {"tab\there", "# not a header"},
    {"  spaced  ", " "},
    {"слово", "перевод, ёж; «ёлка»"},
    {"", "no word"},
    {"no translation", ""},
    {"<b>&amp;</b>", "x > y & z < w"},
    {"sep=;", "looks like a declaration"},
    {"\"", "\"\""},
};

// Sets the C library's locale for its lifetime, as QApplication sets the
// user's; the one before comes back afterwards.
class ProcessLocale {
  public:
    // The current locale name is copied before switching, because the pointer setlocale returns
    // may be overwritten by the next call. active_ records whether the requested locale exists,
    // and the destructor restores the old locale either way.
    explicit ProcessLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    // Each object restores the locale once, on destruction, so copying is ruled out.
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool active() const { return active_; }

  private:
    std::string before_;
    bool active_ = false;
};

} // namespace

// Each fixture pins three things. First, the rows. Second, the separator found, which is 0 for
// KVTML since it has none. Third, the status line: the imported count, skipped rows by reason,
// rows whose extra columns were cut to two, and the Windows-1251 note.
TEST_F(Fixtures, ReadsEachKindOfFileAndSaysWhatItDid) {
    struct Case {
        const char* file;
        Rows rows;
        char separator;
        const char* status;
    };
    const Case cases[] = {
        // The first rows name the columns: the header row is guessed.
        {"table_spreadsheet.csv",
         {{"apple, green", "яблоко"},
          {"say \"hi\"", "сказать \"привет\""},
          {"two lines", "две строки"},
          {"cat", "кошка"}},
         ',',
         "Импортировано 4 строки из table_spreadsheet.csv; пропущено 2: пустая строка (1), нет "
         "перевода (1); в 1 строке больше двух столбцов, взяты первые два"},
        {"table_cp1251.csv",
         {{"дом", "house"}, {"ёж", "hedgehog"}, {"«кавычки»", "quotes — dash"}},
         ';',
         "Импортировано 3 строки из table_cp1251.csv (кодировка Windows-1251)"},
        {"table_anki.txt",
         {{"dog", "собака пёс"}, {"cat", "кошка & кот"}, {"a\ttab", "<tag> жж"}},
         '\t',
         "Импортировано 3 строки из table_anki.txt"},
        {"table_plain.tsv",
         {{"one", "один"}, {"two", "два"}, {"  three ", " три  "}},
         '\t',
         "Импортировано 3 строки из table_plain.tsv; пропущено 2: пустая строка (1), нет "
         "перевода (1)"},
        {"vocab_three.kvtml",
         {{"house", "дом"}, {"cat <pet>", "кошка & кот"}},
         0,
         "Импортировано 2 строки из vocab_three.kvtml; пропущено 1: нет перевода"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto read = readByName(c.file, fixture(c.file));
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, c.rows);
        EXPECT_EQ(read->separator, c.separator);
        EXPECT_EQ(importStatus(*read, c.file), c.status);
    }
}

// Names come from the header lines of the table and from the identifiers of the KVTML file. A
// plain TSV without such headers gives none.
TEST_F(Fixtures, ColumnNamesComeFromAnkiAndKvtmlHeaders) {
    EXPECT_EQ(readTable(fixture("table_anki.txt"))->columnNames, (DictRow{"Front", "Back"}));
    EXPECT_EQ(readKvtml(fixture("vocab_three.kvtml"))->columnNames,
              (DictRow{"English", "Русский"}));
    EXPECT_EQ(readTable(fixture("table_plain.tsv"))->columnNames, (DictRow{}));
}

// Readers fail rather than return partial rows. NUL bytes mark a file as not text, and broken XML
// reports expat's line and column.
TEST_F(Fixtures, DamagedFilesGiveAReasonAndNoRows) {
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"table_binary.csv", "это не текстовый файл: в нём есть нулевые байты"},
        {"vocab_broken.kvtml", "файл KVTML повреждён: ошибка XML в строке 6, столбце 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto read = readByName(c.file, fixture(c.file));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.reason);
    }
    EXPECT_EQ(importFailure("f.csv", "причина"), "Не удалось импортировать f.csv: причина");
}

// A candidate found on every line beats one found on only some lines. Ties go to tab, then
// semicolon, then comma, and only separators outside quotes count. A "sep=" line or a
// "#separator:" header, given by name or by character, overrides the guess. Inside quotes each
// line break becomes one space, with CR LF counted as one. Text after a closing quote joins the
// cell, and a quote inside an unquoted cell is an ordinary byte. "#" lines that are not known
// headers are data. Empty cells are kept.
TEST(TableRead, FindsTheSeparatorAndSplitsCells) {
    struct Case {
        const char* name;
        std::string bytes;
        char separator;
        Rows rows;
    };
    const Case cases[] = {
        {"comma even with semicolons in some cells",
         "a,b; c\nd,e\n",
         ',',
         {{"a", "b; c"}, {"d", "e"}}},
        {"semicolon even with commas in some cells",
         "a;b, c\nd;e\n",
         ';',
         {{"a", "b, c"}, {"d", "e"}}},
        {"tab wins a tie", "a\tb,c\n", '\t', {{"a", "b,c"}}},
        {"semicolon wins a tie with comma", "a;b,c\n", ';', {{"a", "b,c"}}},
        {"separators inside quotes do not count",
         "\"a;b\",c\n\"d;e\",f\n",
         ',',
         {{"a;b", "c"}, {"d;e", "f"}}},
        {"a quoted cell hides separators from every trial", "x,\"a;b\"\n", ',', {{"x", "a;b"}}},
        {"declared by a spreadsheet", "sep=;\na,b;c\n", ';', {{"a,b", "c"}}},
        {"declared by Anki by name", "#separator:Pipe\na|b,c\n", '|', {{"a", "b,c"}}},
        {"declared by Anki as the character", "#separator::\na:b\n", ':', {{"a", "b"}}},
        {"declared as space", "#separator:SPACE\nred красный\n", ' ', {{"red", "красный"}}},
        {"byte-order mark, CR LF, no last line break",
         "\xEF\xBB\xBFw,t\r\nx,y",
         ',',
         {{"w", "t"}, {"x", "y"}}},
        {"lone CR ends lines", "w,t\rx,y\r", ',', {{"w", "t"}, {"x", "y"}}},
        {"quoted line breaks are one space each", "\"a\r\nb\n\nc\",d\n", ',', {{"a b  c", "d"}}},
        {"text after a closing quote is kept", "\"a\"b,c\n", ',', {{"ab", "c"}}},
        {"a quote inside an unquoted cell is text", "a\"b,c\"\n", ',', {{"a\"b", "c\""}}},
        {"a hash line that is no header is a word",
         "#1,один\n#tag:x,y\n",
         ',',
         {{"#1", "один"}, {"#tag:x", "y"}}},
        {"an empty cell is kept", "w,\n,t\n", ',', {{"w", ""}, {"", "t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readTable(c.bytes);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->separator, c.separator);
        EXPECT_EQ(read->rows, c.rows);
        EXPECT_EQ(read->skippedTotal(), 0u);
    }
}

// Header names, their values and file extensions must still match without regard to case under
// this locale. "#TAGS COLUMN:1" drops the first cell as tags, and "#HTML:TRUE" strips the <I> tag.
// The test is skipped when the locale is not installed.
TEST(TableRead, HeadersIgnoreTheCaseOfLettersUnderATurkishLocale) {
    // There the C library lower-cases "I" to the dotless i, which is no
    // single byte, so its tolower leaves "I" as it is.
    const ProcessLocale turkish("tr_TR.UTF-8");
    if (!turkish.active())
        GTEST_SKIP() << "no tr_TR.UTF-8 locale (scripts/install-deps test builds it)";
    const auto read = readTable("#SEPARATOR:PIPE\n#HTML:TRUE\n#TAGS COLUMN:1\nt|<I>w</I>|x\n");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->separator, '|');
    EXPECT_EQ(read->rows, (Rows{{"w", "x"}}));
    EXPECT_EQ(formatForFileName("WORDS.TXT"), FileFormat::Table);
    EXPECT_EQ(formatForSaveAs("WORDS.LOFW", velix::core::text::EditorKvtmlFilter),
              FileFormat::Dict);
    EXPECT_EQ(separatorForFileName("WORDS.CSV"), ',');
}

// Guid column 1 and tags column 4 are metadata, which leaves Front, Back and Extra. The first two
// become word and translation, so the names are {"Front","Back"}, and "#html:false" keeps "<b>"
// verbatim. Rows g3 to g5 are skipped, one under each reason.
TEST(TableRead, AnkiMetaColumnsAreNotWords) {
    const std::string bytes = "#separator:comma\n"
                              "#guid column:1\n"
                              "#tags column:4\n"
                              "#html:false\n"
                              "#notetype:Basic\n"
                              "#deck:Words\n"
                              "#columns:Guid,Front,Back,Tags,Extra\n"
                              "g1,dog,<b>собака</b>,animal,\n"
                              "g2,cat,кошка,,note\n"
                              "g3,,,tag\n"
                              "g4,alone\n"
                              "g5,,,,only extra\n";
    const auto read = readTable(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows, (Rows{{"dog", "<b>собака</b>"}, {"cat", "кошка"}}));
    EXPECT_EQ(read->columnNames, (DictRow{"Front", "Back"}));
    EXPECT_EQ(read->rowsWithExtraCells, 1u);
    EXPECT_EQ(read->skipped[static_cast<std::size_t>(Skip::EmptyLine)], 1u);
    EXPECT_EQ(read->skipped[static_cast<std::size_t>(Skip::NoTranslation)], 1u);
    EXPECT_EQ(read->skipped[static_cast<std::size_t>(Skip::NoWord)], 1u);
}

// Each of these is refused with its own reason: a header value outside the known set, a column
// index of 0, a quote as separator, and decoded text that holds a NUL. A long header is quoted to
// 40 characters ("#separator:" is 11, plus 29 x's) and then "…".
TEST(TableRead, RefusesWhatItCannotReadWithAReason) {
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"#separator:dash\na-b\n", "неверный заголовок «#separator:dash»"},
        {"#html:yes\na,b\n", "неверный заголовок «#html:yes»"},
        {"#tags column:0\na,b\n", "неверный заголовок «#tags column:0»"},
        {"#separator:\"\na,b\n",
         "разделитель столбцов не может быть кавычкой или переводом строки"},
        {"\xFF\xFEw\0\0\0,\0t\0"s, "это не текстовый файл: в нём есть нулевые байты"},
        // A reason quotes no more of a line than fits in a message.
        {"#separator:" + std::string(100000, 'x') + "\na,b\n",
         "неверный заголовок «#separator:xxxxxxxxxxxxxxxxxxxxxxxxxxxxx…»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto read = readTable(c.bytes);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.reason);
    }
}

// Both inputs are built by hand. Each UTF-16 unit is written as low byte then high byte after FF
// FE, and each UTF-32 unit as four bytes, low first, after FF FE 00 00. The UTF-16 file's first
// line becomes the preview's column titles, not a row, and the encoding is reported as Utf16.
TEST(TableRead, ReadsUnicodeTextWithAByteOrderMark) {
    // Excel's "Unicode text": UTF-16 LE with a mark, tabs and CR LF.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : std::u16string_view(u"слово\tперевод\r\nword\tтранслейт\r\n")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    std::string utf32 = "\xFF\xFE\0\0"s;
    for (const char32_t unit : std::u32string_view(U"a,б\n")) {
        for (int shift = 0; shift < 32; shift += 8)
            utf32 += static_cast<char>((unit >> shift) & 0xFF);
    }
    PreviewLines shown;
    const auto fromUtf16 = readTable(utf16, guessTableOptions(utf16), &shown);
    ASSERT_TRUE(fromUtf16.ok()) << fromUtf16.error();
    EXPECT_EQ(fromUtf16->rows, (Rows{{"word", "транслейт"}}));
    EXPECT_EQ(shown.columnTitles, (std::vector<std::string>{"слово", "перевод"}));
    EXPECT_EQ(fromUtf16->separator, '\t');
    EXPECT_EQ(fromUtf16->encoding, velix::core::SourceEncoding::Utf16);
    const auto fromUtf32 = readTable(utf32);
    ASSERT_TRUE(fromUtf32.ok()) << fromUtf32.error();
    EXPECT_EQ(fromUtf32->rows, (Rows{{"a", "б"}}));
}

// These bytes are not valid UTF-8, so they are read as Windows-1251, each cell decoded on its own.
// A cell of CellMaxChars + 1 one-byte letters is cut to CellMaxChars letters and counted, and HTML
// turns the numeric entity into a letter.
TEST(TableRead, Windows1251IsDecodedCellByCell) {
    // "#columns:слово<tab>пер", a long cell, HTML with an entity, in Windows-1251.
    const std::string bytes = "#html:true\n#columns:\xF1\xEB\xEE\xE2\xEE\t\xEF\xE5\xF0\n" +
                              std::string(CellMaxChars + 1, '\xE0') + "\t<b>\xE1</b>&#1078;\x88\n";
    const auto read = readTable(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->encoding, velix::core::SourceEncoding::Windows1251);
    std::string letters;
    for (std::size_t i = 0; i < CellMaxChars; ++i)
        letters += "а";
    EXPECT_EQ(read->rows, (Rows{{letters, "бж€"}}));
    EXPECT_EQ(read->cellsCut, 1u);
    EXPECT_EQ(read->columnNames, (DictRow{"слово", "пер"}));

    // The excerpt limit counts characters after decoding. Each byte here becomes a two-byte UTF-8
    // letter, so the quote holds MessageExcerptChars characters in about twice as many bytes.
    const auto bad = readTable("#separator:" + std::string(100, '\xE6') + "\n");
    ASSERT_FALSE(bad.ok());
    std::string quoted = "#separator:";
    for (std::size_t i = quoted.size(); i < MessageExcerptChars; ++i)
        quoted += "ж";
    EXPECT_EQ(bad.error(), "неверный заголовок «" + quoted + "…»");
    // A separator is an ASCII character: in Windows-1251 a byte above is a letter.
    EXPECT_EQ(readTable("#separator:\xA7\na\xA7"
                        "b\n")
                  .error(),
              "неверный заголовок «#separator:§»");
    // A declaration that names a non-ASCII byte does not change the separator, so the comma still
    // splits the next line.
    EXPECT_EQ(readTable("sep=\xE6\na,b\n")->rows, (Rows{{"a", "b"}}));
}

// Line breaks, <br> in all its forms, become one space, and other tags vanish. Named and numeric
// entities decode, with &#10; and &#13; becoming spaces. Unknown names, &#0;, surrogates,
// out-of-range numbers, a bare "&" or "<", and an unclosed tag stay as written. "<bro>" and
// "<brx>" are dropped as tags without a space.
TEST(TableRead, HtmlBecomesPlainText) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"a<br>b<BR/>c<br />d</br>e", "a b c d e"},
        {"<div><b>bold</b> <i>it</i></div>", "bold it"},
        {"&amp;&lt;&gt;&quot;&apos;&nbsp;&ndash;&mdash;&laquo;&raquo;&hellip;&copy;&euro;",
         "&<>\"'\u00a0–—«»…©€"},
        {"&#1078;&#x436;&#X416;&#10;&#13;", "жжЖ  "},
        {"&unknown; &#0; &#xD800; &#99999999; & ;", "&unknown; &#0; &#xD800; &#99999999; & ;"},
        {"a < b, 3<4, <", "a < b, 3<4, <"},
        {"<bro>x<brx>", "x"},
        {"<unclosed", "<unclosed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(htmlToText(c.html), c.text) << c.html;
}

// A cell is quoted when it holds any of ",", ";" or tab, whichever separator is in use, or a quote
// (doubled inside), or when it starts with "#" or U+FEFF. This way a reader that guesses
// separators and headers still reads it back as one cell. Comma tables end lines with CR LF and
// tab tables with LF. Invalid UTF-8 and NUL become U+FFFD, and no rows give "".
TEST(TableWrite, QuotesOnlyWhereNeeded) {
    EXPECT_EQ(writeTable({{"a", "b"}, {"x,y", "say \"hi\""}, {"#1", "t\tu"}}, ','),
              "a,b\r\n\"x,y\",\"say \"\"hi\"\"\"\r\n\"#1\",\"t\tu\"\r\n");
    EXPECT_EQ(writeTable({{"#tags:x", "b"}, {"c", "d;e"}}, '\t'), "\"#tags:x\"\tb\nc\t\"d;e\"\n");
    EXPECT_EQ(writeTable({{"bad\xFF", "nul\0"s}}, '\t'), "bad\uFFFD\tnul\uFFFD\n");
    EXPECT_EQ(writeTable({{"\uFEFFw", "t"}}, ','), "\"\uFEFFw\",t\r\n");
    EXPECT_EQ(writeTable({}, ','), "");
}

// TrickyRows holds fake headers, separators, quotes, spaces and markup. With each table separator
// and with KVTML, every row must come back unchanged, with nothing skipped or cut to two columns.
TEST(Interchange, EveryWriterReadsBackTheSameRows) {
    for (const char separator : {',', '\t', ';'}) {
        SCOPED_TRACE(separator);
        const auto read = readTable(writeTable(TrickyRows, separator));
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, TrickyRows);
        EXPECT_EQ(read->separator, separator);
        EXPECT_EQ(read->skippedTotal(), 0u);
        EXPECT_EQ(read->rowsWithExtraCells, 0u);
    }
    const auto read = readKvtml(writeKvtml(TrickyRows, "Wort", "Слово <1>"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows, TrickyRows);
    EXPECT_EQ(read->columnNames, (DictRow{"Wort", "Слово <1>"}));
    EXPECT_EQ(read->skippedTotal(), 0u);
}

// The grid is written in the program's dictionary format, read back with parseDictForEditor,
// exported to each format, imported again and rebuilt. The rebuilt file must equal the original
// byte for byte.
TEST(Interchange, DictionaryRowsSurviveTheOtherFormats) {
    // The editor's grid as its own format gives it back: empty cells, "#" in
    // translations, Cyrillic, spaces.
    using velix::core::buildDictFile;
    using velix::core::parseDictForEditor;
    const std::vector<velix::core::DictRow> grid = {
        {"house", "дом"},
        {"a # b", ""},
        {"", "только перевод"},
        {"  x  ", "y # z # "},
        {"quote\"", "comma, semicolon;"},
    };
    const std::string original = buildDictFile(grid);
    const auto dict = parseDictForEditor(original);
    ASSERT_TRUE(dict.ok()) << dict.error().reason;
    const std::vector<DictRow>& rows = dict.value();

    for (const char* name : {"words.csv", "words.tsv", "words.kvtml"}) {
        SCOPED_TRACE(name);
        const FileFormat format = formatForFileName(name);
        const auto read = readImport(writeExport(rows, format, name), format);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(buildDictFile(read->rows), original);
    }
}

// Only the all-empty row is lost, counted as one skip, and each line break, CR LF included, turns
// into one space.
TEST(Interchange, BlankRowsAndLineBreaksAreTheOnlyLosses) {
    const Rows rows = {{"a", "b"}, {"", ""}, {"line\nbreak", "cr\r\nlf"}};
    const Rows back = {{"a", "b"}, {"line break", "cr lf"}};
    for (const char* name : {"words.csv", "words.kvtml"}) {
        SCOPED_TRACE(name);
        const FileFormat format = formatForFileName(name);
        const auto read = readImport(writeExport(rows, format, name), format);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, back);
        EXPECT_EQ(read->skippedTotal(), 1u);
    }
}

// The writer supplies the default column names Слово and Перевод when none are given, escapes
// markup, and replaces control bytes and invalid UTF-8 with U+FFFD. Both rows are listed again as
// empty entry elements by id. Expat then parses the whole text in one final call.
TEST(KvtmlWrite, IsAValidKvtml2Document) {
    const std::string written =
        writeKvtml({{"a&b", "<c>"}, {"ctl\x01", "bad\xFF\xEF\xBF\xBE"}}, {}, {}, "Мой словарь");
    EXPECT_TRUE(written.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
        "<kvtml version=\"2.0\">\n"));
    for (const char* part :
         {"<generator>Velix</generator>", "<title>Мой словарь</title>",
          "<identifier id=\"0\">\n   <name>Слово</name>",
          "<identifier id=\"1\">\n   <name>Перевод</name>",
          "<entry id=\"1\">\n   <translation id=\"0\">\n    <text>ctl\uFFFD</text>",
          "<text>a&amp;b</text>", "<text>&lt;c&gt;</text>", "<text>bad\uFFFD\uFFFD</text>",
          "<entry id=\"0\"/>", "<entry id=\"1\"/>"})
        EXPECT_NE(written.find(part), std::string::npos) << part;

    // Well-formed for any XML parser.
    XML_Parser parser = XML_ParserCreate(nullptr);
    EXPECT_EQ(XML_Parse(parser, written.data(), static_cast<int>(written.size()), XML_TRUE),
              XML_STATUS_OK);
    XML_ParserFree(parser);
}

// CR LF, &#13;&#10; and a lone &#13; each become one space. Only the first text of a translation
// counts, and the translation id, not its position, picks the column. Entries outside <entries>
// are not words, and a translation with no text gives "". Version 1's e/o/t layout is read.
// Version 3, a root that is not kvtml, and empty input each fail with a reason.
TEST(KvtmlRead, TakesOnlyEntriesOfAVersion2Document) {
    struct Case {
        const char* name;
        std::string xml;
        velix::core::Result<Rows> expected;
    };
    const std::string head = "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><entries>";
    const std::string tail = "</entries></kvtml>";
    const Case cases[] = {
        {"line breaks and a second text",
         head +
             "<entry><translation id=\"1\"><text>a\r\nb&#13;&#10;c&#13;d</text><text>no</text>"
             "</translation><translation id=\"0\"><text/></translation></entry>" +
             tail,
         Rows{{"", "a b c d"}}},
        {"entries elsewhere are not words",
         "<kvtml version=\"2.0\"><lessons><container><entry id=\"0\"><translation id=\"0\"><text>x"
         "</text></translation><translation id=\"1\"><text>y</text></translation></entry>"
         "</container></lessons></kvtml>",
         Rows{}},
        {"translation without text is there but empty",
         head +
             "<entry><translation id=\"0\"><text>w</text></translation><translation id=\"1\"/>"
             "</entry>" +
             tail,
         Rows{{"w", ""}}},
        {"not KVTML", "<html><body/></html>",
         velix::core::Failure{std::string("это не словарь KVTML")}},
        {"KVTML 1", "<kvtml encoding=\"UTF-8\"><e><o>a</o><t>b</t></e></kvtml>", Rows{{"a", "b"}}},
        {"KVTML 3", "<kvtml version=\"3.0\"/>",
         velix::core::Failure{std::string("читается только KVTML версий 1 и 2")}},
        {"empty", "",
         velix::core::Failure{
             std::string("файл KVTML повреждён: ошибка XML в строке 1, столбце 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readKvtml(c.xml);
        ASSERT_EQ(read.ok(), c.expected.ok());
        if (read.ok())
            EXPECT_EQ(read->rows, c.expected.value());
        else
            EXPECT_EQ(read.error(), c.expected.error());
    }
}

// Line breaks in language names and locales, raw or as references, become one space, and a missing
// locale gives "". Version 1 takes its names from the "l" attributes.
TEST(KvtmlRead, ALanguageNameOrLocaleIsOneLineLikeACell) {
    // Names and locales become column titles and the editor's headers: a
    // line break in them, raw, as a reference, or in KVTML 1's "l"
    // attribute, is a space as it is in a cell.
    const auto version2 = readKvtml(
        "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"><name>Eng\r\nlish</name>"
        "<locale>e&#10;n</locale></identifier><identifier id=\"1\"><name>Рус&#13;ский</name>"
        "</identifier></identifiers><entries/></kvtml>");
    ASSERT_TRUE(version2.ok()) << version2.error();
    EXPECT_EQ(version2->columnNames, (DictRow{"Eng lish", "Рус ский"}));
    EXPECT_EQ(version2->columnLocales, (DictRow{"e n", ""}));
    const auto version1 =
        readKvtml("<kvtml><e><o l=\"e&#10;n\">a</o><t l=\"r&#13;u\">b</t></e></kvtml>");
    ASSERT_TRUE(version1.ok()) << version1.error();
    EXPECT_EQ(version1->columnNames, (DictRow{"e n", "r u"}));
}

// Both documents are built from the same UTF-16 units: big-endian after FE FF, and as four-byte
// little-endian units after FF FE 00 00. The mark decides the decoding, whatever the XML
// declaration says.
TEST(KvtmlRead, ReadsUnicodeTextWithAByteOrderMark) {
    const std::u16string xml16 =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><kvtml version=\"2.0\">"
        u"<entries><entry><translation id=\"0\"><text>дом</text>"
        u"</translation><translation id=\"1\"><text>house</text>"
        u"</translation></entry></entries></kvtml>";
    std::string utf16be = "\xFE\xFF";
    std::string utf32le = "\xFF\xFE\0\0"s;
    for (const char16_t unit : xml16) {
        utf16be += static_cast<char>(unit >> 8);
        utf16be += static_cast<char>(unit & 0xFF);
        utf32le += static_cast<char>(unit & 0xFF);
        utf32le += static_cast<char>(unit >> 8);
        utf32le += "\0\0"s;
    }
    for (const std::string& bytes : {utf16be, utf32le}) {
        const auto read = readKvtml(bytes);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, (Rows{{"дом", "house"}}));
    }
}

// Any <!ENTITY> in the document's DTD refuses the file, and the reason names the first entity
// declared. The cases cover an unused internal entity, an expanding one (a 100000-byte entity
// referenced ten times by the next), an external one, a parameter entity (shown with "%") and an
// unparsed one. A long name is cut to 40 characters and "…".
TEST(KvtmlRead, RefusesEveryEntityDeclarationAndSaysWhichEntity) {
    const std::string body = "<kvtml version=\"2.0\"><entries><entry><translation id=\"0\"><text>"
                             "w</text></translation><translation id=\"1\"><text>t</text>"
                             "</translation></entry></entries></kvtml>";
    const std::string reasonEnd =
        "»: словари KVTML сущностей не объявляют, и такой файл не читается";
    struct Case {
        const char* name;
        std::string doctype;
        std::string entity;
    };
    const std::string laughs = "<!DOCTYPE kvtml [<!ENTITY a \"" + std::string(100000, 'x') +
                               "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
    const Case cases[] = {
        {"internal, never used", "<!DOCTYPE kvtml [<!ENTITY e \"x\">]>", "e"},
        {"internal, expanding", laughs, "a"},
        {"external", "<!DOCTYPE kvtml [<!ENTITY f SYSTEM \"file:///etc/passwd\">]>", "f"},
        {"parameter", "<!DOCTYPE kvtml [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]>", "%p"},
        {"unparsed",
         "<!DOCTYPE kvtml [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]>", "u"},
        {"a long name", "<!DOCTYPE kvtml [<!ENTITY " + std::string(1000, 'n') + " \"x\">]>",
         std::string(40, 'n') + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readKvtml(c.doctype + body);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), "в файле KVTML объявлена сущность «" + c.entity + reasonEnd);
    }
    // A declaration of no entity is no reason.
    EXPECT_TRUE(readKvtml("<!DOCTYPE kvtml [<!ELEMENT kvtml ANY>]>" + body).ok());
}

// With an external DTD, references to undeclared entities are dropped and counted. "&ext;" twice
// and "&other;" once give a count of 3 and the cells "ab" and "t".
TEST(KvtmlRead, CountsReferencesToEntitiesOfAnExternalDtd) {
    const std::string xml =
        "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">"
        "<kvtml version=\"2.0\"><entries><entry><translation id=\"0\"><text>a&ext;b</text>"
        "</translation><translation id=\"1\"><text>&other;t&ext;</text></translation></entry>"
        "</entries></kvtml>";
    const auto read = readKvtml(xml);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows, (Rows{{"ab", "t"}}));
    EXPECT_EQ(read->entitiesSkipped, 3u);
    EXPECT_EQ(importStatus(*read, "v.kvtml"),
              "Импортирована 1 строка из v.kvtml; 3 ссылки на внешние сущности пропущены");
    // Without a DTD that could declare it, a reference is an error of the XML.
    EXPECT_FALSE(readKvtml(xml.substr(xml.find("<kvtml"))).ok());
}

// nested(d) gives d levels of elements, the root plus d - 1 lessons, so KvtmlMaxDepth passes and
// one level more fails. The failure points at the 65th element's "<". Before it come 21 bytes of
// root tag and 63 lessons of 8 bytes, giving column 21 + 8·63 + 1, which equals 21 +
// 8·KvtmlMaxDepth − 7 for a depth of 64.
TEST(KvtmlRead, LimitsSayWhichLimitWasReached) {
    const auto nested = [](std::size_t depth) {
        std::string xml = "<kvtml version=\"2.0\">";
        for (std::size_t i = 1; i < depth; ++i)
            xml += "<lesson>";
        for (std::size_t i = 1; i < depth; ++i)
            xml += "</lesson>";
        return xml + "</kvtml>";
    };
    EXPECT_TRUE(readKvtml(nested(KvtmlMaxDepth)).ok());
    const auto deep = readKvtml(nested(KvtmlMaxDepth + 1));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(),
              "файл KVTML вложен слишком глубоко: больше 64 уровней элементов в строке 1, "
              "столбце " +
                  std::to_string(21 + 8 * KvtmlMaxDepth - 7));

    // What expat holds whole while it parses: a comment, here.
    const auto huge = readKvtml("<kvtml version=\"2.0\">\n<!--" +
                                std::string(KvtmlParserMaxBytes, 'x') + "--></kvtml>");
    ASSERT_FALSE(huge.ok());
    EXPECT_TRUE(huge.error().starts_with("файл KVTML слишком сложен: разбору XML не хватило 64 МБ "
                                         "памяти в строке 2, столбце "))
        << huge.error();
}

// CellText(3) keeps up to three characters, counted as UTF-8 code points, with a stray or invalid
// byte counting as one. Pieces add up across append calls. take returns the text, sets cut when
// anything was dropped, and leaves the cell empty. For example, "аб" + "вг" keeps "абв" with cut
// set, and 20 continuation bytes keep three.
TEST(CellText, KeepsAtMostItsLimitOfCharacters) {
    struct Case {
        std::vector<std::string> pieces;
        std::string kept;
        bool cut;
    };
    const Case cases[] = {
        {{"абв"}, "абв", false},
        {{"аб", "вг"}, "абв", true},
        {{"a", "", "b\xFF"}, "ab\xFF", false},
        {{"ab\xFF", "c"}, "ab\xFF", true},
        {{"😀😀😀😀😀😀"}, "😀😀😀", true},
        {{std::string(20, '\x80')}, "\x80\x80\x80", true},
    };
    for (const Case& c : cases) {
        CellText cell(3);
        for (const std::string& piece : c.pieces)
            cell.append(piece);
        bool cut = false;
        EXPECT_EQ(cell.take(&cut), c.kept) << c.kept;
        EXPECT_EQ(cut, c.cut) << c.kept;
        EXPECT_TRUE(cell.empty());
    }
}

TEST(ImportLimits, LongCellsAreCutAtCellMaxCharsAndCounted) {
    const std::string limit(CellMaxChars, 'x');
    // The Cyrillic text has CellMaxChars + 1 letters of two bytes each, so its cut form is the
    // first 2 · CellMaxChars bytes.
    const std::string cyrillic = [] {
        std::string text;
        for (std::size_t i = 0; i <= CellMaxChars; ++i)
            text += "ж";
        return text;
    }();
    const std::string cyrillicCut = cyrillic.substr(0, 2 * CellMaxChars);
    std::string tags;
    for (std::size_t i = 0; i < CellMaxChars; ++i)
        tags += "<i>";
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
        std::size_t cut;
    };
    // In the quoted case, the CR LF after CellMaxChars − 1 x's is the last character kept, as a
    // space, and the megabyte of y's is cut. The second cell's newlines become spaces cut to the
    // limit, so two cells are cut. In the HTML case the tags go first, then the 3000 x's are cut,
    // and the trailing tabs only add empty cells.
    const Case cases[] = {
        {"a table cell of the limit is whole", limit + ",t\n", {{limit, "t"}}, 0},
        {"one character more is cut at a character's end",
         "w," + cyrillic + "\n",
         {{"w", cyrillicCut}},
         1},
        {"a quoted cell of megabytes, and its line breaks",
         "\"" + std::string(CellMaxChars - 1, 'x') + "\r\n" + std::string(1 << 20, 'y') + "\",\"" +
             std::string(3 * CellMaxChars, '\n') + "\"\n",
         {{std::string(CellMaxChars - 1, 'x') + " ", std::string(CellMaxChars, ' ')}},
         2},
        {"cut after the HTML is plain text",
         "#html:true\n" + tags + std::string(3000, 'x') + "\t" + tags + "w" +
             std::string(CellMaxChars * 10, '\t') + "\n",
         {{limit, "w"}},
         1},
        {"a KVTML text and its CR LF",
         "<kvtml version=\"2.0\"><entries><entry><translation id=\"0\"><text>" +
             std::string(CellMaxChars - 1, 'x') + "&#13;\n" + std::string(1 << 20, 'y') +
             "</text></translation><translation id=\"1\"><text>" + cyrillic +
             "</text></translation></entry></entries></kvtml>",
         {{std::string(CellMaxChars - 1, 'x') + " ", cyrillicCut}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = c.bytes.starts_with("<kvtml") ? readKvtml(c.bytes) : readTable(c.bytes);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->rows, c.rows);
        EXPECT_EQ(read->cellsCut, c.cut);
    }
}

// ImportMaxRows rows are read. Blank lines, a line of only ",", and a word without a translation
// give no row and do not count. One more real row fails with a message. The KVTML entries, each an
// empty word with translation "t", still make rows, so ImportMaxRows + 1 of them fail the same
// way.
TEST(ImportLimits, MoreThanImportMaxRowsIsNotRead) {
    std::string table;
    for (std::size_t i = 0; i < ImportMaxRows; ++i)
        table += "a,b\n";
    const auto atLimit = readTable(table);
    ASSERT_TRUE(atLimit.ok()) << atLimit.error();
    EXPECT_EQ(atLimit->rows.size(), ImportMaxRows);
    // Lines that give no row do not count.
    EXPECT_TRUE(readTable(table + "\n,\nonly a word\n").ok());

    const auto beyond = readTable(table + "c,d\n");
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error(), "в файле больше 1 000 000 строк для словаря, а импортировать можно "
                              "не больше 1 000 000");

    std::string kvtml = "<kvtml version=\"2.0\"><entries>";
    for (std::size_t i = 0; i <= ImportMaxRows; ++i)
        kvtml += "<entry><translation id=\"0\"/><translation id=\"1\"><text>t</text>"
                 "</translation></entry>";
    kvtml += "</entries></kvtml>";
    const auto kvtmlBeyond = readKvtml(kvtml);
    ASSERT_FALSE(kvtmlBeyond.ok());
    EXPECT_EQ(kvtmlBeyond.error(), beyond.error());
}

// Russian forms follow the last two digits. 1 and 21 take the singular, 2–4, 22 and 1004 the
// few-form, and 0, 11, 14, 112 and 114 the many-form, with the verb agreeing. The extra-column
// clause uses строке only where the count takes the singular.
TEST(ImportStatus, CountsInRussian) {
    struct Case {
        std::size_t rows;
        std::size_t extra;
        const char* status;
    };
    const Case cases[] = {
        {0, 0, "Импортировано 0 строк из f.csv"},
        {1, 1,
         "Импортирована 1 строка из f.csv; в 1 строке больше двух столбцов, взяты первые два"},
        {3, 2,
         "Импортировано 3 строки из f.csv; в 2 строках больше двух столбцов, взяты первые два"},
        {11, 0, "Импортировано 11 строк из f.csv"},
        {14, 14,
         "Импортировано 14 строк из f.csv; в 14 строках больше двух столбцов, взяты первые два"},
        {21, 21,
         "Импортирована 21 строка из f.csv; в 21 строке больше двух столбцов, взяты первые два"},
        {22, 0, "Импортировано 22 строки из f.csv"},
        {112, 0, "Импортировано 112 строк из f.csv"},
        {114, 0, "Импортировано 114 строк из f.csv"},
        {1004, 0, "Импортировано 1004 строки из f.csv"},
    };
    for (const Case& c : cases) {
        Import import;
        import.rows.resize(c.rows);
        import.rowsWithExtraCells = c.extra;
        EXPECT_EQ(importStatus(import, "f.csv"), c.status);
    }
}

// Only the word column is checked for "#": "C#" and "a#b#c" make 2 rows, while "№#1" in a
// translation does not count.
TEST(ImportStatus, WarnsOfAWordThatTheDictionaryFileWouldSplit) {
    // "#" ends the word in the program's own file; in a translation it stays.
    Import import;
    import.rows = {{"C#", "си-шарп"}, {"a#b#c", "x"}, {"note", "№#1"}, { "plain", "простой" }};
    EXPECT_EQ(importStatus(import, "f.csv"),
              "Импортировано 4 строки из f.csv; в 2 строках слово содержит «#», который в "
              "файле словаря отделяет перевод");
    import.rows.resize(1);
    EXPECT_EQ(importStatus(import, "f.csv"),
              "Импортирована 1 строка из f.csv; в 1 строке слово содержит «#», который в файле "
              "словаря отделяет перевод");
}

// Cut cells and skipped entities each agree with their count the same way: 1 and 21 singular, 2
// and 22 few, 5 and 14 many.
TEST(ImportStatus, CountsCutCellsAndSkippedEntities) {
    struct Case {
        std::size_t cut;
        std::size_t entities;
        const char* status;
    };
    const Case cases[] = {
        {1, 0, "Импортирована 1 строка из f.csv; 1 ячейка обрезана до 1000 символов"},
        {2, 1,
         "Импортирована 1 строка из f.csv; 2 ячейки обрезаны до 1000 символов; 1 ссылка на "
         "внешнюю сущность пропущена"},
        {14, 5,
         "Импортирована 1 строка из f.csv; 14 ячеек обрезано до 1000 символов; 5 ссылок на "
         "внешние сущности пропущено"},
        {21, 22,
         "Импортирована 1 строка из f.csv; 21 ячейка обрезана до 1000 символов; 22 ссылки на "
         "внешние сущности пропущены"},
    };
    for (const Case& c : cases) {
        Import import;
        import.rows.resize(1);
        import.cellsCut = c.cut;
        import.entitiesSkipped = c.entities;
        EXPECT_EQ(importStatus(import, "f.csv"), c.status);
    }
}

// readImport dispatches on the format it is given, not on the bytes, so a table read as KVTML
// fails.
TEST(ImportStatus, ReadImportTakesTheReaderOfTheFormat) {
    const std::string table = "w,t\n";
    const std::string kvtml = writeKvtml({{"w", "t"}});
    EXPECT_EQ(readImport(table, FileFormat::Table)->rows, (Rows{{"w", "t"}}));
    EXPECT_EQ(readImport(kvtml, FileFormat::Kvtml)->rows, (Rows{{"w", "t"}}));
    EXPECT_FALSE(readImport(table, FileFormat::Kvtml).ok());
}

// The separator follows the extension without regard to case: a comma for .csv and a tab
// otherwise. Languages and title reach only the KVTML writer, and leaving them out matches the
// writer's own defaults.
TEST(ImportStatus, WriteExportTakesTheWriterOfTheFormat) {
    const Rows rows = {{"w", "t"}, {"a,b", "c"}};
    const ColumnLanguages languages = {ColumnLanguage{"English", "en"},
                                       ColumnLanguage{"Русский", "ru"}};
    EXPECT_EQ(writeExport(rows, FileFormat::Table, "words.csv"), writeTable(rows, ','));
    EXPECT_EQ(writeExport(rows, FileFormat::Table, "WORDS.TSV"), writeTable(rows, '\t'));
    EXPECT_EQ(writeExport(rows, FileFormat::Table, "deck.txt", languages, "deck"),
              writeTable(rows, '\t'));
    EXPECT_EQ(writeExport(rows, FileFormat::Kvtml, "vocab.kvtml", languages, "vocab"),
              writeKvtml(rows, languages, "vocab"));
    EXPECT_EQ(writeExport(rows, FileFormat::Kvtml, "vocab.kvtml"), writeKvtml(rows));
}

TEST(Interchange, FormatFollowsTheExtension) {
    struct Case {
        const char* name;
        FileFormat format;
        char separator;
    };
    const Case cases[] = {
        {"words.csv", FileFormat::Table, ','},    {"WORDS.CSV", FileFormat::Table, ','},
        {"deck.txt", FileFormat::Table, '\t'},    {"a.tsv", FileFormat::Table, '\t'},
        {"vocab.KVTML", FileFormat::Kvtml, '\t'}, {"main.lofw", FileFormat::Dict, '\t'},
        {"csv", FileFormat::Dict, '\t'},          {"archive.csv.lofw", FileFormat::Dict, '\t'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatForFileName(c.name), c.format) << c.name;
        EXPECT_EQ(separatorForFileName(c.name), c.separator) << c.name;
    }
}

// A known typed extension wins over the chosen filter. "words.txt.bak" ends in an unknown one, so
// the filter decides.
TEST(Interchange, SaveAsTakesATypedExtensionElseTheChosenFilter) {
    struct Case {
        const char* name;
        std::string_view filter;
        FileFormat format;
    };
    const Case cases[] = {
        {"words", velix::core::text::EditorTableFilter, FileFormat::Table},
        {"words", velix::core::text::EditorKvtmlFilter, FileFormat::Kvtml},
        {"words", velix::core::text::EditorFileFilter, FileFormat::Dict},
        {"words.csv", velix::core::text::EditorKvtmlFilter, FileFormat::Table},
        {"words.LOFW", velix::core::text::EditorTableFilter, FileFormat::Dict},
        {"words.txt.bak", velix::core::text::EditorKvtmlFilter, FileFormat::Kvtml},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatForSaveAs(c.name, c.filter), c.format) << c.name << " " << c.filter;
}

// isValidUtf8 must reject each malformed sequence listed. decodeWindows1251 returns nothing for
// 0x98, which it leaves unmapped. toValidUtf8 puts one U+FFFD per bad byte, so the truncated
// two-byte run gives two.
TEST(TextEncoding, ValidUtf8AndWindows1251) {
    EXPECT_TRUE(isValidUtf8("plain ascii, кириллица, 😀"));
    for (const std::string& bad :
         {"\xC0\xAF"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s, "\xE0\x80"s, "\x80"s, "\xFF"s})
        EXPECT_FALSE(isValidUtf8(bad));
    EXPECT_EQ(decodeWindows1251("\xC0\xFF\xA8\xB8\x88\xB9 A"), "Ая"
                                                               "Ёё€№ A");
    EXPECT_EQ(decodeWindows1251("\x98"), std::nullopt);
    EXPECT_EQ(toValidUtf8("a\xC3"
                          "b\xE2\x82"),
              "a\uFFFDb\uFFFD\uFFFD");
}

// Only a UTF-16 or UTF-32 byte-order mark starts decoding; a UTF-8 mark or no mark gives nullopt.
// FF FE 00 00 is taken as UTF-32 LE, not UTF-16 LE. Lone surrogates, a trailing odd byte, an
// incomplete final unit, and UTF-32 values that are surrogates or beyond the Unicode range each
// become U+FFFD.
TEST(TextEncoding, Utf16AndUtf32AfterTheirByteOrderMarks) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"UTF-16 LE", "\xFF\xFEw\0\t\0\x36\x04\r\0\n\0"s, "w\tж\r\n"},
        {"UTF-16 BE", "\xFE\xFF\0w\0\t\x04\x36"s, "w\tж"},
        {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "😀"},
        {"UTF-16 lone surrogates and an odd byte", "\xFF\xFE\x00\xDE\x3D\xD8x\0y"s,
         "\uFFFD\uFFFDx\uFFFD"},
        {"UTF-32 LE", "\xFF\xFE\0\0w\0\0\0\x00\xF6\x01\0"s, "w😀"},
        {"UTF-32 BE", "\0\0\xFE\xFF\0\0\0w\0\x11\0\0\0\0\xD8\0\0\0"s, "w\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 mark", "\xEF\xBB\xBFw", std::nullopt},
        {"no mark", "w\0\t\0"s, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf16Or32(c.bytes), c.text) << c.name;
}
