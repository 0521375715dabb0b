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
    const core::FadeState& fadeState() const { return Fade->state(); }

  public Q_SLOTS:
    void reject() override;

  protected:
    FadingDialog(QWidget* parent, std::int32_t formCloseStart, EscapeKey escape);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    DialogFade* const Fade;

  private:
    // Tests reach the fade's timer and handler through this seam (defined
    // with the tests).
    friend struct FadingDialogTestAccess;

    // The fade's handlers, the same in every dialog.
    void FormClose(QCloseEvent* event) { Fade->FormClose(event); }
    void fadeStep() { Fade->fadeStep(); }
    platform::Timer* fadeTimer() const { return Fade->fadeTimer(); }

    const EscapeKey escape_;
};

} // namespace velix::fade
