#include "platform/Screen.h"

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
    // A window manager may place a managed window where it likes (a tiling
    // one always does); the word window bypasses it, as on-screen displays
    // and tooltips do, so that it lands exactly where the settings put it.
    // Unmanaged, it never takes the focus and never gets a task-bar button.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
}

} // namespace velix::platform
