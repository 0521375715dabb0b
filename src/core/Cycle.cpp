/*
 * Pure functions for the display cycle: slot choice, label placement on a three by three grid, and
 * the alpha byte. None keeps state between calls.
 */
#include "core/Cycle.h"

namespace velix::core {

std::int32_t chooseSlot(std::int32_t currentWordIndex, std::int32_t wordListTop) {
    if (wordListTop < 2)
        return 1;
    // With top 5, index 0 or 6 both restart at slot 2, while index 3 stays 3.
    if (currentWordIndex > wordListTop || currentWordIndex < 1)
        return 2;
    return currentWordIndex;
}

WindowPlace placeForPosition(std::uint8_t position, int screenWidth, int screenHeight,
                             int labelWidth, int labelHeight, WindowPlace current) {
    if (position < 1 || position > 9)
        return current;
    const int column = (position - 1) % 3;
    const int row = (position - 1) / 3;
    // The halves are floored separately: screen 1920 and label 301 give 960 - 150 = 810.
    const int lefts[3] = {0, screenWidth / 2 - labelWidth / 2, screenWidth - labelWidth};
    const int tops[3] = {0, screenHeight / 2 - labelHeight / 2, screenHeight - labelHeight};
    return {lefts[column], tops[row]};
}

std::uint8_t alphaBlendValue(std::int32_t alphaPercent) {
    const std::int64_t scaled = static_cast<std::int64_t>(alphaPercent) * 255;
    // Floor division, so that the remainder is 0..99 for negative values too.
    std::int64_t quotient = scaled / 100;
    std::int64_t remainder = scaled % 100;
    if (remainder < 0) {
        remainder += 100;
        quotient -= 1;
    }
    // An exact half goes to the even neighbour: 50 gives 12750, quotient 127 and remainder 50, and
    // odd 127 becomes 128.
    if (remainder > 50 || (remainder == 50 && (quotient & 1) != 0))
        quotient += 1;
    return static_cast<std::uint8_t>(quotient & 0xFF);
}

} // namespace velix::core
