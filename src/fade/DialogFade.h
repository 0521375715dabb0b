#pragma once
// The fade state machine (core/Fade.h) applied to one dialog window.
#include "core/Fade.h"

#include <QObject>

#include <cstdint>

class QCloseEvent;
class QWidget;

namespace velix::platform {
class Timer;
}

namespace velix::fade {

// The Qt side, one per dialog window (a child of it): owns the fade state and
// FadeTimer (1 ms, precise), writes each opacity to the window system at its tick, and turns
// close requests into fade-outs.
//
// The dialog forwards its closeEvent to requestClose(event) and calls its base
// closeEvent only when the event stays accepted. A QDialog also routes
// reject() (Escape) through requestClose(): reject() closes only when it returns
// true, so Escape fades out like the close box.
class DialogFade : public QObject {
    Q_OBJECT
  public:
    DialogFade(QWidget* dialog, std::int32_t closeRequestStart);

    void fadeIn();
    void fadeOut(std::int32_t start);
    void fadeStep();
    // From the dialog's closeEvent: accepts or ignores the event.
    void requestClose(QCloseEvent* event);
    // Any other close request (reject, Escape): true lets it through, false
    // means it was turned into a fade-out.
    bool requestClose();

    platform::Timer* fadeTimer() const { return timer_; }
    const core::FadeState& state() const { return state_; }

  private:
    void writeOpacity(std::uint8_t alpha);

    QWidget* dialog_;
    core::FadeState state_;
    std::int32_t closeRequestStart_;
    platform::Timer* timer_;
};

} // namespace velix::fade
