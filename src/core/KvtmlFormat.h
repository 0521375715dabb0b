#pragma once
// KVTML, the XML vocabulary format of KDE's KWordQuiz and Parley: version 2.0
// and the older 1.0, which KWordQuiz still opens.
//
// Reading goes through expat, a real XML parser: a document that is not
// well-formed XML is a failure with its line and column. The root element must
// be <kvtml>, with a version 2.x, or 1.x or none for KVTML 1. The options'
// word and translation columns (ImportOptions; identifiers 0 and 1
// unless the import preview chose others) name the texts a row takes; other
// identifiers and every other element (lessons, grades, comments,
// conjugations...) are left alone.
// - KVTML 2: each <entry> under <kvtml><entries> gives one row, in document
//   order: the word is the text of its <translation> whose id is the word's
//   column, the translation that of the translation's column (the first
//   <text> child each; a translation without one is there but empty). The
//   identifiers' <name> and <locale> go to Import::columnNames and
//   Import::columnLocales.
// - KVTML 1: each <e> under <kvtml> gives one row: its <o> is column 0, its
//   <t> elements columns 1, 2, ... in order, their text taken whole. The
//   first "l" attribute met on a column names it (and is its locale when it
//   looks like a code, "en", "pt_BR").
// An entry without the word's column is Skip::NoWord, without the
// translation's Skip::NoTranslation, with neither or with both empty
// Skip::EmptyEntry. A line break in a text (LF, CR or CR LF) becomes one
// space. Columns from ImportMaxColumns on are never read.
//
// What a hostile document cannot do:
// - Declare an entity: KVTML uses none, so any <!ENTITY> (general or
//   parameter, internal or external) ends the read with a reason that names
//   it, before anything expands. No external DTD is loaded; a reference to an
//   entity that only such a DTD could declare is left out of the text and
//   counted (Import::entitiesSkipped).
// - Nest elements deeper than KvtmlMaxDepth.
// - Make the parser take more than KvtmlParserMaxBytes (names, attributes,
//   comments and the like are held whole while parsed).
// - Give a cell longer than CellMaxChars (it is cut, Import::cellsCut), or
//   more than ImportMaxRows rows (the read fails).
// Text after a UTF-16 or UTF-32 byte-order mark is decoded before it is
// parsed; without a mark expat's own detection applies (UTF-8, UTF-16, or the
// declared encoding).
//
// Writing gives a KVTML 2.0 document in UTF-8 with two identifiers (named and
// with locales as given: those of an imported file, else "Слово" and
// "Перевод" without locale) and one entry per row, ids counting from 0, and
// one lesson that holds every entry, as KDE's programs write their own files. Text is escaped;
// bytes that are not UTF-8 and characters XML 1.0 cannot hold (control characters other than tab,
// U+FFFE, U+FFFF) become U+FFFD. A written document reads back to the same
// rows, except rows with both cells empty (skipped) and line breaks (spaces).
#include "core/ImportOptions.h"
#include "core/Interchange.h"
#include "core/Result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

// Deep enough for every element of KVTML 2.0 (an entry's conjugations and
// nested lessons go about ten levels down).
inline constexpr std::size_t KvtmlMaxDepth = 64;
// What expat may hold at once while it parses; a real document needs well
// under a megabyte.
inline constexpr std::size_t KvtmlParserMaxBytes = std::size_t{64} << 20;

// shown, when given, gets the first entries, every column of them, and the
// identifiers' names as the columns' titles.
Result<Import> readKvtml(std::string_view bytes, const ImportOptions& options,
                         PreviewLines* shown = nullptr);
// Identifiers 0 and 1.
Result<Import> readKvtml(std::string_view bytes);

// The identifiers are named as languages says ("Слово" and "Перевод" for an
// empty name) with its locales; title names the document and its one lesson.
std::string writeKvtml(const std::vector<DictRow>& rows, const ColumnLanguages& languages,
                       std::string_view title = {});
// The same with names and no locales.
std::string writeKvtml(const std::vector<DictRow>& rows, std::string_view wordTitle = {},
                       std::string_view translationTitle = {}, std::string_view title = {});

} // namespace velix::core
