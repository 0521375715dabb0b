#include "platform/WindowSystem.h"

#include "core/Messages.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#if VELIX_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>
#endif

namespace velix::platform {

#if VELIX_HAVE_XCB
namespace {

xcb_connection_t* x11Connection() {
    // Only the xcb platform has a connection; others (offscreen) may still
    // answer the X11 interface, without one.
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The value Qt's xcb window writes for an opacity of alpha/255.
std::uint32_t netWmOpacity(std::uint8_t alpha) {
    return std::uint32_t{alpha} * 0x01010101u;
}

std::vector<xcb_atom_t> netWmState(xcb_connection_t* connection, xcb_window_t window,
                                   xcb_atom_t stateAtom) {
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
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
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return;
    if (sameAsBefore) {
        static const xcb_atom_t atom = intern(connection, "_NET_WM_WINDOW_OPACITY");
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

QSize x11RootWindowSize() {
#if VELIX_HAVE_XCB
    if (xcb_connection_t* connection = x11Connection()) {
        // The first screen of the connection: Qt's xcb platform serves that one.
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        if (screens.rem > 0)
            return {screens.data->width_in_pixels, screens.data->height_in_pixels};
    }
#endif
    return {};
}

void keepOutOfTaskBar(QWidget* window) {
#if VELIX_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return;
    // Before the window is mapped its _NET_WM_STATE is ours to set; Qt adds
    // its own states to the list when it shows the window.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = intern(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms = netWmState(connection, id, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = intern(connection, name);
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
#else
    (void)window;
#endif
}

std::vector<std::string> qtPlatformOrder(const char* qpaPlatform, const char* waylandDisplay,
                                         const char* sessionType) {
    auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    std::vector<std::string> order;
    if (set(qpaPlatform)) {
        std::string_view list = qpaPlatform;
        while (!list.empty()) {
            const std::size_t end = std::min(list.find(';'), list.size());
            if (end > 0)
                order.emplace_back(list.substr(0, end));
            list.remove_prefix(std::min(end + 1, list.size()));
        }
        return order;
    }
    if (set(waylandDisplay) || (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0))
        order.emplace_back("wayland");
    order.emplace_back("xcb");
    return order;
}

core::Status reachXDisplay() {
#if VELIX_HAVE_XCB
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return core::Failure{std::string(core::text::XNoDisplay)};
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return core::Failure{core::text::xUnreachable(display)};
#endif
    return {};
}

core::Status reachWaylandDisplay() {
    // A socket handed over by the compositor that started the program.
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0')
        return {};
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string display = name != nullptr && *name != '\0' ? name : "wayland-0";
    std::string path = display;
    if (display.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0')
            return core::Failure{
                core::text::waylandUnreachable(display, core::text::WaylandNoRuntimeDirReason)};
        path = std::string(runtime) + "/" + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return core::Failure{
            core::text::waylandUnreachable(display, core::text::systemErrorReason(ENAMETOOLONG))};
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return core::Failure{
            core::text::waylandUnreachable(display, core::text::systemErrorReason(errno))};
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(fd);
    if (!connected)
        return core::Failure{
            core::text::waylandUnreachable(display, error == ENOENT || error == ECONNREFUSED
                                                        ? std::string(core::text::WaylandGoneReason)
                                                        : core::text::systemErrorReason(error))};
    return {};
}

bool wantsX11OnWayland(const char* qpaPlatform, const char* waylandDisplay, const char* sessionType,
                       const char* display) {
    auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(qpaPlatform) || !set(display))
        return false;
    return set(waylandDisplay) ||
           (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0);
}

bool chooseX11OnWayland() {
    if (!wantsX11OnWayland(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                           std::getenv("XDG_SESSION_TYPE"), std::getenv("DISPLAY")))
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

} // namespace velix::platform
