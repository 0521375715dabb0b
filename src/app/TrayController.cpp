#include "app/TrayController.h"

#include "about/AboutDialog.h"
#include "app/WordWindow.h"
#include "core/DictRecovery.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "dict/DictionaryEditor.h"
#include "learn/DeckStore.h"
#include "learn/QuizWindow.h"
#include "learn/StatisticsWindow.h"
#include "platform/Dialogs.h"
#include "platform/Icon.h"
#include "platform/Text.h"
#include "platform/WebSite.h"
#include "settings/SettingsDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

// The icons are compiled into a static library: make sure they are linked in.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velix::app {

namespace {

using platform::fromBytes;

constexpr int AlreadyRunningBalloonMs = 5000;

// Create, show modally, free; instance names the dialog only while it lives.
template <class Dialog, class... Args>
void createShowFree(QPointer<Dialog>& instance, Args&&... args) {
    std::unique_ptr<Dialog> dialog(new Dialog(std::forward<Args>(args)...));
    instance = dialog.get();
    struct Clear {
        QPointer<Dialog>& slot;
        ~Clear() { slot.clear(); }
    } clear{instance};
    platform::execModal(dialog.get());
}

// What the editor starts from: the word window's dictionary, a relative name
// taken in the working folder as the word window takes it, and the file of
// unsaved rows in the working folder.
dict::DictionaryEditor::Files editorFiles(const std::string& settingsPath) {
    dict::DictionaryEditor::Files files;
    const std::string dic = core::readWordWindowSettings(settingsPath).dic;
    if (!dic.empty())
        files.dictionary =
            QDir::current().absoluteFilePath(QFile::decodeName(QByteArray::fromStdString(dic)));
    files.recovery = QDir::current().absoluteFilePath(platform::fromBytes(core::RecoveryFileName));
    return files;
}

} // namespace

TrayController::TrayController(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {
    initResources();
    buildMenu();
    trayIcon_ = new QSystemTrayIcon(platform::pngIcon(QStringLiteral(":/icons/velix64.png")), this);
    trayIcon_->setContextMenu(menu_);
    trayIcon_->show();
    trayIcon_->setToolTip(fromBytes(core::text::TrayHint));
    wordWindow_ = std::make_unique<WordWindow>(
        setup_.settingsPath,
        setup_.firstStart ? WordWindow::FirstLine::Soon : WordWindow::FirstLine::AfterAPeriod);
    // "Выход" chosen during a message box of the word window's start.
    if (exiting_)
        wordWindow_->endCycle();
}

TrayController::~TrayController() {
    wordWindow_.reset();
    delete menu_;
}

void TrayController::buildMenu() {
    menu_ = new QMenu();
    auto command = [this](std::string_view caption, const char* icon,
                          void (TrayController::*handler)()) {
        QAction* item =
            menu_->addAction(platform::pngIcon(QString::fromLatin1(icon)), fromBytes(caption));
        connect(item, &QAction::triggered, this, [this, handler] {
            platform::runGuarded(nullptr, [this, handler] { (this->*handler)(); });
        });
        return item;
    };
    // The learning commands have no icon.
    auto plain = [this](std::string_view caption, void (TrayController::*handler)()) {
        QAction* item = menu_->addAction(fromBytes(caption));
        connect(item, &QAction::triggered, this, [this, handler] {
            platform::runGuarded(nullptr, [this, handler] { (this->*handler)(); });
        });
        return item;
    };

    testAction_ = plain(core::text::TestMenu, &TrayController::openQuiz);
    statisticsAction_ = plain(core::text::StatisticMenu, &TrayController::openStatistics);
    learningSeparator_ = menu_->addSeparator();
    dictionaryAction_ =
        command(core::text::DicMenu, ":/icons/dictionary16.png", &TrayController::openDictionary);
    settingsAction_ =
        command(core::text::OptionsMenu, ":/icons/settings16.png", &TrayController::openSettings);
    helpSeparator_ = menu_->addSeparator();
    helpAction_ = command(core::text::HelpMenu, ":/icons/help16.png", &TrayController::openHelp);
    aboutAction_ =
        command(core::text::AboutMenu, ":/icons/about16.png", &TrayController::openAbout);
    exitSeparator_ = menu_->addSeparator();
    exitAction_ = command(core::text::MenuExit, ":/icons/exit16.png", &TrayController::requestExit);
}

void TrayController::runDialogCommand(QAction* item, const std::function<void()>& runDialog,
                                      bool reloadSettings) {
    wordWindow_->pauseCycle();
    item->setEnabled(false);
    ++openDialogCommands_;
    platform::runGuarded(nullptr, runDialog);
    --openDialogCommands_;
    if (exiting_)
        return;
    if (reloadSettings)
        platform::runGuarded(nullptr, [this] { wordWindow_->applySettingsKeepingPlace(); });
    else
        platform::runGuarded(nullptr, [this] { wordWindow_->reloadChangedDictionary(); });
    // No line over a dialog that is still open: the cycle goes on, with a
    // full period, once the last of them has closed.
    if (openDialogCommands_ == 0)
        wordWindow_->resumeCycle();
    item->setEnabled(true);
}

void TrayController::openDictionary() {
    openEditor({});
}

void TrayController::openEditor(const QString& fileToOpen) {
    // The editor's About: the about box modal to the editor only (the tray
    // menu stays usable meanwhile) and out of the task bar.
    const dict::DictionaryEditor::AboutCommand about = [this](QWidget* editor) {
        createShowFree(aboutDialog_, trayIcon_, /*ownTaskBarButton=*/false,
                       about::UpdateSource{setup_.webSite, {}}, editor);
    };
    dict::DictionaryEditor::Files files = editorFiles(setup_.settingsPath);
    files.fileToOpen = fileToOpen;
    runDialogCommand(
        dictionaryAction_,
        [this, &about, &files] {
            createShowFree(editor_, aboutAction_, about, files, setup_.webSite);
        },
        false);
}

void TrayController::openSettings() {
    runDialogCommand(
        settingsAction_, [this] { createShowFree(settingsDialog_, setup_.settingsPath); }, true);
}

void TrayController::openAbout() {
    runDialogCommand(
        aboutAction_,
        [this] {
            createShowFree(aboutDialog_, trayIcon_, /*ownTaskBarButton=*/true,
                           about::UpdateSource{setup_.webSite, {}});
        },
        false);
}

void TrayController::openQuiz() {
    runDialogCommand(
        testAction_,
        [this] {
            createShowFree(quizWindow_, wordWindow_->dictionaryName(), setup_.settingsPath,
                           learn::progressFolder(setup_.settingsPath), notices_);
            wordWindow_->applyLearning();
        },
        false);
}

void TrayController::openStatistics() {
    runDialogCommand(
        statisticsAction_,
        [this] {
            createShowFree(statisticsWindow_, wordWindow_->dictionaryName(),
                           learn::progressFolder(setup_.settingsPath), notices_);
        },
        false);
}

void TrayController::openHelp() {
    setup_.webSite.openHelpPage();
}

void TrayController::openFilesFromCommandLine(const QStringList& files) {
    if (files.isEmpty()) {
        platform::showTrayBalloon(trayIcon_, fromBytes(core::text::AlreadyRunningTitle),
                                  fromBytes(core::text::AlreadyRunningText),
                                  AlreadyRunningBalloonMs);
        return;
    }
    // An open editor comes to the front and opens the file as its "Открыть"
    // would, asking first about changes it holds; else the editor opens on
    // the file. Only the first file is opened: the editor holds one.
    const QString& file = files.first();
    if (editor_ != nullptr) {
        editor_->raise();
        editor_->activateWindow();
        platform::runGuarded(editor_, [this, &file] { editor_->openFile(file); });
        return;
    }
    platform::runGuarded(nullptr, [this, &file] { openEditor(file); });
}

void TrayController::requestExit() {
    exiting_ = true;
    if (wordWindow_)
        wordWindow_->endCycle();
    // Leaves every running loop, the modal runs of open dialogs included; the
    // word window is destroyed after the main loop and stores the place reached.
    QCoreApplication::exit(0);
}

} // namespace velix::app
