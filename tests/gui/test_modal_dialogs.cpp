// Dialogs run the way the tray menu runs them: a newer dialog keeps the older
// ones from taking input, and each goes back to work once the newer is gone.
#include "platform/Dialogs.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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
