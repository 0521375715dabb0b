#pragma once
class QWidget;

namespace velix::about {

// Keeps a window that is not yet shown out of the task bar (and the pager).
// Only X11 has a hint for it; elsewhere it does nothing.
void keepOutOfTaskBar(QWidget* window);

// True when the window's native window carries the hint (X11 only).
bool isKeptOutOfTaskBar(QWidget* window);

} // namespace velix::about
