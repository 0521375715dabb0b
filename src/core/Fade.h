#pragma once
// The fade-in and fade-out of the dialogs as a pure state machine: what each
// tick writes and whether the dialog closes. DialogFade (fade/DialogFade.h)
// applies it to a window.
#include <cstdint>
#include <optional>

namespace velix::core {

// Each fading dialog owns one of these (through its DialogFade).
struct FadeState {
    std::int32_t FadeAlpha = 0;
    bool FadeIn = false;
    bool CloseAllowed = false;
};

inline constexpr std::int32_t FadeInStartAlpha = 5;
inline constexpr std::int32_t FadeStep = 10;
inline constexpr std::int32_t FadeInEndAbove = 255;
inline constexpr std::int32_t FadeOutEndAtOrBelow = 0;
inline constexpr int FadeTimerIntervalMs = 1;

struct FadeTick {
    std::optional<std::uint8_t> opacity; // written to the window this tick
    bool disableTimer = false;           // the fade-in has ended, or the dialog closes now
    bool close = false;                  // the fade-out has run down: close now
};

// CloseAllowed := false, FadeAlpha := 5, FadeIn := true. Returns the opacity
// to set at once (5); the caller then enables its timer.
std::uint8_t startFadeIn(FadeState& state);
// FadeAlpha := start, FadeIn := false; CloseAllowed untouched. The caller
// enables its timer.
void startFadeOut(FadeState& state, std::int32_t start);
// One FadeTimer tick. Fading in it writes FadeAlpha and adds 10 until FadeAlpha
// is above 255, then stops the timer; fading out it writes FadeAlpha and
// subtracts 10 while FadeAlpha is above 0, then sets CloseAllowed and asks for
// the close (and stops the timer: nothing ticks for a closed dialog). Opacity
// 0 is never written.
FadeTick fadeTick(FadeState& state);
// A close request: true lets it through; false refuses it and starts the
// fade-out from closeRequestStart (the caller enables its timer).
bool closeRequest(FadeState& state, std::int32_t closeRequestStart);

} // namespace velix::core
