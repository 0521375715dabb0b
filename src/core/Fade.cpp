#include "core/Fade.h"

namespace velix::core {

namespace {
// The window takes the low byte; the start values and the tick's tests keep
// FadeAlpha within 5..255 whenever it is written.
std::uint8_t lowByte(std::int32_t alpha) {
    return static_cast<std::uint8_t>(alpha & 0xff);
}
} // namespace

std::uint8_t startFadeIn(FadeState& state) {
    state.CloseAllowed = false;
    state.FadeAlpha = FadeInStartAlpha;
    state.FadeIn = true;
    return lowByte(FadeInStartAlpha);
}

void startFadeOut(FadeState& state, std::int32_t start) {
    state.FadeAlpha = start;
    state.FadeIn = false;
}

FadeTick fadeTick(FadeState& state) {
    FadeTick tick;
    if (state.FadeIn) {
        if (state.FadeAlpha > FadeInEndAbove) {
            tick.disableTimer = true;
            return tick;
        }
        tick.opacity = lowByte(state.FadeAlpha);
        state.FadeAlpha += FadeStep;
        return tick;
    }
    if (state.FadeAlpha > FadeOutEndAtOrBelow) {
        tick.opacity = lowByte(state.FadeAlpha);
        state.FadeAlpha -= FadeStep;
        return tick;
    }
    state.CloseAllowed = true;
    tick.close = true;
    tick.disableTimer = true;
    return tick;
}

bool closeRequest(FadeState& state, std::int32_t closeRequestStart) {
    if (state.CloseAllowed)
        return true;
    startFadeOut(state, closeRequestStart);
    return false;
}

} // namespace velix::core
