#include "core/Cycle.h"

#include <gtest/gtest.h>

#include <climits>

using namespace velix::core;

TEST(ChooseSlot, CyclesThroughTheEntriesAndNeverShowsTheEmptySlot) {
    // Three entries: slots 2..4.
    std::int32_t index = 2;
    std::vector<std::int32_t> shown;
    for (int i = 0; i < 7; ++i) {
        index = chooseSlot(index, 4);
        shown.push_back(index);
        ++index;
    }
    EXPECT_EQ(shown, (std::vector<std::int32_t>{2, 3, 4, 2, 3, 4, 2}));
}

TEST(ChooseSlot, Table) {
    struct Case {
        std::int32_t index, top, expected;
    } cases[] = {
        {2, 0, 1},       // nothing loaded: the empty line
        {7, 1, 1},       // header-only dictionary
        {1, 4, 1},       // slot 1 is used as it is
        {4, 4, 4},       // the last entry
        {5, 4, 2},       // past the end
        {40, 11, 2},     // stored place of a larger dictionary
        {0, 4, 2},       // below 1: as if past the end
        {-3, 4, 2},      //
        {INT_MIN, 4, 2}, //
        {INT_MAX, 5000, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseSlot(c.index, c.top), c.expected) << c.index << " of " << c.top;
}

TEST(PlaceForPosition, ScreenOf1366x768WithALabelOf95x25) {
    const WindowPlace here{11, 22};
    struct Case {
        std::uint8_t code;
        int left, top;
    } cases[] = {
        {1, 0, 0},   {2, 636, 0},   {3, 1271, 0},   {4, 0, 372}, {5, 636, 372}, {6, 1271, 372},
        {7, 0, 743}, {8, 636, 743}, {9, 1271, 743}, {0, 11, 22}, {10, 11, 22},  {255, 11, 22},
    };
    for (const Case& c : cases) {
        const WindowPlace place = placeForPosition(c.code, 1366, 768, 95, 25, here);
        EXPECT_EQ(place.left, c.left) << int(c.code);
        EXPECT_EQ(place.top, c.top) << int(c.code);
    }
    // The halves are taken separately: 683 - 47, not (1366 - 95) div 2.
    EXPECT_NE(placeForPosition(5, 1366, 768, 95, 25, here).left, (1366 - 95) / 2);
}

TEST(PlaceForPosition, ThePositionCodeIsItsLowByte) {
    // ShowPosition 257 reaches the placement as code 1.
    const auto place =
        placeForPosition(static_cast<std::uint8_t>(257 & 0xFF), 1366, 768, 95, 25, {50, 60});
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
}

TEST(AlphaBlendValue, HalvesGoToTheEvenNeighbour) {
    struct Case {
        std::int32_t percent;
        int expected;
    } cases[] = {
        {100, 255},
        {50, 128},
        {30, 76},
        {70, 178},
        {25, 64},
        {10, 26},
        {0, 0},
        {1, 3},     // 2.55
        {101, 2},   // 257.55 -> 258, low byte 2
        {-10, 230}, // -25.5 -> -26, low byte 230
        {INT_MAX, static_cast<int>(((static_cast<long long>(INT_MAX) * 255 + 50) / 100) & 0xFF)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alphaBlendValue(c.percent), c.expected) << c.percent;
}

TEST(TimerIntervals, NeverWrapAround) {
    EXPECT_EQ(mainTimerIntervalMs(5), 300000);
    EXPECT_EQ(hideTimerIntervalMs(1), 1000);
    // 40000 minutes would wrap a 32-bit product into a negative number.
    EXPECT_EQ(mainTimerIntervalMs(40000), 2400000000LL);
    EXPECT_EQ(mainTimerIntervalMs(INT_MAX), static_cast<long long>(INT_MAX) * 60000);
    EXPECT_LT(mainTimerIntervalMs(-1), 0);
    EXPECT_EQ(hideTimerIntervalMs(INT_MIN), static_cast<long long>(INT_MIN) * 1000);
}
