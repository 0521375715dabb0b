// The yardstick of bench/idle_footprint.sh: the least a Qt 6 tray program
// needs to do what Velix does while idle. A tray icon with a three-item menu,
// a hidden frameless label for the lines and one long timer.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("EmptyTray"));
    QApplication::setQuitOnLastWindowClosed(false);

    QLabel label(QStringLiteral("word"));
    label.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);

    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.addAction(QStringLiteral("Two"));
    QObject::connect(menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &application,
                     &QApplication::quit);

    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::darkBlue);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setContextMenu(&menu);
    icon.show();

    QTimer timer;
    timer.setInterval(60 * 60 * 1000);
    QObject::connect(&timer, &QTimer::timeout, &label, &QLabel::show);
    timer.start();

    return QApplication::exec();
}
