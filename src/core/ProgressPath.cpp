/*
 * Decides where a dictionary's progress file lives and what it and a set-aside copy are called.
 * The folder comes from the install mode, the file name joins the dictionary's base name with a
 * 64-bit FNV-1a hash of its canonical path, and canonicalDictionaryPath gives that path, falling
 * back to lexical normalising when the filesystem calls fail. setAsidePath appends a marker and
 * the local time, with an attempt number for repeated names.
 */
#include "core/ProgressPath.h"

#include "core/EntryKey.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velix::core {

namespace {

constexpr std::string_view FallbackBaseName = "dictionary";

std::string twoDigits(int value) {
    // Clamped to 0..99 so the result is always two digits.
    value = std::clamp(value, 0, 99);
    std::string text(2, '0');
    text[0] = static_cast<char>('0' + (value / 10) % 10);
    text[1] = static_cast<char>('0' + value % 10);
    return text;
}

} // namespace

std::string progressFolder(bool installed, std::string_view settingsPath,
                           std::string_view dataDir) {
    if (installed)
        return std::string(dataDir);
    // Portable: "/home/u/velix.ini" gives "/home/u"; a path with no "/" gives an empty folder.
    const std::size_t slash = settingsPath.rfind('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(settingsPath.substr(0, slash));
}

std::uint64_t fnv1a64(std::string_view bytes) {
    // The standard FNV-1a 64-bit offset basis and prime.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

std::string progressFilePath(std::string_view folder, std::string_view canonicalDictionaryPath) {
    // With no "/", npos + 1 wraps to 0 and the whole path is the base name.
    std::string_view base = canonicalDictionaryPath.substr(canonicalDictionaryPath.rfind('/') + 1);
    // dot > 0 keeps a name like ".hidden" whole instead of leaving it empty.
    if (const std::size_t dot = base.rfind('.'); dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    base = base.substr(0, utf8CutBytes(base, ProgressBaseNameMaxBytes));
    if (base.empty())
        base = FallbackBaseName;

    char hash[17];
    // Sixteen lower-case hexadecimal digits plus the terminating NUL fill the 17-byte buffer.
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a64(canonicalDictionaryPath)));
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += base;
    path += '-';
    path += hash;
    path += ProgressFileExtension;
    return path;
}

std::string canonicalDictionaryPath(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(fileName), error);
    if (error)
        return fs::path(fileName).lexically_normal().native();
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    // If canonicalising fails, the absolute path is normalised only lexically, without following
    // links.
    return (error ? absolute.lexically_normal() : canonical).native();
}

std::string setAsidePath(std::string_view path, std::string_view marker, const LocalTime& when,
                         unsigned attempt) {
    std::string aside(path);
    aside += '.';
    aside += marker;
    aside += '-';
    const std::string day = dayText(dayFromDate(when.date));
    // dayText gives "YYYY-MM-DD"; these pieces drop the hyphens to form YYYYMMDD.
    aside += day.substr(0, 4);
    aside += day.substr(5, 2);
    aside += day.substr(8, 2);
    aside += '-';
    aside += twoDigits(when.hour);
    aside += twoDigits(when.minute);
    aside += twoDigits(when.second);
    // Attempt 1 adds nothing; attempt 3 adds "-3".
    if (attempt > 1) {
        aside += '-';
        aside += std::to_string(attempt);
    }
    return aside;
}

} // namespace velix::core
