#pragma once
// Whole-window opacity, written so that it reaches the window system at once.
#include <cstdint>

class QWidget;

namespace velix::fade {

// Sets the window's opacity to alpha/255 and makes sure the window system has
// it before returning. Qt keeps changes made from a timer in the client's
// output buffer until something flushes it, and drops a write of the value the
// window already has; on X11 both are handled here, so every write of a fade
// step is a property change on the server at that step. A window that has no
// native window yet keeps the value, which Qt applies when it creates one.
void writeWindowOpacity(QWidget* window, std::uint8_t alpha);

} // namespace velix::fade
