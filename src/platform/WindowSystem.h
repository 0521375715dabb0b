#pragma once
// What the program asks of the window system beyond Qt: opacity steps that
// reach the server at once, and windows kept out of the task bar. Only X11
// has these hints; elsewhere the calls fall back to Qt or do nothing.
#include "core/Result.h"

#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace velix::platform {

// Sets the window's opacity to alpha/255 and makes sure the window system has
// it before returning. Qt keeps changes made from a timer in the client's
// output buffer until something flushes it, and drops a write of the value the
// window already has; on X11 both are handled here, so every write of a fade
// step is a property change on the server at that step. A window that has no
// native window yet keeps the value, which Qt applies when it creates one.
void writeWindowOpacity(QWidget* window, std::uint8_t alpha);

// Keeps a window that is not yet shown out of the task bar (and the pager).
// A window manager drops the hint when the window is hidden, so a window that
// is shown again and again sets it before every showing.
void keepOutOfTaskBar(QWidget* window);

// The X server's screen size (its root window) in pixels; empty where the
// program does not run on X11. Qt gives a screen of no size when no RandR
// output is active (a headless server with its output switched off), while
// the root window still has its size.
QSize x11RootWindowSize();

// The platforms Qt tries at start, in its order, for the values of
// QT_QPA_PLATFORM, WAYLAND_DISPLAY and XDG_SESSION_TYPE (null when unset):
// the list in QT_QPA_PLATFORM when it is set, else "wayland" on a Wayland
// session followed by "xcb". Qt takes the first that works and aborts with a
// core dump when none does.
std::vector<std::string> qtPlatformOrder(const char* qpaPlatform, const char* waylandDisplay,
                                         const char* sessionType);

// Called before the application object exists: tries a connection to the X
// server named in DISPLAY, as Qt's xcb platform would. A failure is one line
// that says why there is none.
core::Status reachXDisplay();

// The same for Qt's wayland platform: tries a connection to the compositor's
// socket, WAYLAND_DISPLAY (default "wayland-0") in XDG_RUNTIME_DIR. A name left
// behind by a compositor that has gone is a failure here.
core::Status reachWaylandDisplay();

// A Wayland client cannot place its windows, and the word window must sit at
// a fixed place on top of the others. On a Wayland session that also serves
// X11 (XWayland: DISPLAY set) the program therefore runs on the xcb platform,
// unless the user chose a platform in QT_QPA_PLATFORM. Called before the
// application object exists; returns true when it chose xcb, so that the
// choice can be taken back from the environment once the application runs
// (programs started from here, such as the web browser, keep their own).
bool chooseX11OnWayland();
// The rule itself, on the values of QT_QPA_PLATFORM, WAYLAND_DISPLAY,
// XDG_SESSION_TYPE and DISPLAY (null when unset).
bool wantsX11OnWayland(const char* qpaPlatform, const char* waylandDisplay, const char* sessionType,
                       const char* display);

} // namespace velix::platform
