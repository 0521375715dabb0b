#pragma once
// Where a dictionary's progress file lives, and the name a damaged one is
// set aside under.
//
// Progress lives where the settings live: a portable Velix keeps it beside
// velix.ini, an installed one in its data folder ($XDG_DATA_HOME/velix/,
// where the dictionaries are too). Each dictionary has a file of its own,
// named after the dictionary's base name and 16 hexadecimal digits of a hash
// (64-bit FNV-1a) of its canonical path: "main-1b2f0c6a9e4d3857.progress".
// Two dictionaries of one name in two folders so get two files, the name
// still says whose file it is, and the file's "dictionary" line tells the
// rare clash of two paths apart (ProgressFormat.h). A dictionary that is
// moved or renamed starts a new progress file; the old one stays.
#include "core/CalendarDay.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velix::core {

inline constexpr std::string_view ProgressFileExtension = ".progress";
// The base name in the file's name keeps at most this many bytes.
inline constexpr std::size_t ProgressBaseNameMaxBytes = 100;

// The folder: installed, the data folder; portable, the folder of the
// settings file (empty, the current folder, when its path has no "/").
std::string progressFolder(bool installed, std::string_view settingsPath, std::string_view dataDir);

// "<folder>/<base name>-<hash>.progress" for the dictionary's canonical path.
// The base name is the last part of the path without its extension
// ("dictionary" when nothing is left).
std::string progressFilePath(std::string_view folder, std::string_view canonicalDictionaryPath);

// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

// The dictionary's name made absolute (against the current folder) and
// canonical as far as it exists: links followed, "." and ".." resolved. The
// word window takes the same file under any of its names for the same
// dictionary, and so does its progress.
std::string canonicalDictionaryPath(const std::string& fileName);

// A moment of local time, handed in by the caller like the day.
struct LocalTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The name a progress file is set aside under, beside it:
// "<path>.<marker>-YYYYMMDD-HHMMSS", and for attempt 2 and on "-<attempt>"
// after that, for when a file of that name is already there.
std::string setAsidePath(std::string_view path, std::string_view marker, const LocalTime& when,
                         unsigned attempt = 1);

// The markers: a file that is not what the writer writes, and a whole file
// that names another dictionary.
inline constexpr std::string_view DamagedMarker = "damaged";
inline constexpr std::string_view OtherDictionaryMarker = "other";

} // namespace velix::core
