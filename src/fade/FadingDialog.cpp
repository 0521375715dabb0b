#include "fade/FadingDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace velix::fade {

FadingDialog::FadingDialog(QWidget* parent, std::int32_t closeRequestStart, EscapeKey escape)
    : QDialog(parent), fade_(new DialogFade(this, closeRequestStart)), escape_(escape) {}

void FadingDialog::closeEvent(QCloseEvent* event) {
    requestClose(event);
    if (event->isAccepted())
        QDialog::closeEvent(event);
}

void FadingDialog::reject() {
    // A reject from code (or Escape) is a close request like the close box.
    if (fade_->requestClose())
        QDialog::reject();
}

void FadingDialog::keyPressEvent(QKeyEvent* event) {
    if (escape_ == EscapeKey::DoesNothing && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    // Enter presses the focused push button, as Space does. No button is
    // the dialog's default, so Enter elsewhere presses nothing.
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button != nullptr && button->isEnabled() && button->isVisible()) {
            button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace velix::fade
