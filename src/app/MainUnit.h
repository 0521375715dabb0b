#pragma once
// The word window En: hidden between two words, shown borderless and on top
// for one line at a time. It also owns the tray icon with the program's menu.
#include "core/WordList.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace velix::platform {
class Timer;
}

namespace velix::app {

class TEn : public QWidget {
    Q_OBJECT
  public:
    // Loads the design values, then runs FormCreate.
    explicit TEn(QWidget* parent = nullptr);
    // Runs FormDestroy.
    ~TEn() override;

    // A command line that reached the program, its own or that of a later
    // start with the same settings: the dictionary editor opens for the files
    // named. No file at all (a later start without one) shows where the
    // program is, in a balloon of the tray icon.
    void openFilesFromCommandLine(const QStringList& files);

  private:
    // Tests reach the form's controls and handlers through this seam
    // (defined with the tests).
    friend struct TEnTestAccess;

    QMenu* MainMenu;
    QAction* DicMenu;
    QAction* HelpMenu;
    QAction* AboutMenu;
    QAction* ZeroMenu2;
    QAction* StatisticMenu;
    QAction* TestMenu;
    QAction* ZeroMenu1;
    QAction* ZeroMenu;
    QAction* OptionsMenu;
    QAction* MenuExit;
    QLabel* TextLabel;
    platform::Timer* MainTimer;
    platform::Timer* HideTimer;
    QSystemTrayIcon* TrayIcon;
    // The font the settings give the line; a showing may draw a line that
    // does not fit the screen smaller, the next one starts from this again.
    QFont lineFont_;

    void FormCreate();
    void FormDestroy();
    void DicMenuClick();
    // The editor's command: "Мой словарь", or the editor opened on a file the
    // program was asked to open (empty: none).
    void openEditor(const QString& fileToOpen);
    void OptionsMenuClick();
    void AboutMenuClick();
    void HelpMenuClick();
    void MenuExitClick();
    void MainTimerTimer();
    void HideTimerTimer();

    void LoadINIOptions();
    void CoordOutText(std::uint8_t Position);
    void LoadWordFromDic(const std::string& FileName);

    // The very first start of an installed program: the first line comes
    // soon after start (FirstStartFirstLineMs), then the set period follows.
    void showFirstLineEarly();

    // A line wider or taller than the screen is drawn in a smaller size of
    // its font, for this showing only, until all of it is on the screen.
    void fitLineToScreen(QSize screen);

    // The steps every dialog command shares: pause the cycle, grey out the
    // command's item, run the dialog (create, show modally, free), apply the
    // settings again (reloadSettings) or else reload the dictionary when its
    // file changed meanwhile (a save in the editor), resume once no dialog
    // is open. A dialog is modal to its own window only, so the tray menu
    // stays usable and can open the other dialogs.
    void runDialogCommand(QAction* item, const std::function<void()>& runDialog,
                          bool reloadSettings);
    // After the settings dialog: LoadINIOptions, keeping the place reached
    // unless the settings now name another dictionary.
    void applySettingsKeepingPlace();
    // Loads the dictionary again, keeping the place, when what stands under
    // its name is no longer what was read.
    void reloadChangedDictionary();

    void buildMenu();
};

// The one word window, created at start-up.
extern TEn* En;

// Module state of the display cycle.
dict::WordListState& WordList();
std::int32_t& CurrentWordIndex();
std::int32_t& ShowPosition();
// True once the program has been asked to end; dialog commands then skip
// their remaining steps.
bool exitRequested();
// Ends the program as "Выход" does: every running loop is left, modal ones
// included. Before the word window exists (a start-up message box) it only
// makes the program end once the window is built; see run().
void requestProgramExit();
void resetModuleStateForTesting();

} // namespace velix::app
