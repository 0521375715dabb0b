#include "fade/Fade.h"

#include "platform/Timer.h"
#include "platform/WindowSystem.h"

#include <QCloseEvent>
#include <QWidget>

namespace velix::fade {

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

bool formClose(FadeState& state, std::int32_t formCloseStart) {
    if (state.CloseAllowed)
        return true;
    startFadeOut(state, formCloseStart);
    return false;
}

DialogFade::DialogFade(QWidget* dialog, FadeState& state, std::int32_t formCloseStart)
    : QObject(dialog), dialog_(dialog), state_(state), formCloseStart_(formCloseStart),
      timer_(new platform::Timer(FadeTimerIntervalMs, false, this)) {
    // A coarse timer would stretch a 27-tick fade far beyond its few dozen ms.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->OnTimer = [this] { FadeTimerTimer(); };
}

void DialogFade::StartFadeIn() {
    writeOpacity(startFadeIn(state_));
    timer_->setEnabled(true);
}

void DialogFade::StartFadeOut(std::int32_t start) {
    startFadeOut(state_, start);
    timer_->setEnabled(true);
}

void DialogFade::FadeTimerTimer() {
    const FadeTick tick = fadeTick(state_);
    if (tick.opacity)
        writeOpacity(*tick.opacity);
    if (tick.disableTimer)
        timer_->setEnabled(false);
    if (!tick.close)
        return;
    // Comes back through FormClose, which now lets it through. A newer
    // dialog can still refuse it (its older ones stay open while it runs):
    // then the window stays, fully visible and closed only by a new request.
    if (!dialog_->close()) {
        state_.CloseAllowed = false;
        writeOpacity(255);
    }
}

void DialogFade::FormClose(QCloseEvent* event) {
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool DialogFade::FormClose() {
    if (formClose(state_, formCloseStart_))
        return true;
    timer_->setEnabled(true);
    return false;
}

void DialogFade::writeOpacity(std::uint8_t alpha) {
    platform::writeWindowOpacity(dialog_, alpha);
}

} // namespace velix::fade
