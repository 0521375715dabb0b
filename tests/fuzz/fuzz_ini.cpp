// Any bytes as a settings file: parse, read every key with both readers, save
// the dialog's values and a word count, and check that the text form is
// stable and that everything written reads back as written.
#include "core/IniFile.h"
#include "core/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using velix::core::IniFile;
using namespace velix::core;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool inRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

bool sameDialog(const DialogSettings& a, const DialogSettings& b) {
    return a.font == b.font && a.bgColor == b.bgColor && a.color == b.color && a.size == b.size &&
           a.interval == b.interval && a.delay == b.delay && a.style == b.style &&
           a.position == b.position && a.beep == b.beep && a.blink == b.blink &&
           a.alpha == b.alpha && a.dic == b.dic;
}

// Parsing the text form again gives the same text.
void checkStable(const IniFile& ini) {
    const std::string text = ini.text();
    check(IniFile::parse(text).text() == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The number and colour readers on the raw bytes.
    velix::core::parseIniInteger(bytes);
    if (const std::optional<Colour> colour = textToColor(bytes))
        check(textToColor(colorToText(*colour)) == colour);

    IniFile ini = IniFile::parse(bytes);
    checkStable(ini);

    const WordWindowSettings word = wordWindowSettingsFrom(ini);
    const DialogSettings dialog = dialogSettingsFrom(ini);
    check(inRange(dialog.size, 6, 72) && inRange(dialog.interval, 1, 60) &&
          inRange(dialog.delay, 1, 360) && inRange(dialog.alpha, 25, 100) &&
          inRange(dialog.style, 0, 3) && inRange(dialog.position, 1, 9));

    // A save of what the dialog shows, then a program end.
    check(storeDialogSettings(ini, dialog).ok()); // parsed values hold no line break
    check(ini.writeInteger("Status", "WordCount", word.wordCount));

    // One more key and value taken from the input itself: split at the first
    // "=" (or in the middle). Either it is refused, or it reads back as given.
    const std::size_t cut = bytes.find('=') != bytes.npos ? bytes.find('=') : bytes.size() / 2;
    const std::string_view key = bytes.substr(0, cut > 40 ? 40 : cut);
    const std::string_view value = bytes.substr(cut == bytes.size() ? cut : cut + 1);
    const bool stored = ini.writeString("Fuzz", key, value);

    checkStable(ini);
    const IniFile again = IniFile::parse(ini.text());
    check(sameDialog(dialogSettingsFrom(again), dialog));
    check(wordWindowSettingsFrom(again).wordCount == word.wordCount);
    if (stored)
        check(again.readString("Fuzz", key, "") == value);
    return 0;
}
