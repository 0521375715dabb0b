#pragma once
// Word lists in the formats other programs read and write: what a read gives
// back, which format a file name stands for, and the status line that says
// what a read did. The readers and writers are in TableFormat.h (CSV, TSV,
// TXT and Anki's "Notes in Plain Text") and KvtmlFormat.h (KDE's KVTML 2.0 and 1.0);
// readImport and writeExport choose between them by the format.
//
// Every read works on the whole file's bytes, with the options the import
// preview shows (ImportOptions), and gives either the rows and an
// account of every source line or entry that did not become a row, or a
// Russian reason and no rows at all.
#include "core/DictFormat.h"
#include "core/ImportOptions.h"
#include "core/Result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

enum class FileFormat {
    Dict,  // the program's own dictionary file
    Table, // .csv, .tsv, .txt
    Kvtml, // .kvtml
};

// By the extension, in any case: .csv, .tsv and .txt are tables, .kvtml is
// KVTML, anything else (.lofw, no extension) the program's own format.
FileFormat formatForFileName(std::string_view name);

// The format "Сохранить как" writes: that of a known extension typed into the
// name (.lofw included), else that of the filter chosen in the dialog (one of
// the editor's filter texts; any other means the program's own format).
FileFormat formatForSaveAs(std::string_view name, std::string_view chosenFilter);

// The longest cell the editor takes, in characters (UTF-8 code points, a
// stray byte counting as one): a word or a translation is a few words, and a
// longer cell (a runaway quote, a whole text pasted into one field) would only
// freeze the grid's text layout. Imports cut longer cells there and count
// them; the editor opens no cell editor on a longer cell.
inline constexpr std::size_t CellMaxChars = 1000;

// The most rows one import gives: far more than any vocabulary, and few
// enough that the rows of any file the editor takes (up to 512 MB) stay within
// a small multiple of its size in memory. A file with more is not read.
inline constexpr std::size_t ImportMaxRows = 1'000'000;

// Why a source line or entry did not become a row.
enum class Skip {
    EmptyLine,     // a table line with no text in any cell
    NoTranslation, // a table line that ends before the translation's column; a KVTML
                   // entry without the translation's identifier
    NoWord,        // a table line with text only in other columns (or that ends
                   // before the word's column); a KVTML entry without the word's
                   // identifier
    EmptyEntry,    // a KVTML entry with neither, or with both empty
    Comment,       // a line starting with "#" in a file read by Anki's rules
};
inline constexpr std::size_t SkipKinds = 5;

// The most columns an import tells apart: the preview shows and offers no
// more, and a column beyond them is never the word or the translation.
inline constexpr std::size_t ImportMaxColumns = 64;

// A column's language as KVTML names it (or Anki's "#columns:" header: a name
// without locale), kept for a later KVTML export of the same rows.
struct ColumnLanguage {
    std::string name;
    std::string locale;

    bool operator==(const ColumnLanguage&) const = default;
};
using ColumnLanguages = std::array<ColumnLanguage, 2>;

struct Import {
    std::vector<DictRow> rows;
    // Source lines (tables) or entries (KVTML) that did not become a row, by
    // Skip.
    std::array<std::size_t, SkipKinds> skipped{};
    // Rows whose cells after the first two held text, which was left out.
    std::size_t rowsWithExtraCells = 0;
    // Cells of the rows that were longer than CellMaxChars and were cut there.
    std::size_t cellsCut = 0;
    // KVTML: references to entities that the document does not declare (they
    // would be in an external DTD, which is never read), left out of the text.
    std::size_t entitiesSkipped = 0;
    // Tables: lines in which a quote that is never closed was read as text.
    std::size_t quotesNotClosed = 0;
    // Tables: bytes (or UTF-16 units) that are no character in the encoding
    // read, each shown as U+FFFD.
    std::size_t bytesReplaced = 0;
    // Tables: the encoding the bytes were read in.
    SourceEncoding encoding = SourceEncoding::Utf8;
    // Tables: the separator the cells were split at.
    char separator = 0;
    // Rows took other columns than the first two (that are not Anki's meta
    // columns).
    bool otherColumns = false;
    // Names of the two columns when the file gives them (KVTML identifiers,
    // Anki's "#columns:" header), else empty; locales only from KVTML.
    std::array<std::string, 2> columnNames;
    std::array<std::string, 2> columnLocales;

    std::size_t skippedTotal() const;
    std::size_t& skippedFor(Skip reason) { return skipped[static_cast<std::size_t>(reason)]; }
    std::size_t skippedFor(Skip reason) const { return skipped[static_cast<std::size_t>(reason)]; }
    // The names and locales of the two columns, for a later KVTML export.
    ColumnLanguages columnLanguages() const;
};

// One line of a table (or entry of KVTML) as the import preview shows it.
struct PreviewLine {
    // Where it starts in the file, from 1.
    std::size_t lineNumber = 0;
    // Its columns as the grid would get them, at most ImportMaxColumns.
    std::vector<std::string> cells;
    // Why it gives no row; none: it is a row.
    std::optional<Skip> skipped;

    bool operator==(const PreviewLine&) const = default;
};

// What a read shows of the file beside the rows it takes: its first lines and
// the names of its columns.
struct PreviewLines {
    // The lines wanted; a read stops gathering lines once it has them.
    std::size_t maxLines = 0;
    std::vector<PreviewLine> lines;
    // Names of the columns: the header row's cells, Anki's "#columns:" or
    // KVTML's identifiers; "" where there is none.
    std::vector<std::string> columnTitles;
    // Columns the lines shown and the titles have, at most ImportMaxColumns.
    std::size_t columns = 0;
};

// The rows of a file's bytes in format (Table or Kvtml), read with options
// (readTable or readKvtml); shown, when given, receives the first lines as
// the preview shows them. A failure's reason is Russian, a lack of memory
// included.
Result<Import> readImport(std::string_view bytes, FileFormat format, const ImportOptions& options,
                          PreviewLines* shown = nullptr);
// The same with the options guessed from the bytes (guessImportOptions), as
// the preview first shows them.
Result<Import> readImport(std::string_view bytes, FileFormat format);

// The bytes an export of rows to fileName in format (Table or Kvtml) writes:
// KVTML naming its columns as languages says and the document title
// (writeKvtml), else a table with the separator of fileName's extension
// (writeTable, separatorForFileName).
std::string writeExport(const std::vector<DictRow>& rows, FileFormat format,
                        std::string_view fileName, const ColumnLanguages& languages = {},
                        std::string_view title = {});

// Why a line was skipped, as the status text and the preview name it, e.g.
// "нет перевода".
std::string_view skipReasonText(Skip reason);

// The editor's status text after a read of fileName (shown as given), e.g.
// "Импортировано 120 строк из words.csv (кодировка Windows-1251); пропущено 3:
// нет перевода; в 2 строках больше двух столбцов, взяты первые два"; it also
// counts the cells cut at CellMaxChars, the entity references left out and
// the words holding "#", which the program's own file would split.
std::string importStatus(const Import& import, std::string_view fileName);

// The status text's short form, which fits the status bar: the rows taken
// from fileName and how many lines were skipped, e.g. "Импортировано 120
// строк из words.csv; пропущено 3". The preview shows the whole account.
std::string importStatusShort(const Import& import, std::string_view fileName);

// The account of an import the preview shows before it is taken, e.g. "Будет
// импортировано 120 строк; пропущено 3: нет перевода; ...": the rows, and
// whatever importStatus says after the file name.
std::string importPreviewAccount(const Import& import);

// Why a read that gave no rows at all is not taken (the grid stays as it was),
// e.g. "в файле нет ни одной строки для словаря; пропущено 3: нет перевода".
std::string nothingImportedReason(const Import& import);

// Text from a file as a reason quotes it: at most MessageExcerptChars
// characters, then "…", so that a hostile line does not become a message of
// megabytes.
inline constexpr std::size_t MessageExcerptChars = 40;
std::string excerptForMessage(std::string_view text);

// The editor's status text after a read of fileName failed for reason, e.g.
// "Не удалось импортировать words.csv: кавычка в строке 3 не закрыта до конца
// файла".
std::string importFailure(std::string_view fileName, std::string_view reason);

} // namespace velix::core
