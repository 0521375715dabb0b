#include "app/App.h"

#include "app/MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Termination.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velix::app {

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int run(int argc, char** argv) {
    // Without a display Qt would abort with a core dump; say why instead.
    if (!hasDisplay()) {
        std::fprintf(stderr, "Velix: no graphical display to run on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set).\n");
        return 1;
    }

    const bool choseX11 = platform::chooseX11OnWayland();
    QApplication application(argc, argv);
    if (choseX11)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Velix"));
    // Dialogs come and go; only the exit command or the session ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every text of the program is Russian; so are the file dialogs and the
    // colour chooser that Qt brings, where its translation is installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // Created hidden; its creation loads the settings and arms the cycle.
    auto wordWindow = std::make_unique<TEn>();
    En = wordWindow.get();

    // Without a notification area the program would run unreachable: say so
    // once. The icon shows up as soon as a notification area appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        platform::showMessage(nullptr, text::TrayUnavailable);

    platform::onTerminationRequest([] {
        if (En)
            En->MenuExitClick();
    });

    const int code = QApplication::exec();
    // Destroying the word window stores the place reached in the dictionary.
    En = nullptr;
    wordWindow.reset();
    return code;
}

} // namespace velix::app
