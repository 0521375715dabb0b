#include "core/SettingsFile.h"

#include "core/AsciiText.h"
#include "core/IniFile.h"
#include "core/Messages.h"

#include <array>
#include <cstdio>

namespace velix::core {

namespace {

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

// A colour the reader cannot make sense of quietly becomes its default.
Colour read(const IniFile& ini, const ColourSetting& setting) {
    return textToColor(
               ini.readString(setting.section, setting.key, colorToText(setting.defaultValue)))
        .value_or(setting.defaultValue);
}

std::string read(const IniFile& ini, const TextSetting& setting) {
    return ini.readString(setting.section, setting.key, setting.defaultValue);
}

std::int32_t readForWordWindow(const IniFile& ini, const NumberSetting& setting) {
    return ini.readInteger(setting.section, setting.key, setting.wordWindowDefault);
}

std::int32_t readForDialog(const IniFile& ini, const NumberSetting& setting) {
    return setting.inDialog(ini.readInteger(setting.section, setting.key, setting.dialogDefault));
}

void write(IniFile& ini, const NumberSetting& setting, std::int32_t value) {
    ini.writeInteger(setting.section, setting.key, value);
}

void write(IniFile& ini, const TextSetting& setting, std::string_view value) {
    ini.writeString(setting.section, setting.key, value);
}

void write(IniFile& ini, const ColourSetting& setting, Colour value) {
    ini.writeString(setting.section, setting.key, colorToText(value));
}

} // namespace

std::string settingsPathForExecutable(std::string_view executablePath) {
    const size_t slash = executablePath.rfind('/');
    std::string path(slash == executablePath.npos ? std::string_view{}
                                                  : executablePath.substr(0, slash + 1));
    path += SettingsFileName;
    return path;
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
    const std::optional<std::int32_t> number = parseIniInteger(text);
    if (!number)
        return std::nullopt;
    return static_cast<Colour>(*number);
}

WordWindowSettings wordWindowSettingsFrom(const IniFile& ini) {
    WordWindowSettings s;
    s.dic = read(ini, setting::Dic);
    s.size = readForWordWindow(ini, setting::Size);
    s.position = readForWordWindow(ini, setting::Position);
    s.color = read(ini, setting::Color);
    s.bgColor = read(ini, setting::BgColor);
    s.font = read(ini, setting::Font);
    s.wordCount = readForWordWindow(ini, setting::WordCount);
    s.alpha = readForWordWindow(ini, setting::Alpha);
    s.interval = readForWordWindow(ini, setting::Interval);
    s.delay = readForWordWindow(ini, setting::Delay);
    s.style = readForWordWindow(ini, setting::Style);
    return s;
}

WordWindowSettings readWordWindowSettings(const std::string& path) {
    IniFile ini;
    const IniFile::OpenResult opened = ini.open(path);
    if (opened == IniFile::OpenResult::Loaded)
        return wordWindowSettingsFrom(ini);
    // A directory counts as no file; a file that could not be read says why.
    WordWindowSettings defaults;
    if (opened == IniFile::OpenResult::Unreadable)
        defaults.unreadable = ini.unreadableReason();
    else
        defaults.fileFound = false;
    return defaults;
}

velix::core::Status storeWordCount(const std::string& path, std::int32_t wordCount) {
    IniFile ini;
    ini.open(path); // a missing file is no error; an unreadable one stops writeOut
    write(ini, setting::WordCount, wordCount);
    ini.moveSectionsToEnd(setting::Learn);
    return ini.writeOut();
}

DialogSettings dialogSettingsFrom(const IniFile& ini) {
    DialogSettings s;
    s.font = read(ini, setting::Font);
    s.bgColor = read(ini, setting::BgColor);
    s.color = read(ini, setting::Color);
    s.size = readForDialog(ini, setting::Size);
    s.interval = readForDialog(ini, setting::Interval);
    s.delay = readForDialog(ini, setting::Delay);
    s.style = readForDialog(ini, setting::Style);
    s.position = readForDialog(ini, setting::Position);
    s.beep = readForDialog(ini, setting::Beep) == 1;
    s.blink = readForDialog(ini, setting::Blink) == 1;
    s.alpha = readForDialog(ini, setting::Alpha);
    s.dic = read(ini, setting::Dic);
    return s;
}

DialogSettings readDialogSettings(const std::string& path) {
    IniFile ini;
    ini.open(path); // missing or unreadable: every default, no message
    return dialogSettingsFrom(ini);
}

velix::core::Status storeDialogSettings(IniFile& ini, const DialogSettings& values) {
    // Checked before the first write, so that a refused save changes nothing.
    if (hasLineBreak(values.font))
        return Failure{text::settingsValueReason(setting::Font.key)};
    if (hasLineBreak(values.dic))
        return Failure{text::settingsValueReason(setting::Dic.key)};

    write(ini, setting::Font, values.font);
    write(ini, setting::BgColor, values.bgColor);
    write(ini, setting::Color, values.color);
    write(ini, setting::Size, values.size);
    write(ini, setting::Interval, values.interval);
    write(ini, setting::Delay, values.delay);
    write(ini, setting::Alpha, values.alpha);
    write(ini, setting::Dic, values.dic);
    write(ini, setting::Style, setting::Style.inDialog(values.style));
    // No position button selected: the stored Position stays as it is.
    if (setting::Position.shown.contains(values.position))
        write(ini, setting::Position, values.position);
    write(ini, setting::Beep, values.beep ? 1 : 0);
    write(ini, setting::Blink, values.blink ? 1 : 0);
    // A section this save appended goes before [Learn], which stays last.
    ini.moveSectionsToEnd(setting::Learn);
    return {};
}

velix::core::Status writeDialogSettings(const std::string& path, const DialogSettings& values) {
    IniFile ini;
    ini.open(path);
    if (auto stored = storeDialogSettings(ini, values); !stored)
        return stored;
    return ini.writeOut();
}

} // namespace velix::core
