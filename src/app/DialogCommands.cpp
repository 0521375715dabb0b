// The three dialog commands of the tray menu. Each dialog is created on
// demand into its module's instance variable, shown modally, and freed.
#include "app/MainUnit.h"

#include "about/AboutUnit.h"
#include "core/DictRecovery.h"
#include "core/SettingsFile.h"
#include "dict/DictUnit.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "settings/OptionsUnit.h"

#include <QDir>
#include <QFile>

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

// What the editor starts from: the word window's dictionary, a relative name
// taken in the working folder as the word window takes it, and the file of
// unsaved rows in the working folder.
dict::TDict::Files editorFiles() {
    dict::TDict::Files files;
    const std::string dic = settings::readWordWindowSettings(settings::SettingsFile()).dic;
    if (!dic.empty())
        files.dictionary =
            QDir::current().absoluteFilePath(QFile::decodeName(QByteArray::fromStdString(dic)));
    files.recovery = QDir::current().absoluteFilePath(platform::fromBytes(dict::RecoveryFileName));
    return files;
}

} // namespace

void TEn::DicMenuClick() {
    openEditor({});
}

void TEn::openEditor(const QString& fileToOpen) {
    // The editor's About: the about box modal to the editor only (the tray
    // menu stays usable meanwhile) and out of the task bar.
    const dict::TDict::AboutCommand about = [this](QWidget* editor) {
        createShowFree(about::AboutBox, TrayIcon, /*ownTaskBarButton=*/false, editor);
    };
    dict::TDict::Files files = editorFiles();
    files.fileToOpen = fileToOpen;
    runDialogCommand(
        DicMenu, [this, &about, &files] { createShowFree(dict::Dict, AboutMenu, about, files); },
        false);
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
