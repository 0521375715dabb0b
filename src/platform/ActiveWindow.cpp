/*
 * Asks the X server, over the XCB connection Qt already holds, whether the active window is
 * full-screen; a build without XCB always answers false. It looks up three atoms, reads the root
 * window's active-window property, then scans that window's state atoms for the full-screen one.
 * Any missing piece gives false: another platform, no connection, an atom nobody interned, or an
 * absent property.
 */
#include "platform/ActiveWindow.h"

#include <QGuiApplication>

#if VELIX_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace velix::platform {

#if VELIX_HAVE_XCB
namespace {

// only_if_exists is 1, so no atom is created and an unknown name comes back as XCB_ATOM_NONE. The
// reply is heap-allocated by XCB and released with free, which also accepts null.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The 32-bit values of a property of type type, at most limit of them.
template <class Use>
void readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                  xcb_atom_t type, std::uint32_t limit, Use use) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, limit), nullptr);
    // An absent property or one of another type or format fails this test, so use is never called.
    // The value length is divided by 4 to turn it into a count of 32-bit values.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        use(values, static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4);
    }
    std::free(reply);
}

} // namespace
#endif

bool activeWindowIsFullScreen() {
#if VELIX_HAVE_XCB
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    // Atoms that no client has made yet mean no window manager speaks of them.
    const xcb_atom_t activeAtom = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t stateAtom = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t fullScreenAtom = atomNamed(connection, "_NET_WM_STATE_FULLSCREEN");
    if (activeAtom == XCB_ATOM_NONE || stateAtom == XCB_ATOM_NONE ||
        fullScreenAtom == XCB_ATOM_NONE)
        return false;
    // The root window of the connection's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t active = XCB_WINDOW_NONE;
    readProperty(connection, root, activeAtom, XCB_ATOM_WINDOW, 1,
                 [&](const std::uint32_t* values, std::size_t count) {
                     if (count > 0)
                         active = values[0];
                 });
    if (active == XCB_WINDOW_NONE)
        return false;
    bool fullScreen = false;
    // Reads up to 64 state atoms; a single match sets fullScreen, and it stays set.
    readProperty(connection, active, stateAtom, XCB_ATOM_ATOM, 64,
                 [&](const std::uint32_t* values, std::size_t count) {
                     for (std::size_t i = 0; i < count; ++i)
                         fullScreen = fullScreen || values[i] == fullScreenAtom;
                 });
    return fullScreen;
#else
    return false;
#endif
}

} // namespace velix::platform
