#include "core/SettingsFile.h"

#include "core/IniFile.h"
#include "core/Messages.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velix::settings {

namespace {

using platform::IniFile;

constexpr std::string_view General = "General";
constexpr std::string_view TextOut = "TextOut";
constexpr std::string_view Status = "Status";

struct NamedColour {
    std::string_view name;
    Colour value;
};

constexpr std::array<NamedColour, 20> ColourNames{{
    {"clBlack", 0x00000000}, {"clMaroon", 0x00000080},     {"clGreen", 0x00008000},
    {"clOlive", 0x00008080}, {"clNavy", 0x00800000},       {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},  {"clGray", 0x00808080},       {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},   {"clLime", 0x0000FF00},       {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},  {"clFuchsia", 0x00FF00FF},    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF}, {"clMoneyGreen", 0x00C0DCC0}, {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF}, {"clMedGray", 0x00A4A0A0},
}};

bool sameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// A colour the reader cannot make sense of quietly becomes its default.
Colour readColour(const IniFile& ini, std::string_view key, std::string_view defaultText,
                  Colour defaultColour) {
    return textToColor(ini.readString(TextOut, key, defaultText)).value_or(defaultColour);
}

std::int32_t clampInto(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

// The path chosen at start-up (installed mode) or by a test; unset: beside
// the executable.
std::optional<std::string>& chosenPath() {
    static std::optional<std::string> path;
    return path;
}

} // namespace

std::string settingsPathForExecutable(std::string_view executablePath) {
    const size_t slash = executablePath.rfind('/');
    std::string path(slash == executablePath.npos ? std::string_view{}
                                                  : executablePath.substr(0, slash + 1));
    path += SettingsFileName;
    return path;
}

std::string SettingsFile() {
    if (chosenPath())
        return *chosenPath();
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty())
        return {};
    return settingsPathForExecutable(executable.native());
}

void setSettingsFileForTesting(std::optional<std::string> path) {
    chosenPath() = std::move(path);
}

void useSettingsFile(std::string path) {
    chosenPath() = std::move(path);
}

std::string colorToText(Colour colour) {
    for (const NamedColour& named : ColourNames)
        if (named.value == colour)
            return std::string(named.name);
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
    return text;
}

std::optional<Colour> textToColor(std::string_view text) {
    for (const NamedColour& named : ColourNames)
        if (sameAsciiText(named.name, text))
            return named.value;
    const std::optional<std::int32_t> number = platform::parseIniInteger(text);
    if (!number)
        return std::nullopt;
    return static_cast<Colour>(*number);
}

WordWindowSettings wordWindowSettingsFrom(const IniFile& ini) {
    WordWindowSettings s;
    s.dic = ini.readString(General, "Dic", "main.lofw");
    s.size = ini.readInteger(TextOut, "Size", 16);
    s.position = ini.readInteger(TextOut, "Position", 3);
    s.color = readColour(ini, "Color", "clWhite", 0x00FFFFFF);
    s.bgColor = readColour(ini, "BgColor", "$00C08000", 0x00C08000);
    s.font = ini.readString(TextOut, "Font", "Tahoma");
    s.wordCount = ini.readInteger(Status, "WordCount", 2);
    s.alpha = ini.readInteger(TextOut, "Alpha", 100);
    s.interval = ini.readInteger(TextOut, "Interval", 5);
    s.delay = ini.readInteger(TextOut, "Delay", 1);
    s.style = ini.readInteger(TextOut, "Style", 0);
    return s;
}

WordWindowSettings readWordWindowSettings(const std::string& path) {
    IniFile ini;
    if (ini.open(path) != IniFile::OpenResult::Loaded) {
        WordWindowSettings defaults;
        defaults.fileFound = false;
        return defaults;
    }
    return wordWindowSettingsFrom(ini);
}

velix::Status storeWordCount(const std::string& path, std::int32_t wordCount) {
    IniFile ini;
    ini.open(path); // a missing file is no error; an unreadable one stops writeOut
    ini.writeInteger(Status, "WordCount", wordCount);
    return ini.writeOut();
}

DialogSettings dialogSettingsFrom(const IniFile& ini) {
    DialogSettings s;
    s.font = ini.readString(TextOut, "Font", "Tahoma");
    s.bgColor = readColour(ini, "BgColor", "$00C08000", 0x00C08000);
    s.color = readColour(ini, "Color", "clWhite", 0x00FFFFFF);
    // The number boxes bring every value to the nearer end of their range.
    s.size = clampInto(ini.readInteger(TextOut, "Size", 18), 6, 72);
    s.interval = clampInto(ini.readInteger(TextOut, "Interval", 5), 1, 60);
    s.delay = clampInto(ini.readInteger(TextOut, "Delay", 15), 1, 360);
    const std::int32_t style = ini.readInteger(TextOut, "Style", 0);
    s.style = style >= 0 && style <= 3 ? style : 0;
    const std::int32_t position = ini.readInteger(TextOut, "Position", 3);
    s.position = position >= 1 && position <= 9 ? position : 3;
    s.beep = ini.readInteger(TextOut, "Beep", 0) == 1;
    s.blink = ini.readInteger(TextOut, "Blink", 0) == 1;
    const std::int32_t alpha = ini.readInteger(TextOut, "Alpha", 100);
    s.alpha = clampInto(alpha < 0 || alpha > 100 ? 100 : alpha, 25, 100);
    s.dic = ini.readString(General, "Dic", "main.lofw");
    return s;
}

DialogSettings readDialogSettings(const std::string& path) {
    IniFile ini;
    ini.open(path); // missing or unreadable: every default, no message
    return dialogSettingsFrom(ini);
}

velix::Status storeDialogSettings(IniFile& ini, const DialogSettings& values) {
    // Checked before the first write, so that a refused save changes nothing.
    if (hasLineBreak(values.font))
        return Failure{text::settingsValueReason("Font")};
    if (hasLineBreak(values.dic))
        return Failure{text::settingsValueReason("Dic")};

    const std::int32_t style = values.style >= 1 && values.style <= 3 ? values.style : 0;
    ini.writeString(TextOut, "Font", values.font);
    ini.writeString(TextOut, "BgColor", colorToText(values.bgColor));
    ini.writeString(TextOut, "Color", colorToText(values.color));
    ini.writeInteger(TextOut, "Size", values.size);
    ini.writeInteger(TextOut, "Interval", values.interval);
    ini.writeInteger(TextOut, "Delay", values.delay);
    ini.writeInteger(TextOut, "Alpha", values.alpha);
    ini.writeString(General, "Dic", values.dic);
    ini.writeInteger(TextOut, "Style", style);
    // No position button selected: the stored Position stays as it is.
    if (values.position >= 1 && values.position <= 9)
        ini.writeInteger(TextOut, "Position", values.position);
    ini.writeInteger(TextOut, "Beep", values.beep ? 1 : 0);
    ini.writeInteger(TextOut, "Blink", values.blink ? 1 : 0);
    return {};
}

velix::Status writeDialogSettings(const std::string& path, const DialogSettings& values) {
    IniFile ini;
    ini.open(path);
    if (auto stored = storeDialogSettings(ini, values); !stored)
        return stored;
    return ini.writeOut();
}

} // namespace velix::settings
