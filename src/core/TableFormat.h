#pragma once
// Tables of words: CSV, TSV and TXT files from spreadsheets and Anki's "Notes
// in Plain Text" export. Column 1 is the word, column 2 the translation.
//
// Reading, in this order:
// - Text after a UTF-16 or UTF-32 byte-order mark, in either byte order, is
//   decoded (decodeUtf16Or32); Excel's "Unicode text" is UTF-16 LE with a
//   mark and tabs.
// - A text holding a zero byte (a zero character) anywhere is not read.
// - A UTF-8 byte-order mark is dropped. Bytes that are not valid UTF-8 are
//   read as Windows-1251 (Import::fromWindows1251); a text holding 0x98, the
//   one byte that code page leaves unassigned, is neither and is not read.
//   Such a text is split as it stands (all that shapes a table is ASCII) and
//   only the cells kept are decoded.
// - Header lines at the top: each line that starts with "#" and names one of
//   Anki's keys before a ":" (in any case) is obeyed and not read as words;
//   the first line that is not one ends the headers. The keys:
//     separator:  Tab, Comma, Semicolon, Space, Pipe or Colon in any case, or
//                 the character itself (an ASCII one, as in "sep=X");
//     html:       true or false; with true every cell is turned into plain
//                 text: tags are removed, <br> in any form becomes a space,
//                 the entities amp, lt, gt, quot, apos, nbsp, ndash, mdash,
//                 laquo, raquo, hellip, copy and euro and numeric ones
//                 (&#1078; &#x436;) are decoded; anything else stays as
//                 written;
//     tags column, notetype column, deck column, guid column: a column
//                 number (from 1) that holds no word: the first two other
//                 columns are the word and the translation (a key given
//                 twice names the column of its last line);
//     columns:    names of the columns, split at the separator (the first
//                 two that are not meta columns go to Import::columnNames);
//     tags, notetype, deck: values for the whole file, not used here.
//   A bad value for separator, html or a column number is a failure. A first
//   line "sep=X" (a spreadsheet's declaration, X one character) declares the
//   separator too.
// - Without a declared separator it is found from the first 20 lines: the one
//   of tab, ";" and "," that stands outside quoted cells in the most of them
//   wins; ties go to tab, then ";", then ","; with none, tab. (For this count
//   a quoted cell starts at a line's start or right after any of the three.)
// - Cells follow RFC 4180: a cell that starts with a double quote runs to the
//   next lone double quote, a doubled quote inside it is one quote, and
//   separators and line breaks inside it are text; text after the closing
//   quote up to the separator is kept as written. A quote inside an unquoted
//   cell is text. A quote left open at the end of the file is a failure.
// - Lines end with CR LF, LF or a lone CR. A line break inside a quoted cell
//   becomes one space. Cells are otherwise kept byte for byte (no trimming).
// - Each line becomes a row or is counted in Import::skipped: a line whose
//   cells are all empty is Skip::EmptyLine, a line with one cell (no
//   separator) is Skip::NoTranslation, a line with text only after its first
//   two cells is Skip::NoWord. Any other line is a row, even when one of its
//   first two cells is empty. Cells after the first two
//   are dropped; a row that had text in them is counted in
//   Import::rowsWithExtraCells.
// - A cell longer than CellMaxChars is cut there (Import::cellsCut). A file
//   of more than ImportMaxRows rows is not read. Of each line only its first
//   two cells are kept, so memory stays within a small multiple of the
//   file's size whatever its lines hold.
//
// Writing gives UTF-8 (bytes that are not UTF-8 become U+FFFD, a zero byte
// U+FFFD too), one line per row, lines ended by CR LF with "," (RFC 4180) and
// by LF with tab. A cell is quoted when it holds the separator, tab, ";",
// ",", a double quote, CR or LF (so that no cell tips the detection of the
// separator when the file is read back), and so is the first row's word when it starts with "#" or
// "sep=" or a byte-order mark (it would not read back as written). A written table reads back to
// the same rows, except rows with both cells empty (skipped) and line breaks in cells (read back as
// spaces).
#include "core/Interchange.h"
#include "core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

Result<Import> readTable(std::string_view bytes);

// separator: '\t' for .tsv and .txt, ',' for .csv; ';' works as well.
std::string writeTable(const std::vector<DictRow>& rows, char separator);

// The separator a file of this name is written with: ',' for .csv, else tab.
char separatorForFileName(std::string_view name);

// Plain text of an HTML cell, as described above for "#html:true".
std::string htmlToText(std::string_view html);

} // namespace velix::core
