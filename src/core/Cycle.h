#pragma once
// The display cycle's decisions, free of any window: which slot comes next,
// where the word window goes, how opaque it is, how long the timers run.
#include <cstdint>

namespace velix::core {

// The slot MainTimerTimer shows. With no entry loaded (top below 2) it is the
// empty slot 1; past the end, or below 1, the cycle starts over at slot 2.
std::int32_t chooseSlot(std::int32_t currentWordIndex, std::int32_t wordListTop);

struct WindowPlace {
    int left;
    int top;
};

// Where CoordOutText puts a label of labelWidth x labelHeight on a screen of
// screenWidth x screenHeight for a position code (1..9 row by row from the top
// left). The halves are taken separately: W div 2 - w div 2. Any other code
// keeps the current place.
WindowPlace placeForPosition(std::uint8_t position, int screenWidth, int screenHeight,
                             int labelWidth, int labelHeight, WindowPlace current);

// Alpha per cent * 255 / 100, rounded half to even; the window gets the low
// 8 bits (so 101 gives 258, of which 2 arrives).
std::uint8_t alphaBlendValue(std::int32_t alphaPercent);

// On the very first start of an installed program the first line comes this
// soon, so that the user sees at once what the program does; the period set
// in the settings follows from then on.
inline constexpr int FirstStartFirstLineMs = 10'000;

// Timer intervals in milliseconds, computed without 32-bit wrap-around. The
// timer itself never fires at 0 or less and clamps what the OS cannot take.
constexpr std::int64_t mainTimerIntervalMs(std::int32_t intervalMinutes) {
    return static_cast<std::int64_t>(intervalMinutes) * 60000;
}
constexpr std::int64_t hideTimerIntervalMs(std::int32_t delaySeconds) {
    return static_cast<std::int64_t>(delaySeconds) * 1000;
}

} // namespace velix::core
