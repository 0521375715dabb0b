#pragma once
// The INI object: the whole file in memory, with exact text rules.
// - Lines are stripped of leading/trailing blanks and control characters;
//   empty lines are skipped.
// - "[name]" opens a section; ";..." is a comment, carried and written back
//   in place (also before the first section).
// - Other lines in a section are key lines: name before the first "=", value
//   after it, both stripped. A line without "=" has an empty name, never
//   matches and is written back with "=" in front. Other lines before the
//   first section are dropped.
// - Names match ASCII-case-insensitively; the first occurrence counts.
// - A value of two or more characters framed by the same quote (" or ') is
//   read without the quotes.
// - Writing changes the first matching key in place, appends a missing key at
//   the end of its section and a missing section at the end of the file.
// - The text form: "[name]", "key=value", comments as they were; one empty
//   line between sections, none after the last; every line ends in CR LF.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velix::platform {

// Optional sign, then decimal digits or "$" and hex digits; the result must
// fit in 32 bits signed. Anything else is std::nullopt.
std::optional<std::int32_t> parseIniInteger(std::string_view text);

class IniFile {
public:
    IniFile() = default;

    // The content of text (any bytes).
    static IniFile parse(std::string_view text);

    enum class OpenResult { Loaded, Missing, Unreadable };
    // Reads the file at path; a missing or unreadable file gives an empty
    // content. The path is remembered for writeOut.
    OpenResult open(const std::string& path);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // The raw stored value (quotes stripped), or nullopt when absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);

    std::string text() const;
    // Replaces the file atomically; nullopt on success, else the reason.
    std::optional<std::string> writeOut() const;
    const std::string& path() const { return path_; }

private:
    struct Line {
        enum class Kind { Comment, Key } kind;
        std::string name;  // key name (Key)
        std::string value; // value (Key) or the whole comment line (Comment)
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Line* findKey(std::string_view section, std::string_view key) const;

    std::vector<Line> preamble_; // comment lines before the first section
    std::vector<Section> sections_;
    std::string path_;
};

} // namespace velix::platform
