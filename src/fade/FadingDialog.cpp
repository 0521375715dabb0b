#include "fade/FadingDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace velix::fade {

FadingDialog::FadingDialog(QWidget* parent, FadeState& state, std::int32_t formCloseStart,
                           EscapeKey escape)
    : QDialog(parent), Fade(new DialogFade(this, state, formCloseStart)), escape_(escape) {}

void FadingDialog::closeEvent(QCloseEvent* event) {
    FormClose(event);
    if (event->isAccepted())
        QDialog::closeEvent(event);
}

void FadingDialog::reject() {
    // A reject from code (or Escape) is a close request like the close box.
    if (Fade->FormClose())
        QDialog::reject();
}

void FadingDialog::keyPressEvent(QKeyEvent* event) {
    if (escape_ == EscapeKey::DoesNothing && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velix::fade
