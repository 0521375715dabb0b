#include "fade/WindowOpacity.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if VELIX_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace velix::fade {

#if VELIX_HAVE_XCB
namespace {

xcb_atom_t opacityAtom(xcb_connection_t* connection) {
    // Interned once: the one round trip of the whole mechanism.
    static xcb_atom_t atom = [connection] {
        static constexpr char name[] = "_NET_WM_WINDOW_OPACITY";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    }();
    return atom;
}

// The value Qt's xcb window writes for an opacity of alpha/255.
std::uint32_t netWmOpacity(std::uint8_t alpha) {
    return std::uint32_t{alpha} * 0x01010101u;
}

} // namespace
#endif

void writeWindowOpacity(QWidget* window, std::uint8_t alpha) {
    const qreal level = qreal(alpha) / 255.0;
    QWindow* handle = window->windowHandle();
    const bool native = handle != nullptr && handle->handle() != nullptr;
    // QWindow skips a value equal to the one it holds; the tick still writes it.
    const bool sameAsBefore = native && handle->opacity() == level;
    window->setWindowOpacity(level);
    if (!native)
        return;
#if VELIX_HAVE_XCB
    // Only the xcb platform has a connection; others (offscreen) may still
    // answer the X11 interface, without one.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    if (sameAsBefore) {
        const xcb_atom_t atom = opacityAtom(connection);
        if (atom != XCB_ATOM_NONE) {
            const std::uint32_t value = netWmOpacity(alpha);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                                static_cast<xcb_window_t>(window->winId()), atom, XCB_ATOM_CARDINAL,
                                32, 1, &value);
        }
    }
    // Qt's event loop flushes the connection only when X events come in; a
    // fade step made from a timer would otherwise wait in the buffer.
    xcb_flush(connection);
#else
    (void)sameAsBefore;
#endif
}

} // namespace velix::fade
