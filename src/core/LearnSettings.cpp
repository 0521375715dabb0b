/*
 * Reads and writes the [Learn] settings through an IniFile, with every number passing through its
 * setting's inDialog both when read and when written. learnSettingsFrom turns an opened file into
 * a LearnSettings, and readLearnSettings opens the file by path first. storeLearnSettings writes
 * each key and then moves the section last; writeLearnSettings wraps it with open and writeOut.
 */
#include "core/LearnSettings.h"

#include "core/AsciiText.h"
#include "core/IniFile.h"
#include "core/SettingsTable.h"

namespace velix::core {

namespace {

std::int32_t read(const IniFile& ini, const NumberSetting& s) {
    // The table's default covers a missing key; inDialog then judges whatever value was read.
    return s.inDialog(ini.readInteger(s.section, s.key, s.dialogDefault));
}

void write(IniFile& ini, const NumberSetting& s, std::int32_t value) {
    ini.writeInteger(s.section, s.key, s.inDialog(value));
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The empty text fails, and so does one that starts with a digit or is longer than 35 bytes, the
// first letter included: "1en" fails, "de-AT" passes.
bool isVoiceLanguage(std::string_view text) {
    if (text.empty() || text.size() > 35 || !isAsciiLetter(text[0]))
        return false;
    for (const char c : text)
        if (!isAsciiLetter(c) && !isDigit(c) && c != '-' && c != '_')
            return false;
    return true;
}

LearnSettings learnSettingsFrom(const IniFile& ini) {
    LearnSettings s;
    s.roundSize = read(ini, setting::RoundSize);
    s.direction = static_cast<Direction>(read(ini, setting::Direction));
    // Only exactly 1 turns the switch on; any other value read is off.
    s.hideLearned = read(ini, setting::HideLearned) == 1;
    s.recallDelaySeconds = read(ini, setting::RecallDelay);
    std::string voice =
        ini.readString(setting::Voice.section, setting::Voice.key, setting::Voice.defaultValue);
    // A stored voice that is no language tag is replaced by the default rather than kept.
    s.voice = isVoiceLanguage(voice) ? std::move(voice) : std::string(setting::Voice.defaultValue);
    s.quietOnFullScreen = read(ini, setting::QuietOnFullScreen) == 1;
    return s;
}

LearnSettings readLearnSettings(const std::string& path) {
    IniFile ini;
    ini.open(path); // missing or unreadable: every default
    return learnSettingsFrom(ini);
}

void storeLearnSettings(IniFile& ini, const LearnSettings& values) {
    write(ini, setting::RoundSize, values.roundSize);
    write(ini, setting::Direction, static_cast<std::int32_t>(values.direction));
    write(ini, setting::HideLearned, values.hideLearned ? 1 : 0);
    write(ini, setting::RecallDelay, values.recallDelaySeconds);
    ini.writeString(setting::Voice.section, setting::Voice.key,
                    isVoiceLanguage(values.voice) ? std::string_view(values.voice)
                                                  : setting::Voice.defaultValue);
    write(ini, setting::QuietOnFullScreen, values.quietOnFullScreen ? 1 : 0);
    // Runs after the writes, so a [Learn] section that the writes have just created also ends up
    // last.
    ini.moveSectionsToEnd(setting::Learn);
}

Status writeLearnSettings(const std::string& path, const LearnSettings& values) {
    IniFile ini;
    // The file is opened before the store, so the other sections are written out again along with
    // [Learn].
    ini.open(path); // a missing file is no error; an unreadable one stops writeOut
    storeLearnSettings(ini, values);
    return ini.writeOut();
}

} // namespace velix::core
