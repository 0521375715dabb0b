#pragma once
// The dictionary editor: creates, opens, edits and saves .lofw files as a
// grid of words and translations. One object serves one showing:
//
//     DictionaryEditor editor(trayAboutAction, showAboutBox, {dictionary, recovery});
//     editor.exec(); // returns once the fade-out has run down
//
// The controls carry the names of the form (NewItem, OpenItem, ..., NewButton,
// ..., StringGrid, StatusBar) as their object names.
//
// An opening starts with the rows kept unsaved from the last time, when the
// user takes them, else with the word window's dictionary as the current
// file. The current file is the one last confirmed in the open dialog whose
// file then loaded; New forgets it and Save As leaves it as it is, so Save
// writes to it (or asks for a name when there is none).
//
// Unsaved changes (entries that differ from those last opened or saved as a
// dictionary) are never dropped unasked: closing the window (Exit, the close
// box, Escape), New and Open ask "Сохранить изменения в …?" first. Where
// nobody can be asked (the program ends from the tray or by a signal, or is
// killed), the rows are in the recovery file (core/DictRecovery.h), written a
// moment after each change and when the window is destroyed, and removed once
// they are saved or the user chose not to save them.
//
// Open and Save As also read and write the formats of other programs (CSV,
// TSV, TXT, Anki's text export, KVTML), chosen by the file's extension or, in
// the save dialog, by the filter. An imported file never becomes the current
// file, and an export leaves the current file as it is: Save writes only the
// program's own format, so it never overwrites such a file.
#include "core/DictFormat.h"
#include "core/Interchange.h"
#include "dict/DictGridModel.h"
#include "fade/FadingDialog.h"
#include "platform/Dialogs.h"
#include "platform/WebSite.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCloseEvent;
class QKeyEvent;
class QTimer;

namespace Ui {
class DictionaryEditor;
}

namespace velix::platform {
class Timer;
}

namespace velix::dict {

class DictGridView;

class DictionaryEditor : public fade::FadingDialog {
    Q_OBJECT
  public:
    // What the About command runs: shows the about box modal to owner (this
    // window) and returns once it is closed. Empty: About does nothing.
    using AboutCommand = std::function<void(QWidget* owner)>;

    // The files an opening works with, chosen by its opener.
    struct Files {
        // The dictionary the word window shows: opened as the current file
        // when it can be read. Empty: none.
        QString dictionary;
        // Where unsaved rows are kept (see above); rows found there are
        // offered first. Empty: none are kept.
        QString recovery;
        // A file to open instead of the dictionary, as "Открыть" opens it
        // (a dictionary, or a file of another format imported): the file the
        // program was asked to open. Empty: none.
        QString fileToOpen;
    };

    // trayAboutMenu: the tray menu's About item, greyed out while this
    // window's about box is open (may be null); about: what About runs;
    // webSite: whose help page "Помощь" opens.
    // Builds the form and runs startEditing.
    DictionaryEditor(QAction* trayAboutMenu, AboutCommand about, Files files = {},
                     platform::WebSite webSite = {}, QWidget* parent = nullptr);
    // Keeps unsaved rows in the recovery file (the program may be ending).
    ~DictionaryEditor() override;

  public Q_SLOTS:
    // The end of a showing: the grid's editing stops before the window goes.
    void done(int result) override;
    // Escape: a close request, like the close box.
    void reject() override;

  public:
    // Opens fileName as "Открыть" does once a name is chosen: a dictionary
    // becomes the current file, another format is imported; unsaved changes
    // are asked about first.
    void openFile(const QString& fileName);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Tests reach the form's handlers and state through this seam (defined
    // with the tests).
    friend struct DictionaryEditorTestAccess;

    // The fade-out start value of this window (its close request).
    static constexpr std::int32_t CloseRequestFadeOutStart = 250;
    static constexpr int WidthPx = 450;
    static constexpr int HeightPx = 385;
    static constexpr int MinimumHeightPx = 200;
    static constexpr int ToolBarHeightPx = 26;
    static constexpr int FirstToolButtonLeftPx = 7;
    static constexpr int StatusBarHeightPx = 20;
    static constexpr int RecoveryDelayMs = 1000;
    static constexpr int RecoveryMaxDelayMs = 10000;

    void startEditing();
    // A close request: true lets it on to the fade-out, after asking about
    // unsaved changes.
    bool mayClose();
    void newDictionary();
    void openDictionary();
    void save();
    void saveAs();
    void closeEditor();
    void insertRow();
    void deleteRows();
    void openHelp();
    void showAbout();

    // Unsaved changes: the grid's entries differ from those last opened or
    // saved as a dictionary (none after New and after an import), by their
    // digests.
    bool hasUnsavedChanges() const;
    // Before the grid's rows go (New, Open, closing): asks whether to save
    // unsaved changes. True when the caller may go on: nothing was unsaved,
    // the grid was saved, or the user chose not to save it.
    bool confirmUnsavedChanges();
    // The grid's entries are what its dictionary file holds now.
    void markSaved();
    // The rows kept unsaved from the last time: offered, and taken into the
    // grid when the user wants them. True when they were taken.
    bool offerRecovery();
    // Opens the word window's dictionary as the current file; one that
    // cannot be read leaves the grid empty and the status bar says why.
    void openStartDictionary(const QString& fileName);
    // Brings the recovery file up to date: the unsaved rows, or no file.
    void keepRecovery();
    void dropRecovery();

    // Save and Save As. True when the grid went into a dictionary file
    // (not when it was exported, cancelled, or the save failed).
    bool saveGrid();
    bool saveGridAs();
    // Saves the grid to the file as a dictionary and says so in the status
    // bar, after asking about words that hold "#".
    bool saveDictionary(const QString& fileName);
    // Words holding "#" would lose their end to the translation in the
    // file: true when there are none or the user saves all the same; else
    // the cursor goes to the first of them.
    bool confirmHashInWords();

    // Loads the file into the grid; the grid changes only when the whole
    // file was read, and then only after asking about unsaved changes: true
    // when the grid took the file, false when the user kept the grid. A
    // failure is shown in a message box and returned.
    core::Result<bool, core::DictError> openDictionaryFile(const QString& FileName);
    // Writes the grid to the file with writeDict, replacing it atomically. A
    // failure is shown in a message box and returned; the old file is then
    // left whole.
    core::Status saveDictionaryFile(const QString& FileName);
    // Reads a file of another format into the grid (all or nothing) through
    // the import preview, where the user sees and takes what comes in, and
    // says in the status bar what came of it; no file is current afterwards.
    void importFile(const QString& FileName, core::FileFormat format);
    // Writes the grid to a file of another format, replacing it atomically,
    // and says in the status bar what came of it.
    void exportFile(const QString& FileName, core::FileFormat format);

    DictGridView* grid() const;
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
    // Why a dictionary did not open, after the file's name.
    void setOpenFailureStatus(const QString& fileName, const core::DictError& error);
    // A failed import or export: its text in the status bar and in a box.
    void reportFailure(const std::string& failure, const QString& fileName);
    void connectCommands();
    void applyTexts();
    // Ctrl+Z: what the cell being edited can take back, else the rows of
    // the last delete, at their numbers again. The rows of a delete can be
    // brought back until the grid gains or loses a row otherwise.
    void undoDelete();
    void forgetDeletedRows();

    std::unique_ptr<Ui::DictionaryEditor> ui;
    FileDialog OpenDialog;
    FileDialog SaveDialog;
    QString statusText_;
    // The languages of the columns of an imported KVTML file (or Anki's
    // "#columns:"), for a KVTML export of the same grid; empty otherwise.
    core::ColumnLanguages columnLanguages_;
    QPointer<QAction> trayAboutMenu_;
    AboutCommand about_;
    QAction* undoDelete_ = nullptr;
    DictGridModel::RemovedRows deletedRows_;
    // The delete took every row, and the grid offered an empty one instead.
    bool deleteLeftEmptyRow_ = false;
    // Rows come and go through delete or its undo (which keeps the record).
    bool changingRows_ = false;
    // The digest of the entries of the dictionary file as last opened or
    // saved.
    std::uint64_t savedDigest_ = core::entriesDigest({});
    const Files files_;
    const platform::WebSite webSite_;
    // The recovery file holds this window's rows (written or taken over).
    bool recoveryOwned_ = false;
    // Nothing is written there before the rows it held were offered.
    bool recoveryOffered_ = false;
    // A change starts it; when it fires the recovery file is brought up to
    // date, so that a change is kept a second later at most (longer for a
    // grid that takes long to write).
    QTimer* recoveryTimer_ = nullptr;
    bool recoveryFailureReported_ = false;
};

} // namespace velix::dict
