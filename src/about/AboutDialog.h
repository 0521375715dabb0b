#pragma once
// The about box: program name and version, a description, a copyright line
// and the link to the maker's home page, which announces a newer build when the
// update check finds one. It fades in and out like the other dialogs.
//
// The opener creates it, shows it modally and frees it:
//   AboutDialog box(trayIcon, ownTaskBarButton, parent);
//   box.exec();
// Creating it runs startShowing, which starts the update check; showing it
// centres the controls and starts the fade-in. The check's answer comes later,
// from the event loop, while the box is open.
#include "about/UpdateFetch.h"
#include "fade/FadingDialog.h"
#include "platform/HttpGet.h"
#include "platform/WebSite.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QSystemTrayIcon;

namespace Ui {
class AboutDialog;
}

namespace velix::platform {
class Timer;
}

namespace velix::about {

// Where the box's update check asks for the version file, and how; the
// defaults are the program's.
struct UpdateSource {
    platform::WebSite site;
    platform::HttpOptions http;
};

class AboutDialog : public fade::FadingDialog {
    Q_OBJECT
  public:
    // trayIcon: the notification-area icon whose balloon announces an update
    // (may be null). ownTaskBarButton: true when opened from the tray menu;
    // false keeps the box out of the task bar (opened from the editor).
    AboutDialog(QSystemTrayIcon* trayIcon, bool ownTaskBarButton, UpdateSource source = {},
                QWidget* parent = nullptr);
    ~AboutDialog() override;

    // Fade-out start values of this dialog.
    static constexpr std::int32_t OkFadeOutStart = 255;
    static constexpr std::int32_t CloseRequestFadeOutStart = 250;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Tests reach the form's controls and handlers through this seam
    // (defined with the tests).
    friend struct AboutDialogTestAccess;

    // The controls, as the form defines them (owned by the form).
    QGroupBox* box_;
    QLabel* versionLabel_;
    QLabel* infoLabel_;
    QLabel* copyLabel_;
    QLabel* linkLabel_;
    QPushButton* okButton_;

    // Handlers.
    void startShowing();
    void placeOnScreen();
    void openHomePage();
    void underlineLink();
    void plainLink();
    void closeBox();
    // The update check, the last step of startShowing: starts the request, or
    // shows in the standard error box why the temporary file cannot be
    // created.
    void startUpdateCheck();
    // The check's outcome, when the answer has come: the notice and the
    // balloon, or the standard error box when the temporary file cannot be
    // read or the version file does not start with a 32-bit integer.
    void finishUpdateCheck(UpdateFetch::Outcome fetched);
    // Puts the update notice into the link label. One wider than the box is
    // wrapped into at most three lines within it, and the box grows by the
    // lines added, the OK button moving down with them.
    void showNotice(const QString& notice);
    // Left := (W div 2) - (w div 2) for the labels and the button.
    void centreControls();

    void applyDesign();

    std::unique_ptr<Ui::AboutDialog> ui_;
    QSystemTrayIcon* trayIcon_;
    UpdateSource source_;
    bool ownTaskBarButton_;
    bool shown_ = false;
    // The check while it runs; closing the box abandons it.
    std::unique_ptr<UpdateFetch> updateFetch_;
};

// The balloon title and text stay on the tray icon after the balloon, as these
// dynamic properties.
inline constexpr const char* BalloonTitleProperty = "BalloonTitle";
inline constexpr const char* BalloonHintProperty = "BalloonHint";

} // namespace velix::about
