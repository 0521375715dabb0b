#pragma once
// The INI object: the whole file in memory, with exact text rules.
// - Lines end in LF, CR LF or CR. Each is stripped of leading/trailing blanks
//   and control characters (bytes up to 0x20, and 0x7F); empty lines are
//   skipped.
// - "[name]" opens a section; ";..." is a comment, carried and written back
//   in place (also before the first section).
// - Other lines in a section are key lines: name before the first "=", value
//   after it, both stripped. A line without "=" has an empty name, never
//   matches and is written back with "=" in front. Other lines before the
//   first section are dropped.
// - Names match ASCII-case-insensitively; the first occurrence counts, for
//   reading and for writing.
// - A value of two or more characters framed by the same quote (" or ') is
//   read without the quotes.
// - Writing changes the first matching key in place, appends a missing key at
//   the end of its section and a missing section at the end of the file.
//   A value is stored as given, unless it would read back differently (blanks
//   or control characters at its ends, a framing pair of quotes, or a line
//   that would turn into a section header): then it is stored in double
//   quotes, which reading takes off again.
// - The text form: "[name]", "key=value", comments as they were; one empty
//   line between sections, none after the last; every line ends in CR LF.
#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core {

// Optional sign, then decimal digits or "$" and hex digits. Decimal must fit
// in 32 bits signed; hex may use all 32 bits and gives their pattern
// ("$FFFFFFFF" is -1, "$80000000" is INT32_MIN), as the Delphi reader does.
// A sign before "$" negates modulo 2^32. Anything else is std::nullopt.
std::optional<std::int32_t> parseIniInteger(std::string_view text);

class IniFile {
  public:
    IniFile() = default;

    // The largest file open reads. The settings file holds a dozen keys, so
    // anything larger is not one: it is refused as unreadable before a byte
    // of it is read, and never rewritten.
    static constexpr std::uint64_t MaxFileBytes = std::uint64_t{64} * 1024;

    // The content of text (any bytes; a leading UTF-8 byte-order mark is not
    // part of it).
    static IniFile parse(std::string_view text);

    enum class OpenResult {
        Loaded,
        Missing,    // nothing at the path
        NotAFile,   // a directory, a FIFO or the like
        Unreadable, // a file that could not be read (no permission, an I/O error)
    };
    // Reads the file at path; a missing file gives an empty content. What is
    // at the path but cannot be read as a regular file (or is larger than
    // MaxFileBytes) gives an empty content too, is never opened for reading
    // when it is not a regular file (so a FIFO cannot hang us), and makes
    // writeOut refuse, so that a save never replaces a file it could not
    // read. The path is remembered for writeOut.
    // A UTF-8 byte-order mark that a text editor put at the start is skipped.
    OpenResult open(const std::string& path);
    // After NotAFile or Unreadable: why, in Russian ("не удалось прочитать
    // "…": отказано в доступе"); empty otherwise.
    const std::string& unreadableReason() const { return unreadable_; }

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // The stored value (quotes stripped), or nullopt when absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // False (and nothing changed) when the names or the value cannot be kept
    // in the text form: an empty key, a key that is not its own stripped form
    // or holds "=", or a CR or LF anywhere.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int32_t value);

    // Moves every section of that name, with its lines, after all the others,
    // keeping the order within each group; nothing changes when there is
    // none. The sections of one program part stay together and in place when
    // a later part's section comes first in the file.
    void moveSectionsToEnd(std::string_view section);

    std::string text() const;
    // Replaces the file atomically; on failure the reason (the file then
    // keeps its previous content).
    Status writeOut() const;
    const std::string& path() const { return path_; }

  private:
    struct Line {
        enum class Kind { Comment, Key } kind;
        std::string name;  // key name (Key)
        std::string value; // raw value (Key) or the whole comment line (Comment)
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    // Index of the first match, or -1.
    std::ptrdiff_t sectionIndex(std::string_view section) const;
    static std::ptrdiff_t keyIndex(const Section& section, std::string_view key);
    const Line* findKey(std::string_view section, std::string_view key) const;

    std::vector<Line> preamble_; // comment lines before the first section
    std::vector<Section> sections_;
    std::string path_;
    std::string unreadable_; // why open could not read what it found; empty: nothing
};

} // namespace velix::core
