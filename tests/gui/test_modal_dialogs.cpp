// Dialogs run the way the tray menu runs them: a newer dialog keeps the older
// ones from taking input, and each goes back to work once the newer is gone.
#include "platform/Dialogs.h"

#include "fade/FadingDialog.h"
#include "platform/Timer.h"
#include "support/FormTestAccess.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using velix::fade::FadingDialogTestAccess;
using velix::platform::execModal;

TEST(ModalDialogs, ANewerDialogBlocksTheOlderOnesUntilItCloses) {
    QDialog older;
    auto* button = new QPushButton(QStringLiteral("press"), &older);
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });
    bool checked = false;

    QTimer::singleShot(0, &older, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(presses, 1); // alone, the older dialog works

        QDialog newer;
        QTimer::singleShot(0, &newer, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            EXPECT_EQ(presses, 1);
            older.close(); // the close box of the older dialog is refused
            EXPECT_TRUE(older.isVisible());
            checked = true;
            newer.accept();
        });
        execModal(&newer);

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(presses, 2);
        older.accept();
    });
    execModal(&older);
    EXPECT_TRUE(checked);
    EXPECT_EQ(older.windowModality(), Qt::WindowModal);
}

namespace {

// Counts the activations of the window it watches.
class ActivationCounter : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

bool becomesActive(QWidget& window) {
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

} // namespace

TEST(ModalDialogs, TheWindowThatOpenedADialogHasTheFocusAgainWhenItCloses) {
    QDialog opener;
    auto* field = new QLineEdit(&opener);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(becomesActive(opener));
    field->setFocus();
    bool checked = false;
    QTimer::singleShot(0, &opener, [&] {
        QDialog box(&opener);
        QTimer::singleShot(0, &box, [&] {
            EXPECT_TRUE(becomesActive(box));
            checked = true;
            box.reject();
        });
        execModal(&box);
        EXPECT_TRUE(becomesActive(opener));
        EXPECT_EQ(QApplication::focusWidget(), field) << "typing goes on where it was";
        opener.accept();
    });
    execModal(&opener);
    EXPECT_TRUE(checked);
}

TEST(ModalDialogs, ABlockedDialogGivesItsActivationToTheNewerOneAndItsShortcutsDoNothing) {
    QDialog older;
    auto* insert = new QAction(&older);
    insert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    older.addAction(insert);
    int inserted = 0;
    QObject::connect(insert, &QAction::triggered, [&] { ++inserted; });
    ActivationCounter olderActivations;
    older.installEventFilter(&olderActivations);
    bool checked = false;

    QTimer::singleShot(0, &older, [&] {
        ASSERT_TRUE(becomesActive(older));
        QTest::keyClick(&older, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(inserted, 1) << "alone, the older dialog's shortcut acts";

        QDialog newer; // opened from the tray: no parent, a window of its own
        QTimer::singleShot(0, &newer, [&] {
            ASSERT_TRUE(becomesActive(newer));
            // The window system activates the older dialog (a window manager
            // raises it on a click): the newer one comes back in front.
            const int before = olderActivations.count;
            older.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return olderActivations.count > before; }));
            EXPECT_TRUE(becomesActive(newer)) << "the newer dialog stays in front";
            // Until it does, the older dialog's shortcuts do nothing.
            QApplication::setActiveWindow(&older);
            QTest::keyClick(&older, Qt::Key_I, Qt::ControlModifier);
            EXPECT_EQ(inserted, 1) << "the blocked dialog's shortcut acted";
            checked = true;
            newer.accept();
        });
        execModal(&newer);

        EXPECT_TRUE(becomesActive(older));
        QTest::keyClick(&older, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(inserted, 2) << "once the newer dialog is gone it works again";
        older.accept();
    });
    execModal(&older);
    EXPECT_TRUE(checked);
}

namespace {

// A dialog with the fade of the program's dialogs.
class FadingProbe : public velix::fade::FadingDialog {
  public:
    FadingProbe() : FadingDialog(nullptr, 250, EscapeKey::ClosesLikeTheCloseBox) {}
};

int opacityOf(const QWidget& window) {
    return static_cast<int>(std::lround(window.windowOpacity() * 255));
}

// Runs the dialog's fade timer by hand until it stops (at most 100 ticks).
void runFade(FadingProbe& dialog) {
    for (int i = 0; i < 100 && FadingDialogTestAccess{dialog}.fadeTimer()->enabled(); ++i)
        FadingDialogTestAccess{dialog}.fadeStep();
}

} // namespace

TEST(ModalDialogs, AFadeOutThatANewerDialogRefusesLeavesTheWindowFullyVisible) {
    FadingProbe older;
    bool checked = false;
    QTimer::singleShot(0, &older, [&] {
        older.close(); // the close box: the fade-out starts
        ASSERT_TRUE(FadingDialogTestAccess{older}.fadeTimer()->enabled());
        FadingProbe newer;
        QTimer::singleShot(0, &newer, [&] {
            // The fade-out runs down while the newer dialog is open; its
            // close is refused, and the window is whole again.
            runFade(older);
            EXPECT_TRUE(older.isVisible());
            EXPECT_EQ(opacityOf(older), 255);
            EXPECT_FALSE(older.fadeState().CloseAllowed);
            checked = true;
            newer.done(QDialog::Accepted);
        });
        execModal(&newer);
        EXPECT_TRUE(older.isVisible());
        EXPECT_EQ(opacityOf(older), 255);
        // Alone again, a close request fades it out and closes it.
        older.close();
        EXPECT_TRUE(older.isVisible());
        runFade(older);
        EXPECT_FALSE(older.isVisible());
    });
    execModal(&older);
    EXPECT_TRUE(checked);
}
