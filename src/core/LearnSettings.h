#pragma once
// The [Learn] section of velix.ini: the size and direction of a "Проверка"
// round, the word window's two learning switches, the language words are
// spoken in, and whether the program keeps quiet while a full-screen window
// is active. Keys, defaults and ranges are those of SettingsTable.h.
//
// Nothing but writeLearnSettings writes the section, and only the settings
// that the learner changes call it: a file without [Learn] keeps every byte
// through the settings dialog's save and the word count's store. The section
// is kept after all the others (IniFile::moveSectionsToEnd) by every writer.
#include "core/Result.h"
#include "core/Round.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velix::core {

class IniFile;

struct LearnSettings {
    std::int32_t roundSize = 20;
    Direction direction = Direction::WordToTranslation;
    bool hideLearned = false;
    std::int32_t recallDelaySeconds = 0;
    std::string voice = "en";
    bool quietOnFullScreen = true;

    bool operator==(const LearnSettings&) const = default;
};

// A language tag as the Voice key takes it: a letter, then at most 34
// letters, digits, "-" or "_" ("en", "de-AT", "pt_BR").
bool isVoiceLanguage(std::string_view text);

// Missing, unreadable or out-of-range values give their defaults.
LearnSettings learnSettingsFrom(const IniFile& ini);
LearnSettings readLearnSettings(const std::string& path);

// Writes every [Learn] key into ini (the section moved after the others).
// Values outside their ranges are written as their defaults.
void storeLearnSettings(IniFile& ini, const LearnSettings& values);
// The same into the file; on failure the reason, the file then keeping its
// previous content. A file that exists but cannot be read is not replaced.
Status writeLearnSettings(const std::string& path, const LearnSettings& values);

} // namespace velix::core
