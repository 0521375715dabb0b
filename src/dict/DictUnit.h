#pragma once
// The dictionary editor Dict: creates, opens, edits and saves .lofw files as
// a grid of words and translations. One object serves one showing:
//
//     Dict = new TDict(En->AboutMenu, showAboutBox);
//     Dict->exec(); // returns once the fade-out has run down
//     delete Dict;
//     Dict = nullptr;
//
// The controls carry the names of the form (Newtem, OpenItem, ..., NewButton,
// ..., StringGrid, StatusBar) as their object names.
//
// The current file is the one last confirmed in the open dialog whose file
// then loaded; New forgets it and Save As leaves it as it is, so Save writes
// to it (or asks for a name when there is none). Nothing asks about unsaved
// changes.
//
// Open and Save As also read and write the formats of other programs (CSV,
// TSV, TXT, Anki's text export, KVTML), chosen by the file's extension or, in
// the save dialog, by the filter. An imported file never becomes the current
// file, and an export leaves the current file as it is: Save writes only the
// program's own format, so it never overwrites such a file.
#include "core/DictFormat.h"
#include "core/Interchange.h"
#include "fade/FadingDialog.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QCloseEvent;
class QKeyEvent;

namespace Ui {
class TDict;
}

namespace velix::platform {
class Timer;
}

namespace velix::dict {

class DictGridView;

class TDict : public fade::FadingDialog {
    Q_OBJECT
  public:
    // What the About command runs: shows the about box modal to owner (this
    // window) and returns once it is closed. Empty: About does nothing.
    using AboutCommand = std::function<void(QWidget* owner)>;

    // trayAboutMenu: the tray menu's About item, greyed out while this
    // window's about box is open (may be null); about: what About runs.
    // Builds the form and runs FormCreate.
    TDict(QAction* trayAboutMenu, AboutCommand about, QWidget* parent = nullptr);
    ~TDict() override;

  public Q_SLOTS:
    // The end of a showing: the grid's editing stops before the window goes.
    void done(int result) override;

  private:
    // Tests reach the form's handlers and state through this seam (defined
    // with the tests).
    friend struct TDictTestAccess;

    // The fade-out start value of this window (its close request).
    static constexpr std::int32_t FormCloseFadeOutStart = 250;
    static constexpr int WidthPx = 450;
    static constexpr int HeightPx = 385;
    static constexpr int MinimumHeightPx = 200;
    static constexpr int ToolBarHeightPx = 26;
    static constexpr int FirstToolButtonLeftPx = 7;
    static constexpr int StatusBarHeightPx = 20;

    // Handlers, named after control and event.
    void FormCreate();
    void NewtemClick();
    void OpenItemClick();
    void SaveItemClick();
    void SaveAsItemClick();
    void ExitItemClick();
    void InsertItemClick();
    void DeleteItemClick();
    void HelpContextItemClick();
    void AboutItemClick();
    void NewButtonClick();
    void OpenButtonClick();
    void SpeedButton3Click();
    void InsertButtonClick();
    void DeleteButtonClick();
    void ExitButtonClick();

    // Loads the file into the grid; the grid changes only when the whole
    // file was read. A failure is shown in a message box and returned.
    Result<void, DictError> OpenDict(const QString& FileName);
    // Writes the grid to the file with writeDict, replacing it atomically. A
    // failure is shown in a message box and returned; the old file is then
    // left whole.
    Status SaveDict(const QString& FileName);
    // Reads a file of another format into the grid (all or nothing) through
    // the import preview, where the user sees and takes what comes in, and
    // says in the status bar what came of it; no file is current afterwards.
    void ImportFile(const QString& FileName, interchange::Format format);
    // Writes the grid to a file of another format, replacing it atomically,
    // and says in the status bar what came of it.
    void ExportFile(const QString& FileName, interchange::Format format);

    DictGridView* StringGrid() const;
    QString statusText() const { return statusText_; }
    // The status text as the bar shows it at its present width.
    QString shownStatusText() const;
    // The current file name; empty when there is none.
    QString currentFileName() const { return OpenDialog.fileName; }

    // A file dialog and the file name it holds.
    struct FileDialog {
        platform::FileDialogRequest request;
        QString fileName;
    };

    // fileName: the part of text that the bar may shorten; details: the
    // tooltip's text when it says more than text.
    void setStatusText(const QString& text, const QString& fileName = {},
                       const QString& details = {});
    // A failed import or export: its text in the status bar and in a box.
    void reportFailure(const std::string& failure, const QString& fileName);
    void connectCommands();
    void applyTexts();

    std::unique_ptr<Ui::TDict> ui;
    FileDialog OpenDialog;
    FileDialog SaveDialog;
    QString statusText_;
    // The languages of the columns of an imported KVTML file (or Anki's
    // "#columns:"), for a KVTML export of the same grid; empty otherwise.
    interchange::ColumnLanguages columnLanguages_;
    QPointer<QAction> trayAboutMenu_;
    AboutCommand about_;
};

// The editor while it is shown; null otherwise. Its opener sets and clears it.
extern TDict* Dict;
// The fade state of this module (FadeAlpha, FadeIn, CloseAllowed).
extern fade::FadeState DictFadeState;

} // namespace velix::dict
