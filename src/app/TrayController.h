#pragma once
// The program's presence in the notification area: the tray icon, its menu
// and the commands behind it. It owns the word window and the one instance
// of each dialog while that dialog is open, and pauses the word window's
// cycle while any dialog is open.
#include "learn/NoticeMemory.h"
#include "platform/WebSite.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace velix::about {
class AboutDialog;
}
namespace velix::dict {
class DictionaryEditor;
}
namespace velix::learn {
class QuizWindow;
class StatisticsWindow;
} // namespace velix::learn
namespace velix::settings {
class SettingsDialog;
}

namespace velix::app {

class WordWindow;

class TrayController : public QObject {
    Q_OBJECT
  public:
    // What the program settled at start, for the tray and its windows.
    struct Setup {
        // The velix.ini every window reads and writes (see
        // desktop/StorageMode.h).
        std::string settingsPath;
        // This start created the settings file: the first line comes soon.
        bool firstStart = false;
        // The maker's site: the help page and the update check.
        platform::WebSite webSite;
    };

    // Shows the tray icon, then creates the word window, which applies the
    // settings of the file at setup.settingsPath.
    explicit TrayController(Setup setup, QObject* parent = nullptr);
    // Destroys the word window first, which stores the place reached.
    ~TrayController() override;

    // A command line that reached the program, its own or that of a later
    // start with the same settings: the dictionary editor opens for the files
    // named. No file at all (a later start without one) shows where the
    // program is, in a balloon of the tray icon.
    void openFilesFromCommandLine(const QStringList& files);

    // Ends the program as "Выход" does: every running loop is left, modal
    // ones included, and dialog commands skip their remaining steps.
    void requestExit();
    bool exitRequested() const { return exiting_; }

  private:
    // Tests reach the menu, the word window and the open dialogs through
    // this seam (defined with the tests).
    friend struct TrayControllerTestAccess;

    void buildMenu();

    void openDictionary();
    // The editor's command: "Мой словарь", or the editor opened on a file the
    // program was asked to open (empty: none).
    void openEditor(const QString& fileToOpen);
    void openSettings();
    void openAbout();
    void openHelp();
    // "Проверка" and "Статистика" on the word window's dictionary.
    void openQuiz();
    void openStatistics();

    // The steps every dialog command shares: pause the cycle, grey out the
    // command's item, run the dialog (create, show modally, free), apply the
    // settings again (reloadSettings) or else reload the dictionary when its
    // file changed meanwhile (a save in the editor), resume once no dialog
    // is open. A dialog is modal to its own window only, so the tray menu
    // stays usable and can open the other dialogs.
    void runDialogCommand(QAction* item, const std::function<void()>& runDialog,
                          bool reloadSettings);

    const Setup setup_;
    QMenu* menu_ = nullptr;
    QAction* testAction_ = nullptr;
    QAction* statisticsAction_ = nullptr;
    QAction* learningSeparator_ = nullptr;
    QAction* dictionaryAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* helpSeparator_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* exitSeparator_ = nullptr;
    QAction* exitAction_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    std::unique_ptr<WordWindow> wordWindow_;

    // Each dialog while it is open.
    QPointer<dict::DictionaryEditor> editor_;
    QPointer<settings::SettingsDialog> settingsDialog_;
    QPointer<about::AboutDialog> aboutDialog_;
    QPointer<learn::QuizWindow> quizWindow_;
    QPointer<learn::StatisticsWindow> statisticsWindow_;
    // The progress files the learner has been told about since start.
    learn::NoticeMemory notices_;
    // Dialog commands whose dialog is open: one opened from the tray over
    // another runs inside the other's modal run.
    int openDialogCommands_ = 0;
    bool exiting_ = false;
};

} // namespace velix::app
