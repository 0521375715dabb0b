#pragma once
// The choices an import of another program's file is read with: the ones the
// import preview shows and the user may change (separator, encoding, header
// row, Anki's rules, the columns that become word and translation). The
// preview and the import itself read with the same options, through the same
// readers, so that what the preview shows is what the grid gets.
//
// The guesses that pre-select them are a pure function of the file's bytes
// (guessImportOptions, in ImportGuess.h).
#include <cstddef>
#include <string_view>

namespace velix::core {

// The character encodings an import reads. UTF-32 is read only after its
// byte-order mark, and offered only for such a file.
enum class SourceEncoding {
    Utf8,
    Windows1251,
    Koi8r,
    Utf16,  // either byte order: by the mark, else by where the zero bytes stand
    Latin1, // ISO 8859-1; the control characters 0x80-0x9F as Windows-1252 has them
    Utf32,
};

// The name the preview and the status text give the encoding, e.g. "KOI8-R".
std::string_view encodingName(SourceEncoding encoding);

struct ImportOptions {
    // Tables: the character between cells (ASCII, not a quote or a line
    // break).
    char separator = '\t';
    // Tables: how the bytes are read.
    SourceEncoding encoding = SourceEncoding::Utf8;
    // Tables: the first line that holds text names the columns and is not a
    // row.
    bool headerRow = false;
    // Tables: Anki's rules: lines that start with "#" are comments, cells are
    // HTML when the file says so (or, without its "#html:" header, when they
    // look like it) and media references are dropped.
    bool anki = false;
    // The columns (from 0; in KVTML the identifiers) that become the word
    // and the translation.
    std::size_t wordColumn = 0;
    std::size_t translationColumn = 1;

    bool operator==(const ImportOptions&) const = default;
};

} // namespace velix::core
