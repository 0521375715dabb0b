#pragma once
// Every setting of velix.ini in one table: its section and key, the default
// each reader uses when the key is missing, and the ranges the settings dialog
// holds it to. The readers, the writer and the dialog's number boxes all take
// them from here.
//
// The two readers differ on purpose where the columns differ: the word window
// shows a missing Size as 16 and a missing Delay as 1 second, while the
// settings dialog offers 18 and 15 (what a save of the untouched dialog
// writes).
#include <cstdint>
#include <limits>
#include <string_view>

namespace velix::core {

// 32-bit colour laid out 00BBGGRR.
using Colour = std::uint32_t;

struct Range {
    std::int32_t low;
    std::int32_t high;

    constexpr bool contains(std::int32_t value) const { return value >= low && value <= high; }
    // The nearer end for a value outside.
    constexpr std::int32_t clamp(std::int32_t value) const {
        return value < low ? low : (value > high ? high : value);
    }
};

inline constexpr Range AnyNumber{std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};

struct NumberSetting {
    std::string_view section;
    std::string_view key;
    std::int32_t wordWindowDefault;
    std::int32_t dialogDefault;
    // A stored value outside `shown` shows in the dialog as dialogDefault ...
    Range shown;
    // ... and then the dialog's control brings it to the nearer end of `box`.
    Range box;

    // The value as the settings dialog shows it.
    constexpr std::int32_t inDialog(std::int32_t stored) const {
        return box.clamp(shown.contains(stored) ? stored : dialogDefault);
    }
};

struct TextSetting {
    std::string_view section;
    std::string_view key;
    std::string_view defaultValue;
};

// A text that does not read as a colour gives the default as well.
struct ColourSetting {
    std::string_view section;
    std::string_view key;
    Colour defaultValue;
};

namespace setting {

inline constexpr std::string_view TextOut = "TextOut";
inline constexpr std::string_view General = "General";
inline constexpr std::string_view Status = "Status";
// Learning settings live in a section of their own, written only when the
// learner changes one of them (writeLearnSettings) and kept after every other
// section, so that the other sections' keys, order and bytes stay as they
// were.
inline constexpr std::string_view Learn = "Learn";

inline constexpr TextSetting Font{TextOut, "Font", "Tahoma"};
inline constexpr ColourSetting BgColor{TextOut, "BgColor", 0x00C08000};
inline constexpr ColourSetting Color{TextOut, "Color", 0x00FFFFFF};
//                                                 word window, dialog, shown, box
inline constexpr NumberSetting Size{TextOut, "Size", 16, 18, AnyNumber, {6, 72}};
inline constexpr NumberSetting Interval{TextOut, "Interval", 5, 5, AnyNumber, {1, 60}};
inline constexpr NumberSetting Delay{TextOut, "Delay", 1, 15, AnyNumber, {1, 360}};
inline constexpr NumberSetting Alpha{TextOut, "Alpha", 100, 100, {0, 100}, {25, 100}};
// The index in the dialog's style list (FontStyleCode).
inline constexpr NumberSetting Style{TextOut, "Style", 0, 0, {0, 3}, {0, 3}};
// One of the nine places on the screen (see placeForPosition in Cycle.h).
inline constexpr NumberSetting Position{TextOut, "Position", 3, 3, {1, 9}, {1, 9}};
// The signal switches: on only when exactly 1. The word window does not read them.
inline constexpr NumberSetting Beep{TextOut, "Beep", 0, 0, AnyNumber, AnyNumber};
inline constexpr NumberSetting Blink{TextOut, "Blink", 0, 0, AnyNumber, AnyNumber};
inline constexpr TextSetting Dic{General, "Dic", "main.lofw"};
// The place reached in the dictionary, kept by the word window alone; the
// dialog neither reads nor writes it.
inline constexpr NumberSetting WordCount{Status, "WordCount", 2, 2, AnyNumber, AnyNumber};

// "Проверка" and the word window's learning switches (LearnSettings.h). Both
// readers use the same default, and a value outside its range (a switch is 0
// or 1) reads as the default.
inline constexpr NumberSetting RoundSize{Learn, "RoundSize", 20, 20, {1, 500}, {1, 500}};
// Direction of the questions: 0 word -> translation, 1 translation -> word,
// 2 mixed.
inline constexpr NumberSetting Direction{Learn, "Direction", 0, 0, {0, 2}, {0, 2}};
inline constexpr NumberSetting HideLearned{Learn, "HideLearned", 0, 0, {0, 1}, {0, 1}};
// Seconds between the word and the whole line; 0 shows both together.
inline constexpr NumberSetting RecallDelay{Learn, "RecallDelay", 0, 0, {0, 60}, {0, 60}};
// The language the words are spoken in (a language tag such as "en").
inline constexpr TextSetting Voice{Learn, "Voice", "en"};
inline constexpr NumberSetting QuietOnFullScreen{Learn, "QuietOnFullScreen", 1, 1, {0, 1}, {0, 1}};

// Each dialog default is a value the dialog can show and store as it is.
constexpr bool holdsItsDefault(const NumberSetting& s) {
    return s.shown.contains(s.dialogDefault) && s.box.contains(s.dialogDefault);
}
static_assert(holdsItsDefault(Size) && holdsItsDefault(Interval) && holdsItsDefault(Delay) &&
              holdsItsDefault(Alpha) && holdsItsDefault(Style) && holdsItsDefault(Position) &&
              holdsItsDefault(Beep) && holdsItsDefault(Blink) && holdsItsDefault(WordCount));
static_assert(holdsItsDefault(RoundSize) && holdsItsDefault(Direction) &&
              holdsItsDefault(HideLearned) && holdsItsDefault(RecallDelay) &&
              holdsItsDefault(QuietOnFullScreen));

} // namespace setting

} // namespace velix::core
