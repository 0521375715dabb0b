#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Session {
    const char* qpaPlatform;
    const char* waylandDisplay;
    const char* sessionType;
    const char* display;
    bool x11;
};

// When the program asks Qt for its xcb platform.
const Session sessions[] = {
    {nullptr, "wayland-0", "wayland", ":0", true},    // Wayland session with XWayland
    {nullptr, "wayland-0", nullptr, ":0", true},      // session type not set
    {nullptr, nullptr, "wayland", ":0", true},        // socket name not exported
    {"", "wayland-0", "wayland", ":0", true},         // an empty choice is no choice
    {"wayland", "wayland-0", "wayland", ":0", false}, // the user's choice stands
    {"offscreen", "wayland-0", "wayland", ":0", false},
    {nullptr, "wayland-0", "wayland", nullptr, false}, // no XWayland
    {nullptr, "wayland-0", "wayland", "", false},
    {nullptr, nullptr, "x11", ":0", false}, // an X11 session picks xcb anyway
    {nullptr, nullptr, nullptr, ":0", false},
    {nullptr, "", "tty", ":0", false},
};

TEST(WindowSystem, X11IsChosenOnWaylandSessionsWithXWaylandUnlessTheUserChose) {
    for (const Session& s : sessions) {
        SCOPED_TRACE(testing::Message()
                     << "QT_QPA_PLATFORM=" << (s.qpaPlatform ? s.qpaPlatform : "(unset)")
                     << " WAYLAND_DISPLAY=" << (s.waylandDisplay ? s.waylandDisplay : "(unset)")
                     << " XDG_SESSION_TYPE=" << (s.sessionType ? s.sessionType : "(unset)")
                     << " DISPLAY=" << (s.display ? s.display : "(unset)"));
        EXPECT_EQ(velix::platform::wantsX11OnWayland(s.qpaPlatform, s.waylandDisplay, s.sessionType,
                                                     s.display),
                  s.x11);
    }
}

struct Order {
    const char* qpaPlatform;
    const char* waylandDisplay;
    const char* sessionType;
    std::vector<std::string> platforms;
};

// The platforms Qt tries, first to last.
const Order orders[] = {
    {nullptr, nullptr, nullptr, {"xcb"}},
    {nullptr, nullptr, "x11", {"xcb"}},
    {nullptr, "wayland-0", nullptr, {"wayland", "xcb"}}, // a Wayland session, or a stale name
    {nullptr, nullptr, "wayland", {"wayland", "xcb"}},
    {"", "wayland-0", nullptr, {"wayland", "xcb"}}, // an empty choice is no choice
    {"xcb", "wayland-0", "wayland", {"xcb"}},       // the choice stands
    {"wayland", nullptr, nullptr, {"wayland"}},
    {"wayland-egl;xcb", nullptr, nullptr, {"wayland-egl", "xcb"}},
    {"offscreen", nullptr, nullptr, {"offscreen"}},
    {"xcb:nograb;;wayland", nullptr, nullptr, {"xcb:nograb", "wayland"}},
};

TEST(WindowSystem, QtTriesWaylandFirstOnAWaylandSessionThenX11UnlessTheUserChose) {
    for (const Order& o : orders) {
        SCOPED_TRACE(testing::Message()
                     << "QT_QPA_PLATFORM=" << (o.qpaPlatform ? o.qpaPlatform : "(unset)")
                     << " WAYLAND_DISPLAY=" << (o.waylandDisplay ? o.waylandDisplay : "(unset)")
                     << " XDG_SESSION_TYPE=" << (o.sessionType ? o.sessionType : "(unset)"));
        EXPECT_EQ(velix::platform::qtPlatformOrder(o.qpaPlatform, o.waylandDisplay, o.sessionType),
                  o.platforms);
    }
}

} // namespace
