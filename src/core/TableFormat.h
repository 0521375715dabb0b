#pragma once
// Tables of words: CSV, TSV and TXT files from spreadsheets, Quizlet and
// Anki's "Notes in Plain Text" export. Two columns, the first two unless the
// import preview chose others (ImportOptions), are the word and the
// translation.
//
// Reading, in this order:
// - The bytes are read in the encoding of the options. UTF-16 and UTF-32 are
//   decoded first, after their byte-order mark (Excel's "Unicode text" is
//   UTF-16 LE with a mark and tabs) or, for UTF-16 without one, in the byte
//   order where the zero bytes stand. A UTF-8 byte-order mark is dropped. A
//   text in a one-byte code page (Windows-1251, KOI8-R, Latin-1), or UTF-8
//   with stray bytes, is split as it stands (all that shapes a table is
//   ASCII) and only the cells kept are decoded. A byte (or unit) that is no
//   character in the encoding becomes U+FFFD and is counted
//   (Import::bytesReplaced); a text holding a zero byte (a zero character)
//   anywhere is not read. The encoding guessed is guessEncoding's
//   (TextEncoding.h).
// - Header lines at the top: each line that starts with "#" and names one of
//   Anki's keys before a ":" (in any case; key and value without the blanks
//   around them, as Anki takes them) is obeyed and not read as words; the
//   first line that is not one ends the headers. The keys:
//     separator:  Tab, Comma, Semicolon, Space, Pipe or Colon in any case, or
//                 the character itself (an ASCII one, as in "sep=X"; a lone
//                 blank after the colon is that blank);
//     html:       true or false: whether Anki's cells are HTML (below);
//     tags column, notetype column, deck column, guid column: a column
//                 number (from 1) that holds no word: the first two other
//                 columns are the word and the translation guessed (a key
//                 given twice names the column of its last line);
//     columns:    names of the columns, split at the separator (the titles
//                 the preview shows; those of the rows' columns go to
//                 Import::columnNames);
//     tags, notetype, deck: values for the whole file, not used here.
//   A bad value for separator, html or a column number is a failure. A first
//   line "sep=X" (a spreadsheet's declaration, X one character) declares the
//   separator too. The separator of the options is the one used; the guess
//   takes the declared one.
// - Anki's rules (ImportOptions::anki; guessed for a file with any of its
//   header lines): a line that starts with "#" is a comment, not a row
//   (Skip::Comment); with "#html:true", or without an "#html:" header when a
//   cell of the file holds a tag or an entity (as Anki finds HTML in a file
//   that does not say), every cell is turned into plain text (htmlToText);
//   Anki's sound references ("[sound:name]") are dropped from every cell.
// - Without a declared separator it is guessed from the first 100 lines that
//   hold text (comments left out under Anki's rules): of tab, ";", "," and
//   "|", the one that splits the most of them into the same number of cells
//   (at least two) wins, less the lines where it is followed by a blank
//   ("cat; tomcat" is a text's punctuation, which a program's separator
//   never is); ties go to the one steady in more lines, then to tab, ";",
//   ",", "|" in that order; with none that splits a line, tab. (For this
//   count a quoted cell starts at a line's start or right after any of the
//   four.) A comma file whose cells hold "; " so reads as comma-separated
//   even when every line holds a ";".
// - Cells follow RFC 4180: a cell that starts with a double quote runs to the
//   next lone double quote, a doubled quote inside it is one quote, and
//   separators and line breaks inside it are text; text after the closing
//   quote up to the separator is kept as written. With tab as separator a
//   cell is quoted only when its closing quote ends it (a tab, a line break
//   or the end follows): otherwise its quotes are text, as in «"Война и мир"
//   Толстого». A quote inside an unquoted cell is text. A quote that is never
//   closed is text too: its cell is read as it stands, up to the separator
//   or the end of its line, and the line is counted (Import::quotesNotClosed).
// - Lines end with CR LF, LF or a lone CR. A line break inside a quoted cell
//   becomes one space. Cells are otherwise kept byte for byte (no trimming).
// - The header row (ImportOptions::headerRow; guessed when the file has no
//   "#columns:" header and its first line with text looks like one,
//   looksLikeHeaderRow): the first line that holds text names the
//   columns and is no row; nothing counts it.
// - Each other line becomes a row or is counted in Import::skipped: a line
//   whose cells are all empty (Anki's meta columns aside) is Skip::EmptyLine,
//   a line that ends before the translation's column (with the first two
//   columns: one cell, no separator) is Skip::NoTranslation, a line that ends
//   before the word's column or has text only in other columns is
//   Skip::NoWord. Any other line is a row, even when one of its two cells is
//   empty. Other cells are dropped; a row that had text in them is counted in
//   Import::rowsWithExtraCells.
// - A cell longer than CellMaxChars is cut there (Import::cellsCut). A file
//   of more than ImportMaxRows rows is not read. Of each line only its two
//   cells are kept (and, for the preview's first lines, its first
//   ImportMaxColumns), so memory stays within a small multiple of the file's
//   size whatever its lines hold.
//
// Writing gives UTF-8 (bytes that are not UTF-8 become U+FFFD, a zero byte
// U+FFFD too), one line per row, lines ended by CR LF with "," (RFC 4180) and
// by LF with tab. A cell is quoted when it holds the separator, tab, ";",
// ",", "|", a double quote, CR or LF (so that no cell tips the detection of
// the separator when the file is read back), and so is every row's word that
// starts with "#" (Anki reads such a line as a comment), and the first row's
// word when it starts with "sep=" or a byte-order mark (it would not read back
// as written). A written table reads back to the same rows, except rows with
// both cells empty (skipped), line breaks in cells (read back as spaces), and
// a first row that looks like a header row (the guess takes it for one).
//
// The reader (TableReader.cpp) is built of the cut into records and cells
// (TableRecords.h), the separator's guess (TableSeparator.h), the header
// lines (AnkiHeaders.h) and Anki's HTML (AnkiHtml.h, htmlToText); the writer
// is TableWriter.cpp.
#include "core/AnkiHtml.h"
#include "core/ImportOptions.h"
#include "core/Interchange.h"
#include "core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

// Reads with the options; shown, when given, gets the first lines and the
// columns' titles.
Result<Import> readTable(std::string_view bytes, const ImportOptions& options,
                         PreviewLines* shown = nullptr);
// Reads with the options guessTableOptions gives.
Result<Import> readTable(std::string_view bytes);

// The options a table's bytes pre-select, as described above: encoding,
// separator, Anki's rules, the first two columns that are not Anki's meta
// columns, the header row.
ImportOptions guessTableOptions(std::string_view bytes);

// separator: '\t' for .tsv and .txt, ',' for .csv; ';' works as well.
std::string writeTable(const std::vector<DictRow>& rows, char separator);

// The separator a file of this name is written with: ',' for .csv, else tab.
char separatorForFileName(std::string_view name);

} // namespace velix::core
