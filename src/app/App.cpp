#include "app/App.h"

#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Termination.h"
#include "settings/StorageMode.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <iostream>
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
    if (const auto exitCode = handleCommandLine(argc, argv, std::cout, std::cerr))
        return *exitCode;
    // Without a display Qt would abort with a core dump; say why instead.
    if (!hasDisplay()) {
        std::fprintf(stderr, "Velix: no graphical display to run on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set).\n");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velix"));
    // Dialogs come and go; only the exit command or the session ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every text of the program is Russian; so are the file dialogs and the
    // colour chooser that Qt brings, where its translation is installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // Settings and working files: beside the executable, or in the user's
    // XDG folders when the program is installed.
    if (const auto problem = settings::enterStorage())
        platform::showMessage(nullptr, "Velix 1.7.5 - " + *problem, platform::BoxKind::Error);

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
