// The fade tick as a pure state machine: what each tick writes and when the
// dialog may close.
#include "core/Fade.h"

#include <gtest/gtest.h>

#include <vector>

using velix::core::closeRequest;
using velix::core::FadeState;
using velix::core::FadeTick;
using velix::core::fadeTick;
using velix::core::startFadeIn;
using velix::core::startFadeOut;

namespace {

struct PhaseRun {
    std::vector<int> written; // opacity written by each writing tick
    int ticks = 0;            // ticks until the one that ends the phase, that one included
    bool closed = false;      // the last tick asked for the close
    bool timerStopped = false;
};

// Ticks until a tick writes nothing (the end of the phase), at most limit ticks.
PhaseRun runPhase(FadeState& state, int limit = 1000) {
    PhaseRun run;
    while (run.ticks < limit) {
        const FadeTick tick = fadeTick(state);
        ++run.ticks;
        if (tick.opacity) {
            EXPECT_FALSE(tick.close);
            EXPECT_FALSE(tick.disableTimer);
            run.written.push_back(*tick.opacity);
            continue;
        }
        run.closed = tick.close;
        run.timerStopped = tick.disableTimer;
        break;
    }
    return run;
}

std::vector<int> descending(int from, int to) {
    std::vector<int> values;
    for (int v = from; v >= to; v -= 10)
        values.push_back(v);
    return values;
}

std::vector<int> ascending(int from, int to) {
    std::vector<int> values;
    for (int v = from; v <= to; v += 10)
        values.push_back(v);
    return values;
}

TEST(FadeTick, FadeInWrites5To255Over26TicksAndThe27thStopsTheTimer) {
    FadeState state;
    state.CloseAllowed = true; // left over from an earlier dialog
    EXPECT_EQ(startFadeIn(state), 5);
    EXPECT_FALSE(state.CloseAllowed);
    EXPECT_TRUE(state.FadeIn);
    EXPECT_EQ(state.FadeAlpha, 5);

    const PhaseRun run = runPhase(state);
    EXPECT_EQ(run.written, ascending(5, 255));
    EXPECT_EQ(run.written.size(), 26u);
    EXPECT_EQ(run.ticks, 27);
    EXPECT_TRUE(run.timerStopped);
    EXPECT_FALSE(run.closed);
    EXPECT_FALSE(state.CloseAllowed);

    // A dialog left open stays at 255: further ticks write nothing, close nothing.
    const FadeTick later = fadeTick(state);
    EXPECT_FALSE(later.opacity);
    EXPECT_FALSE(later.close);
}

TEST(FadeTick, FadeOutRunsDownAndClosesOnTheTickAfterTheLastWrite) {
    struct Case {
        int start;
        std::vector<int> expected;
        int ticks;
    };
    for (const Case& c : {Case{250, descending(250, 10), 26}, Case{255, descending(255, 5), 27}}) {
        SCOPED_TRACE(c.start);
        FadeState state;
        startFadeIn(state);
        runPhase(state);
        startFadeOut(state, c.start);
        EXPECT_FALSE(state.FadeIn);
        EXPECT_FALSE(state.CloseAllowed);

        const PhaseRun run = runPhase(state);
        EXPECT_EQ(run.written, c.expected);
        EXPECT_EQ(run.ticks, c.ticks);
        EXPECT_TRUE(run.closed);
        EXPECT_TRUE(state.CloseAllowed);
        EXPECT_NE(run.written.back(), 0);
    }
}

TEST(FadeTick, TriggerDuringFadeInJumpsToItsStartValue) {
    FadeState state;
    startFadeIn(state);
    for (int i = 0; i < 4; ++i)
        fadeTick(state);      // 5, 15, 25, 35 written
    startFadeOut(state, 255); // OK while fading in

    const PhaseRun run = runPhase(state);
    EXPECT_EQ(run.written, descending(255, 5));
    EXPECT_EQ(run.ticks, 27);
    EXPECT_TRUE(run.closed);
}

TEST(FadeTick, RefusedCloseTurnsIntoFadeOutAndARepeatedOneRestartsIt) {
    FadeState state;
    startFadeIn(state);
    runPhase(state);

    EXPECT_FALSE(closeRequest(state, 250));
    EXPECT_FALSE(state.FadeIn);
    EXPECT_EQ(state.FadeAlpha, 250);

    std::vector<int> written;
    for (int i = 0; i < 5; ++i)
        written.push_back(*fadeTick(state).opacity); // 250 .. 210
    EXPECT_FALSE(closeRequest(state, 250));          // the close box again
    const PhaseRun rest = runPhase(state);
    written.insert(written.end(), rest.written.begin(), rest.written.end());

    std::vector<int> expected = descending(250, 210);
    const std::vector<int> again = descending(250, 10);
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(rest.ticks, 26);
    EXPECT_TRUE(rest.closed);

    // The close that the tick asks for now goes through.
    EXPECT_TRUE(closeRequest(state, 250));
}

TEST(FadeTick, TriggerDuringFadeOutRestartsFromTheTriggersValue) {
    FadeState state;
    startFadeIn(state);
    runPhase(state);
    EXPECT_FALSE(closeRequest(state, 250)); // close box: from 250
    for (int i = 0; i < 20; ++i)
        fadeTick(state);      // down to 60
    startFadeOut(state, 255); // OK clicked meanwhile

    const PhaseRun run = runPhase(state);
    EXPECT_EQ(run.written, descending(255, 5));
    EXPECT_TRUE(run.closed);
}

TEST(FadeTick, ReopeningStartsAgainAt5WhateverTheLastDialogLeft) {
    FadeState state;
    startFadeIn(state);
    startFadeOut(state, 250);
    runPhase(state);
    ASSERT_TRUE(state.CloseAllowed);

    EXPECT_EQ(startFadeIn(state), 5);
    EXPECT_FALSE(state.CloseAllowed);
    EXPECT_FALSE(closeRequest(state, 255)); // a fresh dialog refuses the close again
    EXPECT_EQ(runPhase(state).written, descending(255, 5));
}

} // namespace
