// The three dialog commands of the tray menu. Each dialog is created on
// demand into its module's instance variable, shown modally, and freed.
#include "app/MainUnit.h"

#include "about/AboutUnit.h"
#include "dict/DictUnit.h"
#include "platform/Dialogs.h"
#include "settings/OptionsUnit.h"

#include <memory>

namespace velix::app {

namespace {

// Create, show modally, free; the instance variable names the dialog only
// while it lives.
template <class Dialog, class... Args> void createShowFree(Dialog*& instance, Args&&... args) {
    std::unique_ptr<Dialog> dialog(new Dialog(std::forward<Args>(args)...));
    instance = dialog.get();
    struct Clear {
        Dialog*& slot;
        ~Clear() { slot = nullptr; }
    } clear{instance};
    platform::execModal(dialog.get());
}

} // namespace

void TEn::DicMenuClick() {
    // The editor's About: the about box modal to the editor only (the tray
    // menu stays usable meanwhile) and out of the task bar.
    const dict::TDict::AboutCommand about = [this](QWidget* editor) {
        createShowFree(about::AboutBox, TrayIcon, /*ownTaskBarButton=*/false, editor);
    };
    runDialogCommand(
        DicMenu, [this, &about] { createShowFree(dict::Dict, AboutMenu, about); }, false);
}

void TEn::OptionsMenuClick() {
    runDialogCommand(
        OptionsMenu, [] { createShowFree(settings::Options); }, true);
}

void TEn::AboutMenuClick() {
    runDialogCommand(
        AboutMenu, [this] { createShowFree(about::AboutBox, TrayIcon, /*ownTaskBarButton=*/true); },
        false);
}

} // namespace velix::app
