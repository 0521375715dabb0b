#include "app/App.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace velix::app {

int run(int argc, char** argv) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!x11 || !*x11) && (!wayland || !*wayland) && (!platform || !*platform)) {
        std::fprintf(stderr, "Velix: no graphical display to run on (DISPLAY and "
                             "WAYLAND_DISPLAY are not set).\n");
        return 1;
    }
    QApplication application(argc, argv);
    return application.exec();
}

} // namespace velix::app
