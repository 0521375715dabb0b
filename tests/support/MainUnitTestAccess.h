// The tests' way into the word window, as FormTestAccess.h is into the
// dialogs: TEn names TEnTestAccess as its friend.
#pragma once

#include "app/MainUnit.h"
#include "platform/Timer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>

namespace velix::app {

// Holds only a reference to the word window, so an instance must not outlive the TEn it was made
// from. Each getter returns the window's own member pointer, so whatever a test changes through it
// changes the window itself.
struct TEnTestAccess {
    TEn& form;

    QMenu* MainMenu() const { return form.MainMenu; }
    QAction* TestMenu() const { return form.TestMenu; }
    QAction* StatisticMenu() const { return form.StatisticMenu; }
    QAction* DicMenu() const { return form.DicMenu; }
    QAction* OptionsMenu() const { return form.OptionsMenu; }
    QAction* HelpMenu() const { return form.HelpMenu; }
    QAction* AboutMenu() const { return form.AboutMenu; }
    QAction* ZeroMenu1() const { return form.ZeroMenu1; }
    QAction* ZeroMenu2() const { return form.ZeroMenu2; }
    QAction* ZeroMenu() const { return form.ZeroMenu; }
    QAction* MenuExit() const { return form.MenuExit; }
    QLabel* TextLabel() const { return form.TextLabel; }
    platform::Timer* MainTimer() const { return form.MainTimer; }
    platform::Timer* HideTimer() const { return form.HideTimer; }
    QSystemTrayIcon* TrayIcon() const { return form.TrayIcon; }

    // Calls the window's handlers directly, with no timer firing, so a test decides exactly when
    // each tick happens.
    void MainTimerTimer() const { form.MainTimerTimer(); }
    void HideTimerTimer() const { form.HideTimerTimer(); }
    void HelpMenuClick() const { form.HelpMenuClick(); }
    void LoadINIOptions() const { form.LoadINIOptions(); }
    // Passes all three arguments straight to the window's runDialogCommand, so a test can supply
    // its own runDialog instead of opening a real dialog.
    void runDialogCommand(QAction* item, const std::function<void()>& runDialog,
                          bool reloadSettings) const {
        form.runDialogCommand(item, runDialog, reloadSettings);
    }
};

} // namespace velix::app
