#pragma once
// Whether the window the user works in covers the whole screen (a video, a
// presentation, a game), as the window manager says: on X11 the active window
// (_NET_ACTIVE_WINDOW of the root) carries _NET_WM_STATE_FULLSCREEN. With no
// window manager, or off X11, no window is active and nothing is full-screen.
namespace velix::platform {

bool activeWindowIsFullScreen();

} // namespace velix::platform
