#pragma once
// KVTML 2.0, the XML vocabulary format of KDE's KWordQuiz and Parley.
//
// Reading goes through expat, a real XML parser: a document that is not
// well-formed XML is a failure with its line and column. The root element must
// be <kvtml> with a version 2.x. Each <entry> under <kvtml><entries> gives one
// row, in document order: the text of its <translation id="0"> is the word,
// that of <translation id="1"> the translation (the first <text> child each;
// a translation without one is there but empty); other identifiers and every
// other element (lessons, grades, comments, conjugations...) are left alone.
// An entry without translation 0 is Skip::NoWord, without translation 1
// Skip::NoTranslation, with neither or with both empty Skip::EmptyEntry. A
// line break in a text (LF, CR or CR LF) becomes one space. The names of
// identifiers 0 and 1 go to Import::columnNames.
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
// Writing gives a KVTML 2.0 document in UTF-8 with two identifiers and one
// entry per row, ids counting from 0, and one lesson that holds every entry,
// as KDE's programs write their own files. Text is escaped; bytes that are not
// UTF-8 and characters XML 1.0 cannot hold (control characters other than tab,
// U+FFFE, U+FFFF) become U+FFFD. A written document reads back to the same
// rows, except rows with both cells empty (skipped) and line breaks (spaces).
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

Result<Import> readKvtml(std::string_view bytes);

// The identifiers are named wordTitle and translationTitle ("Слово" and
// "Перевод" when empty); title names the document and its one lesson.
std::string writeKvtml(const std::vector<DictRow>& rows, std::string_view wordTitle = {},
                       std::string_view translationTitle = {}, std::string_view title = {});

} // namespace velix::core
