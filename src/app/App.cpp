#include "app/App.h"

#include "app/TrayController.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "desktop/CommandLine.h"
#include "desktop/SingleInstance.h"
#include "desktop/StorageMode.h"
#include "platform/Dialogs.h"
#include "platform/Termination.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Qt aborts with a core dump when it cannot reach any display it would try:
// say why in one line instead. Qt takes the first platform of its order that
// works; the reason given is that of the first one, the display the session
// names.
core::Status reachDisplay() {
    if (!hasDisplay())
        return core::Failure{std::string(core::text::NoDisplay)};
    std::optional<std::string> firstFailure;
    for (const std::string& name :
         platform::qtPlatformOrder(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                                   std::getenv("XDG_SESSION_TYPE"))) {
        core::Status reached;
        if (name.starts_with("xcb"))
            reached = platform::reachXDisplay();
        else if (name.starts_with("wayland"))
            reached = platform::reachWaylandDisplay();
        if (reached)
            return {};
        if (!firstFailure)
            firstFailure = reached.error();
    }
    if (firstFailure)
        return core::Failure{*firstFailure};
    return {};
}

// File names as the widgets take them.
QStringList fileNames(const std::vector<std::string>& files) {
    QStringList names;
    for (const std::string& file : files)
        names.append(QFile::decodeName(QByteArray::fromStdString(file)));
    return names;
}

// Hands files from a command line to the tray, out of the handler that
// brought them: the editor they open runs a loop of its own.
void openLater(TrayController* tray, const QStringList& files) {
    QTimer::singleShot(0, tray, [tray, files] {
        if (!tray->exitRequested())
            tray->openFilesFromCommandLine(files);
    });
}

} // namespace

int run(int argc, char** argv, const platform::WebSite& webSite) {
    desktop::ignoreRelativeXdgFolders();
    const desktop::CommandLineOutcome commandLine =
        desktop::handleCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    // One program per settings file: a later start hands its command line to
    // the one running and ends, before it needs a display of its own. The
    // lock is let go of at the very end, once the place reached is stored.
    std::unique_ptr<desktop::InstanceServer> instance;
    if (const auto layout = desktop::storageLayout()) {
        auto claimed = desktop::claimInstance(layout->settingsPath, commandLine.files);
        if (!claimed) {
            std::fprintf(stderr, "%s\n", claimed.error().c_str());
            return 1;
        }
        if (claimed->handedOver)
            return 0;
        instance = std::move(claimed->server);
    }
    // The platform is chosen first, so that the display probe tries the one
    // Qt will use.
    const bool choseX11 = platform::chooseX11OnWayland();
    if (const core::Status reached = reachDisplay(); !reached) {
        std::fprintf(stderr, "%s\n", reached.error().c_str());
        return 1;
    }
    QApplication application(argc, argv);
    if (choseX11)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Velix"));
    // Dialogs come and go; only the exit command or the session ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every text of the program is Russian; so is what Qt's own dialogs (the
    // file dialogs, the colour chooser) show.
    platform::installRussianTexts();

    // SIGTERM, SIGINT, SIGHUP and the end of the session end the program as
    // "Выход" does. In place before the first message box, which runs a loop
    // of its own: the request then closes the box, and the main loop is
    // skipped.
    std::unique_ptr<TrayController> tray;
    bool endRequested = false;
    platform::onTerminationRequest([&tray, &endRequested] {
        endRequested = true;
        if (tray)
            tray->requestExit();
        else
            QCoreApplication::exit(0);
    });

    // Command lines that come before the word window exists wait for it.
    std::vector<QStringList> waiting;
    if (!commandLine.files.empty())
        waiting.push_back(fileNames(commandLine.files));
    if (instance)
        instance->listen([&waiting, &tray](const std::vector<std::string>& files) {
            if (!tray)
                waiting.push_back(fileNames(files));
            else
                openLater(tray.get(), fileNames(files));
        });

    // Settings and working files: beside the executable, or in the user's
    // XDG folders when the program is installed.
    const desktop::EnteredStorage storage = desktop::enterStorage();
    if (!storage.status)
        platform::showMessage(nullptr,
                              std::string(core::text::ApplicationTitle) + " " +
                                  core::ProgramVersion + " - " + storage.status.error(),
                              platform::BoxKind::Error);

    // The word window is created hidden; its creation loads the settings and
    // arms the cycle.
    auto created = std::make_unique<TrayController>(
        TrayController::Setup{storage.settingsPath, storage.firstStart, webSite});
    if (endRequested)
        created->requestExit();
    tray = std::move(created);

    // Without a notification area the program would run unreachable: say so
    // once. The icon shows up as soon as a notification area appears.
    if (!tray->exitRequested() && !QSystemTrayIcon::isSystemTrayAvailable())
        platform::showMessage(nullptr, core::text::TrayUnavailable);

    for (const QStringList& files : waiting)
        openLater(tray.get(), files);

    // An end requested during a start-up message box has left that box's
    // loop; the main loop would start afresh and never end.
    const int code = tray->exitRequested() ? 0 : QApplication::exec();
    // A start from now on waits until this program has ended.
    if (instance)
        instance->stop();
    // Destroying the word window stores the place reached in the dictionary.
    tray.reset();
    return code;
}

} // namespace velix::app
