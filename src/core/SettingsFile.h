#pragma once
// velix.ini: where it lives, the colour texts, and the four operations that
// read or write it. Nothing of the file is kept between two operations. The
// keys, defaults and ranges are those of SettingsTable.h.
#include "core/Result.h"
#include "core/SettingsTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velix::core {

class IniFile;

inline constexpr std::string_view SettingsFileName = "velix.ini";

// Directory part of the executable's path (up to and including the last "/",
// empty when there is none) + "velix.ini": where a portable program keeps its
// settings. The program decides once at start which file it uses (see
// desktop/StorageMode.h) and hands that path to whatever reads or writes it.
std::string settingsPathForExecutable(std::string_view executablePath);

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
    // A file that is there but could not be read: why (show that instead).
    std::string unreadable;
    std::string dic{setting::Dic.defaultValue};
    std::int32_t size = setting::Size.wordWindowDefault;
    std::int32_t position = setting::Position.wordWindowDefault;
    Colour color = setting::Color.defaultValue;
    Colour bgColor = setting::BgColor.defaultValue;
    std::string font{setting::Font.defaultValue};
    std::int32_t wordCount = setting::WordCount.wordWindowDefault;
    std::int32_t alpha = setting::Alpha.wordWindowDefault;
    std::int32_t interval = setting::Interval.wordWindowDefault;
    std::int32_t delay = setting::Delay.wordWindowDefault;
    std::int32_t style = setting::Style.wordWindowDefault;
};
// A missing file or a directory: fileFound false and the defaults. A file
// that cannot be read: the defaults, and why in unreadable. An unreadable
// colour gives this reader's default colour.
WordWindowSettings readWordWindowSettings(const std::string& path);
// The same reading from content already in memory (fileFound stays true).
WordWindowSettings wordWindowSettingsFrom(const IniFile& ini);

// The end-of-program write of [Status] WordCount; on failure the reason (the
// file then keeps its previous content).
Status storeWordCount(const std::string& path, std::int32_t wordCount);

// What the settings dialog shows: every number as the table's inDialog makes
// it (a stored value outside its shown range becomes the dialog's default,
// then the box brings it into its range); a flag is ticked only when exactly 1.
struct DialogSettings {
    std::string font{setting::Font.defaultValue};
    Colour bgColor = setting::BgColor.defaultValue;
    Colour color = setting::Color.defaultValue;
    std::int32_t size = setting::Size.dialogDefault;
    std::int32_t interval = setting::Interval.dialogDefault;
    std::int32_t delay = setting::Delay.dialogDefault;
    std::int32_t style = setting::Style.dialogDefault;
    std::int32_t position = setting::Position.dialogDefault; // 0: no position button selected
    bool beep = setting::Beep.dialogDefault == 1;
    bool blink = setting::Blink.dialogDefault == 1;
    std::int32_t alpha = setting::Alpha.dialogDefault;
    std::string dic{setting::Dic.defaultValue};
};
DialogSettings readDialogSettings(const std::string& path);
DialogSettings dialogSettingsFrom(const IniFile& ini);

// The dialog's save, in its exact key order: [TextOut] Font, BgColor, Color,
// Size, Interval, Delay, Alpha, [General] Dic, [TextOut] Style, Position (only
// within its shown range), Beep, Blink. On failure the reason; the file then
// keeps its previous content. Style is written as the dialog shows it
// (outside its range: the default).
// A file that exists but cannot be read is not replaced (an error). A Font or
// Dic holding a line break cannot be kept in the file: an error, and nothing
// is written.
Status writeDialogSettings(const std::string& path, const DialogSettings& values);
// The same writes into content in memory; the reason when a value cannot be
// stored (then ini is left unchanged).
Status storeDialogSettings(IniFile& ini, const DialogSettings& values);

} // namespace velix::core
