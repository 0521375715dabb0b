#pragma once
// The fade-in and fade-out of the dialogs. The tick is a pure state machine
// (what it writes, whether it closes); DialogFade applies it to a window.
#include <QObject>

#include <cstdint>
#include <optional>

class QCloseEvent;
class QWidget;

namespace velix::platform {
class Timer;
}

namespace velix::fade {

// Each dialog module keeps one of these at module level.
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
// fade-out from formCloseStart (the caller enables its timer).
bool formClose(FadeState& state, std::int32_t formCloseStart);

// The Qt side, one per dialog window (a child of it): owns FadeTimer (1 ms,
// precise), writes each opacity to the window system at its tick, and turns
// close requests into fade-outs.
//
// The dialog forwards its closeEvent to FormClose(event) and calls its base
// closeEvent only when the event stays accepted. A QDialog also routes
// reject() (Escape) through FormClose(): reject() closes only when it returns
// true, so Escape fades out like the close box.
class DialogFade : public QObject {
    Q_OBJECT
  public:
    DialogFade(QWidget* dialog, FadeState& state, std::int32_t formCloseStart);

    void StartFadeIn();
    void StartFadeOut(std::int32_t start);
    void FadeTimerTimer();
    // From the dialog's closeEvent: accepts or ignores the event.
    void FormClose(QCloseEvent* event);
    // Any other close request (reject, Escape): true lets it through, false
    // means it was turned into a fade-out.
    bool FormClose();

    platform::Timer* FadeTimer() const { return timer_; }
    FadeState& state() const { return state_; }
    std::int32_t formCloseStart() const { return formCloseStart_; }

  private:
    void writeOpacity(std::uint8_t alpha);

    QWidget* dialog_;
    FadeState& state_;
    std::int32_t formCloseStart_;
    platform::Timer* timer_;
};

} // namespace velix::fade
