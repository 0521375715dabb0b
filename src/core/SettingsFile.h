#pragma once
// velix.ini: where it lives, the colour texts, and the four operations that
// read or write it. Nothing of the file is kept between two operations.
#include "core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velix::platform {
class IniFile;
}

namespace velix::settings {

// 32-bit colour laid out 00BBGGRR.
using Colour = std::uint32_t;

inline constexpr std::string_view SettingsFileName = "velix.ini";

// Directory part of the executable's path (up to and including the last "/",
// empty when there is none) + "velix.ini".
std::string settingsPathForExecutable(std::string_view executablePath);
// The path for the running executable (its real path; the current directory
// plays no part), or the one chosen at start-up (installed mode, see
// StorageMode.h). Tests may override it. Empty when the executable's path
// cannot be found: readers then see no file and writers report an error,
// rather than falling back to the current directory.
std::string SettingsFile();
void setSettingsFileForTesting(std::optional<std::string> path);
// Makes every later operation use path instead of the executable's folder.
void useSettingsFile(std::string path);

// One of the twenty names when the value equals its colour, else "$" and
// eight upper-case hex digits.
std::string colorToText(Colour colour);
// A name (ASCII-case-insensitive) or an integer; nullopt when neither (the
// platform's further names such as "clNone" or "clBtnFace" are not taken:
// no writer produces them). A read integer keeps all 32 bits, so every text
// that colorToText gives reads back as the same colour.
std::optional<Colour> textToColor(std::string_view text);

// Style codes: index in the dialog's style list.
enum class FontStyleCode : std::int32_t { Regular = 0, Italic = 1, Bold = 2, BoldItalic = 3 };

// What the word window reads (LoadINIOptions). Every number unchanged.
struct WordWindowSettings {
    bool fileFound = true; // false: show the missing-file message first
    std::string dic = "main.lofw";
    std::int32_t size = 16;
    std::int32_t position = 3;
    Colour color = 0x00FFFFFF;
    Colour bgColor = 0x00C08000;
    std::string font = "Tahoma";
    std::int32_t wordCount = 2;
    std::int32_t alpha = 100;
    std::int32_t interval = 5;
    std::int32_t delay = 1;
    std::int32_t style = 0;
};
// A missing file, a directory or an unreadable file: fileFound false and the
// defaults. An unreadable colour gives this reader's default colour.
WordWindowSettings readWordWindowSettings(const std::string& path);
// The same reading from content already in memory (fileFound stays true).
WordWindowSettings wordWindowSettingsFrom(const platform::IniFile& ini);

// The end-of-program write of [Status] WordCount; on failure the reason (the
// file then keeps its previous content).
Status storeWordCount(const std::string& path, std::int32_t wordCount);

// What the settings dialog shows, after its display rules: Position outside
// 1..9 shows as 3, Style outside 0..3 as 0, Alpha below 0 or above 100 as 100;
// then every number is brought into its box's range (Size 6..72, Interval
// 1..60, Delay 1..360, Alpha 25..100); a flag is ticked only when exactly 1.
struct DialogSettings {
    std::string font = "Tahoma";
    Colour bgColor = 0x00C08000;
    Colour color = 0x00FFFFFF;
    std::int32_t size = 18;
    std::int32_t interval = 5;
    std::int32_t delay = 15;
    std::int32_t style = 0;
    std::int32_t position = 3; // 0 when no position button is selected
    bool beep = false;
    bool blink = false;
    std::int32_t alpha = 100;
    std::string dic = "main.lofw";
};
DialogSettings readDialogSettings(const std::string& path);
DialogSettings dialogSettingsFrom(const platform::IniFile& ini);

// The dialog's save, in its exact key order: [TextOut] Font, BgColor, Color,
// Size, Interval, Delay, Alpha, [General] Dic, [TextOut] Style, Position (only
// when 1..9), Beep, Blink. On failure the reason; the file then keeps its
// previous content. Style is written as given when 1..3, else 0.
// A file that exists but cannot be read is not replaced (an error). A Font or
// Dic holding a line break cannot be kept in the file: an error, and nothing
// is written.
Status writeDialogSettings(const std::string& path, const DialogSettings& values);
// The same writes into content in memory; the reason when a value cannot be
// stored (then ini is left unchanged).
Status storeDialogSettings(platform::IniFile& ini, const DialogSettings& values);

} // namespace velix::settings
