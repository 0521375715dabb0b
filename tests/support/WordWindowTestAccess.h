// The tests' way into the word window and the tray, as FormTestAccess.h is
// into the dialogs: WordWindow names WordWindowTestAccess as its friend,
// TrayController names TrayControllerTestAccess.
#pragma once

#include "about/AboutDialog.h"
#include "app/TrayController.h"
#include "app/WordWindow.h"
#include "dict/DictionaryEditor.h"
#include "platform/Timer.h"
#include "settings/SettingsDialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>

namespace velix::app {

// Holds a reference to the window, so it must not outlive it. Each accessor hands back the private
// member itself, and the three calls run the window's private methods directly.
struct WordWindowTestAccess {
    WordWindow& window;

    QLabel* lineLabel() const { return window.lineLabel_; }
    platform::Timer* nextLineTimer() const { return window.nextLineTimer_; }
    platform::Timer* hideTimer() const { return window.hideTimer_; }
    const core::WordListState& wordList() const { return window.wordList_; }
    // These two return references into the window, so a test can set the index or the position
    // before it calls showNextLine or applySettings.
    std::int32_t& currentWordIndex() const { return window.currentWordIndex_; }
    std::int32_t& showPosition() const { return window.showPosition_; }

    void showNextLine() const { window.showNextLine(); }
    void hideLine() const { window.hideLine(); }
    void applySettings() const { window.applySettings(); }
};

// Built on the tray in the same way. The action pointers let a test trigger the menu items or
// inspect them.
struct TrayControllerTestAccess {
    TrayController& tray;

    QMenu* menu() const { return tray.menu_; }
    QAction* testAction() const { return tray.testAction_; }
    QAction* statisticsAction() const { return tray.statisticsAction_; }
    QAction* dictionaryAction() const { return tray.dictionaryAction_; }
    QAction* settingsAction() const { return tray.settingsAction_; }
    QAction* helpAction() const { return tray.helpAction_; }
    QAction* aboutAction() const { return tray.aboutAction_; }
    QAction* learningSeparator() const { return tray.learningSeparator_; }
    QAction* helpSeparator() const { return tray.helpSeparator_; }
    QAction* exitSeparator() const { return tray.exitSeparator_; }
    QAction* exitAction() const { return tray.exitAction_; }
    QSystemTrayIcon* trayIcon() const { return tray.trayIcon_; }
    WordWindow* window() const { return tray.wordWindow_.get(); }
    // Dereferences the tray's owning pointer, so the tray must already hold a word window.
    // window() returns the raw pointer instead, which is null when there is none.
    WordWindowTestAccess wordWindow() const { return {*tray.wordWindow_}; }
    // Each dialog while it is open, else null.
    dict::DictionaryEditor* editor() const { return tray.editor_; }
    settings::SettingsDialog* settingsDialog() const { return tray.settingsDialog_; }
    about::AboutDialog* aboutDialog() const { return tray.aboutDialog_; }

    void openHelp() const { tray.openHelp(); }
    // Passes the item, the function and the reload flag on unchanged, so a test can supply its own
    // function in place of a real modal dialog.
    void runDialogCommand(QAction* item, const std::function<void()>& runDialog,
                          bool reloadSettings) const {
        tray.runDialogCommand(item, runDialog, reloadSettings);
    }
};

} // namespace velix::app
