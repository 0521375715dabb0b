#pragma once
// A dialog that fades in when it opens and turns every close request (close
// box, Alt+F4, a reject) into a fade-out, closing once that has run down. The
// dialogs derive from it; each owns its fade state.
#include "fade/DialogFade.h"

#include <QDialog>

namespace velix::fade {

class FadingDialog : public QDialog {
    Q_OBJECT
  public:
    enum class EscapeKey {
        DoesNothing,           // no cancel button: Escape never closes the dialog
        ClosesLikeTheCloseBox, // Escape is a close request
    };

    // Where the fade stands: fading in or out, its alpha, and whether a close
    // request is let through now.
    const core::FadeState& fadeState() const { return fade_->state(); }

  public Q_SLOTS:
    void reject() override;

  protected:
    FadingDialog(QWidget* parent, std::int32_t closeRequestStart, EscapeKey escape);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    DialogFade* const fade_;

  private:
    // Tests reach the fade's timer and handler through this seam (defined
    // with the tests).
    friend struct FadingDialogTestAccess;

    // The fade's handlers, the same in every dialog.
    void requestClose(QCloseEvent* event) { fade_->requestClose(event); }
    void fadeStep() { fade_->fadeStep(); }
    platform::Timer* fadeTimer() const { return fade_->fadeTimer(); }

    const EscapeKey escape_;
};

} // namespace velix::fade
