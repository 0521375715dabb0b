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
inline constexpr int FadeTimerIntervalMs = 1;

struct FadeTick {
    std::optional<std::uint8_t> opacity; // written to the window this tick
    bool disableTimer = false;           // the fade-in has ended
    bool close = false;                  // the fade-out has run down: close now
};

// CloseAllowed := false, FadeAlpha := 5, FadeIn := true. Returns the opacity
// to set at once (5); the caller then enables its timer.
std::uint8_t startFadeIn(FadeState& state);
// FadeAlpha := start, FadeIn := false; CloseAllowed untouched. The caller
// enables its timer.
void startFadeOut(FadeState& state, std::int32_t start);
// One FadeTimer tick.
FadeTick fadeTick(FadeState& state);
// A close request: true lets it through; false refuses it and starts the
// fade-out from formCloseStart (the caller enables its timer).
bool formClose(FadeState& state, std::int32_t formCloseStart);

// The Qt side, one per dialog window: owns FadeTimer (1 ms), writes each
// opacity to the window system at its tick, and turns close requests into
// fade-outs. The dialog forwards its closeEvent to FormClose.
class DialogFade : public QObject {
    Q_OBJECT
public:
    DialogFade(QWidget* dialog, FadeState& state, std::int32_t formCloseStart);

    void StartFadeIn();
    void StartFadeOut(std::int32_t start);
    void FadeTimerTimer();
    // From the dialog's closeEvent: accepts or ignores the event.
    void FormClose(QCloseEvent* event);

    platform::Timer* FadeTimer() const { return timer_; }
    FadeState& state() const { return state_; }

private:
    QWidget* dialog_;
    FadeState& state_;
    std::int32_t formCloseStart_;
    platform::Timer* timer_;
};

} // namespace velix::fade
