#pragma once
#include <QSize>

class QWidget;

namespace velix::platform {

// Width and height of the primary screen in pixels, task bar included.
QSize primaryScreenSize();

// Borderless, always on top, never in the task bar or the task switcher,
// never taking the keyboard focus from the user's work or a click meant for
// what lies under it, and placed by the program itself rather than by a
// window manager.
void applyWordWindowStyle(QWidget* window);

} // namespace velix::platform
