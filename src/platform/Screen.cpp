#include "platform/Screen.h"

#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velix::platform {

QSize primaryScreenSize() {
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen != nullptr && !screen->geometry().isEmpty())
        return screen->geometry().size();
    // No active output: the X server's screen still has its size.
    return x11RootWindowSize();
}

void applyWordWindowStyle(QWidget* window) {
    // A window manager may place a managed window where it likes (a tiling
    // one always does); the word window bypasses it, as on-screen displays
    // and tooltips do, so that it lands exactly where the settings put it.
    // Unmanaged, it never takes the focus and never gets a task-bar button.
    // It never takes a click either: shown over the tray icon or the user's
    // work, every click goes to what lies under it (on X11 Qt gives the
    // window an empty input shape).
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace velix::platform
