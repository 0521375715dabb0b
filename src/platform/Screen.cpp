#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velix::platform {

QSize primaryScreenSize() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return {};
}

void applyWordWindowStyle(QWidget* window) {
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
}

} // namespace velix::platform
