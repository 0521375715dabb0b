#include "core/IniFile.h"

#include "core/AsciiText.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace velix::core {

namespace {

static_assert(IniFile::MaxFileBytes == std::uint64_t{64} * 1024,
              "text::SettingsTooLargeReason names the limit");

constexpr std::string_view LineEnd = "\r\n";

bool isStripped(unsigned char c) {
    return c <= 0x20 || c == 0x7F;
}

std::string_view strip(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isStripped(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isStripped(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The value as a reader sees it: a framing pair of equal quotes comes off.
std::string_view unquote(std::string_view raw) {
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        return raw.substr(1, raw.size() - 2);
    return raw;
}

// What one line (already cut at its line end) means.
struct ParsedLine {
    enum class Kind { Empty, Section, Comment, Key } kind = Kind::Empty;
    std::string_view name;  // section or key name
    std::string_view value; // raw key value, or the whole comment line
};

ParsedLine parseLine(std::string_view raw) {
    ParsedLine parsed;
    const std::string_view line = strip(raw);
    if (line.empty())
        return parsed;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        parsed.kind = ParsedLine::Kind::Section;
        parsed.name = line.substr(1, line.size() - 2);
        return parsed;
    }
    if (line.front() == ';') {
        parsed.kind = ParsedLine::Kind::Comment;
        parsed.value = line;
        return parsed;
    }
    parsed.kind = ParsedLine::Kind::Key;
    const size_t equals = line.find('=');
    if (equals == line.npos) {
        parsed.value = line; // never matches; written back as "=" + line
    } else {
        parsed.name = strip(line.substr(0, equals));
        parsed.value = strip(line.substr(equals + 1));
    }
    return parsed;
}

// The raw text under which value reads back unchanged as key, or nullopt.
std::optional<std::string> storedForm(std::string_view key, std::string_view value) {
    if (key.empty() || hasLineBreak(key) || hasLineBreak(value))
        return std::nullopt;
    auto readsBack = [&](const std::string& raw) {
        std::string line(key);
        line += '=';
        line += raw;
        const ParsedLine parsed = parseLine(line);
        return parsed.kind == ParsedLine::Kind::Key && parsed.name == key &&
               unquote(parsed.value) == value;
    };
    std::string raw(value);
    if (readsBack(raw))
        return raw;
    raw = '"';
    raw += value;
    raw += '"';
    if (readsBack(raw))
        return raw;
    return std::nullopt;
}

} // namespace

std::optional<std::int32_t> parseIniInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const bool hex = !text.empty() && text.front() == '$';
    if (hex)
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;

    // Accumulate in 64 bits and stop as soon as the value leaves 32 bits, so
    // that any number of digits is safe.
    const std::uint64_t limit =
        hex ? 0xFFFFFFFFu : (negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1);
    std::uint64_t magnitude = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // Text editors on Windows start a UTF-8 file with a byte-order mark; left
    // in, it would hide the first section's name.
    text = withoutUtf8ByteOrderMark(text);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of(LineEnd, pos);
        const std::string_view raw = text.substr(pos, end == text.npos ? text.npos : end - pos);
        if (end == text.npos) {
            pos = text.size();
        } else {
            pos = end + 1;
            if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
                ++pos;
        }

        const ParsedLine parsed = parseLine(raw);
        switch (parsed.kind) {
        case ParsedLine::Kind::Empty:
            break;
        case ParsedLine::Kind::Section:
            ini.sections_.push_back(Section{std::string(parsed.name), {}});
            break;
        case ParsedLine::Kind::Comment: {
            Line comment{Line::Kind::Comment, {}, std::string(parsed.value)};
            if (ini.sections_.empty())
                ini.preamble_.push_back(std::move(comment));
            else
                ini.sections_.back().lines.push_back(std::move(comment));
            break;
        }
        case ParsedLine::Kind::Key:
            // Key lines before the first section belong nowhere and are dropped.
            if (!ini.sections_.empty())
                ini.sections_.back().lines.push_back(
                    Line{Line::Kind::Key, std::string(parsed.name), std::string(parsed.value)});
            break;
        }
    }
    return ini;
}

IniFile::OpenResult IniFile::open(const std::string& path) {
    *this = IniFile();
    path_ = path;

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return OpenResult::Missing;
        unreadable_ = text::fileErrorReason(text::FileReadAction, path, errno);
        return OpenResult::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        unreadable_ =
            text::fileErrorReason(text::FileReadAction, path, text::NotARegularFileReason);
        return OpenResult::NotAFile;
    }
    const auto read = readWholeFile(path, MaxFileBytes);
    if (!read && read.error().kind == ReadFailure::NotFound)
        return OpenResult::Missing; // removed in between
    if (!read) {
        unreadable_ =
            read.error().kind == ReadFailure::TooLarge
                ? text::fileErrorReason(text::FileReadAction, path, text::SettingsTooLargeReason)
                : read.error().reason;
        return read.error().kind == ReadFailure::NotAFile ? OpenResult::NotAFile
                                                          : OpenResult::Unreadable;
    }
    IniFile parsed = parse(*read);
    preamble_ = std::move(parsed.preamble_);
    sections_ = std::move(parsed.sections_);
    return OpenResult::Loaded;
}

std::ptrdiff_t IniFile::sectionIndex(std::string_view section) const {
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sameAsciiText(sections_[i].name, section))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::ptrdiff_t IniFile::keyIndex(const Section& section, std::string_view key) {
    if (key.empty())
        return -1; // lines without "=" have an empty name and never match
    for (size_t i = 0; i < section.lines.size(); ++i) {
        const Line& line = section.lines[i];
        if (line.kind == Line::Kind::Key && sameAsciiText(line.name, key))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

const IniFile::Line* IniFile::findKey(std::string_view section, std::string_view key) const {
    const std::ptrdiff_t s = sectionIndex(section);
    if (s < 0)
        return nullptr;
    const Section& found = sections_[static_cast<size_t>(s)];
    const std::ptrdiff_t k = keyIndex(found, key);
    return k < 0 ? nullptr : &found.lines[static_cast<size_t>(k)];
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Line* line = findKey(section, key);
    if (line == nullptr)
        return std::nullopt;
    return std::string(unquote(line->value));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    std::optional<std::string> stored = value(section, key);
    return stored ? std::move(*stored) : std::string(defaultValue);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const std::optional<std::string> stored = value(section, key);
    if (!stored)
        return defaultValue;
    return parseIniInteger(*stored).value_or(defaultValue);
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    if (hasLineBreak(section))
        return false;
    const std::ptrdiff_t s = sectionIndex(section);
    Section* target = s < 0 ? nullptr : &sections_[static_cast<size_t>(s)];
    const std::ptrdiff_t k = target == nullptr ? -1 : keyIndex(*target, key);
    Line* existing = k < 0 ? nullptr : &target->lines[static_cast<size_t>(k)];
    // The name that will stand in the file: an existing line keeps its own.
    std::optional<std::string> raw = storedForm(existing ? existing->name : key, value);
    if (!raw)
        return false;
    if (existing != nullptr) {
        existing->value = std::move(*raw);
        return true;
    }
    if (target == nullptr) {
        sections_.push_back(Section{std::string(section), {}});
        target = &sections_.back();
    }
    target->lines.push_back(Line{Line::Kind::Key, std::string(key), std::move(*raw)});
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return writeString(section, key, std::to_string(value));
}

void IniFile::moveSectionsToEnd(std::string_view section) {
    std::stable_partition(sections_.begin(), sections_.end(),
                          [section](const Section& s) { return !sameAsciiText(s.name, section); });
}

std::string IniFile::text() const {
    std::string out;
    auto put = [&out](const Line& line) {
        if (line.kind == Line::Kind::Key) {
            out += line.name;
            out += '=';
        }
        out += line.value;
        out += LineEnd;
    };
    for (const Line& line : preamble_)
        put(line);
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0)
            out += LineEnd;
        out += '[';
        out += sections_[i].name;
        out += ']';
        out += LineEnd;
        for (const Line& line : sections_[i].lines)
            put(line);
    }
    return out;
}

Status IniFile::writeOut() const {
    if (!unreadable_.empty())
        return Failure{text::settingsUnreadableReason(unreadable_)};
    return writeFileAtomically(path_, text());
}

} // namespace velix::core
