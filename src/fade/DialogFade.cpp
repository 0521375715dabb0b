#include "fade/DialogFade.h"

#include "platform/Timer.h"
#include "platform/WindowSystem.h"

#include <QCloseEvent>
#include <QWidget>

namespace velix::fade {

DialogFade::DialogFade(QWidget* dialog, std::int32_t closeRequestStart)
    : QObject(dialog), dialog_(dialog), closeRequestStart_(closeRequestStart),
      timer_(new platform::Timer(core::FadeTimerIntervalMs, false, this)) {
    // A coarse timer would stretch a 27-tick fade far beyond its few dozen ms.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->OnTimer = [this] { fadeStep(); };
}

void DialogFade::fadeIn() {
    writeOpacity(core::startFadeIn(state_));
    timer_->setEnabled(true);
}

void DialogFade::fadeOut(std::int32_t start) {
    core::startFadeOut(state_, start);
    timer_->setEnabled(true);
}

void DialogFade::fadeStep() {
    const core::FadeTick tick = core::fadeTick(state_);
    if (tick.opacity)
        writeOpacity(*tick.opacity);
    if (tick.disableTimer)
        timer_->setEnabled(false);
    if (!tick.close)
        return;
    // Comes back through requestClose, which now lets it through. A newer
    // dialog can still refuse it (its older ones stay open while it runs):
    // then the window stays, fully visible and closed only by a new request.
    if (!dialog_->close()) {
        state_.CloseAllowed = false;
        writeOpacity(255);
    }
}

void DialogFade::requestClose(QCloseEvent* event) {
    if (requestClose())
        event->accept();
    else
        event->ignore();
}

bool DialogFade::requestClose() {
    if (core::closeRequest(state_, closeRequestStart_))
        return true;
    timer_->setEnabled(true);
    return false;
}

void DialogFade::writeOpacity(std::uint8_t alpha) {
    platform::writeWindowOpacity(dialog_, alpha);
}

} // namespace velix::fade
