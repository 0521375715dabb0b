#include "dict/DictionaryEditor.h"

#include "core/DictRecovery.h"
#include "core/FileIO.h"
#include "core/ImportGuess.h"
#include "core/Messages.h"
#include "dict/DictGridView.h"
#include "dict/ImportPreviewDialog.h"
#include "dict/StatusText.h"
#include "fade/DialogFade.h"
#include "platform/Text.h"
#include "platform/WebSite.h"

#include "ui_DictionaryEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

// The icons live in a static library: its resources must be registered by
// name, and only from the global namespace.
static void initEditorResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velix::dict {

namespace {

using platform::fileSystemName;
using platform::fromBytes;
using platform::toBytes;

QString fileStatus(const QString& fileName, std::string_view outcome) {
    return fromBytes(core::text::editorFileStatus(toBytes(fileName), outcome));
}

// The folder a file dialog starts in: that of the file named last, if any.
QString folderOf(const QString& fileName) {
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}

// A reason of the file layer ("не удалось прочитать ...") as a sentence of
// its own.
QString sentence(const std::string& reason) {
    QString text = fromBytes(reason);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

// The box of a file that could not be read: the editor's message, then why.
std::string openFailureMessage(const std::string& reason) {
    return std::string(core::text::EditorOpenError) + '\r' + toBytes(sentence(reason));
}

QString joinFilters(std::initializer_list<std::string_view> filters) {
    QStringList list;
    for (const std::string_view filter : filters)
        list.append(fromBytes(filter));
    return list.join(QStringLiteral(";;"));
}

// Gives the tray menu's About item back its enabled state on every way out.
class TrayAboutGuard {
  public:
    explicit TrayAboutGuard(QAction* item) : item_(item) {
        if (item_)
            item_->setEnabled(false);
    }
    ~TrayAboutGuard() {
        if (item_)
            item_->setEnabled(true);
    }
    TrayAboutGuard(const TrayAboutGuard&) = delete;
    TrayAboutGuard& operator=(const TrayAboutGuard&) = delete;

  private:
    QPointer<QAction> item_;
};

} // namespace

DictionaryEditor::DictionaryEditor(QAction* trayAboutMenu, AboutCommand about, Files files,
                                   platform::WebSite webSite, QWidget* parent)
    : fade::FadingDialog(parent, CloseRequestFadeOutStart,
                         fade::FadingDialog::EscapeKey::ClosesLikeTheCloseBox),
      ui(std::make_unique<Ui::DictionaryEditor>()), trayAboutMenu_(trayAboutMenu),
      about_(std::move(about)), files_(std::move(files)), webSite_(std::move(webSite)) {
    initEditorResources();
    ui->setupUi(this);
    // System menu and minimize box, no maximize box, and a task-bar button of
    // its own (an ordinary top-level window rather than a transient dialog).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/velix64.png")));
    setMinimumSize(WidthPx, MinimumHeightPx);
    setMaximumWidth(WidthPx);
    resize(WidthPx, HeightPx);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));

    ui->ToolBar->setFixedHeight(ToolBarHeightPx);
    // The first button stands 7 pixels from the tool bar's outer edge, its
    // border included.
    ui->ToolBarLayout->setContentsMargins(FirstToolButtonLeftPx - ui->ToolBar->frameWidth(), 0, 0,
                                          0);
    ui->StatusBar->setFixedHeight(StatusBarHeightPx);
    auto* status = new StatusText(ui->StatusBar);
    status->setObjectName(QStringLiteral("SimpleText"));
    ui->StatusBar->addWidget(status, 1);
    applyTexts();

    // Open starts with every format it reads. Save As starts with the
    // program's own: a save dialog's filter names the format written.
    OpenDialog.request = {
        false,
        fromBytes(core::text::EditorOpenDialogTitle),
        joinFilters({core::text::EditorAllSupportedFilter, core::text::EditorFileFilter,
                     core::text::EditorTableFilter, core::text::EditorKvtmlFilter}),
        QStringLiteral("lofw"),
        {},
        {}};
    SaveDialog.request = {true,
                          fromBytes(core::text::EditorSaveDialogTitle),
                          joinFilters({core::text::EditorFileFilter, core::text::EditorTableFilter,
                                       core::text::EditorKvtmlFilter}),
                          QStringLiteral("lofw"),
                          {},
                          {}};

    connectCommands();

    // The designed state: the title row and one empty data row.
    grid()->gridModel()->setRows({core::DictRow{}});
    grid()->setCurrentCell(0, DictGridModel::WordColumn);
    grid()->setFocus();

    // Every change is in the recovery file a second later at most, so that
    // a crash or a kill loses no more than that.
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setSingleShot(true);
    recoveryTimer_->setInterval(RecoveryDelayMs);
    connect(recoveryTimer_, &QTimer::timeout, this,
            [this] { platform::runGuarded(this, [this] { keepRecovery(); }); });
    const auto changed = [this] {
        if (!recoveryTimer_->isActive())
            recoveryTimer_->start();
    };
    DictGridModel* model = grid()->gridModel();
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);

    // An error here is reported and the window is still shown.
    platform::runGuarded(this, [this] { startEditing(); });
}

DictionaryEditor::~DictionaryEditor() {
    // Nothing may open a cell editor in a window being destroyed.
    grid()->stopEditing();
    recoveryTimer_->stop();
    // The window also goes without a question when the program ends (the
    // tray's "Выход", a termination signal): what is unsaved stays in the
    // recovery file.
    try {
        keepRecovery();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s%s\n", core::text::EditorRecoveryNotWritten.data(), e.what());
    }
}

void DictionaryEditor::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    fade::FadingDialog::closeEvent(event);
}

void DictionaryEditor::reject() {
    if (mayClose())
        fade::FadingDialog::reject();
}

void DictionaryEditor::done(int result) {
    // The cell being edited keeps its text; closing the window then moves
    // the focus without the grid opening an editor again.
    grid()->stopEditing();
    fade::FadingDialog::done(result);
}

DictGridView* DictionaryEditor::grid() const {
    return ui->StringGrid;
}

void DictionaryEditor::applyTexts() {
    setWindowTitle(fromBytes(core::text::EditorCaption));
    ui->FileItem->setTitle(fromBytes(core::text::EditorFileMenu));
    ui->EditItem->setTitle(fromBytes(core::text::EditorEditMenu));
    ui->HelpItem->setTitle(fromBytes(core::text::EditorHelpMenu));
    const std::pair<QAction*, std::string_view> items[] = {
        {ui->NewItem, core::text::EditorNewItem},
        {ui->OpenItem, core::text::EditorOpenItem},
        {ui->SaveItem, core::text::EditorSaveItem},
        {ui->SaveAsItem, core::text::EditorSaveAsItem},
        {ui->ExitItem, core::text::EditorExitItem},
        {ui->InsertItem, core::text::EditorInsertItem},
        {ui->DeleteItem, core::text::EditorDeleteItem},
        {ui->HelpContextItem, core::text::EditorHelpItem},
        {ui->AboutItem, core::text::EditorAboutItem},
    };
    for (const auto& [item, caption] : items)
        item->setText(fromBytes(caption));
    // The tool buttons show their command's caption and shortcut as tooltip.
    for (QAction* item : {ui->NewItem, ui->OpenItem, ui->SaveItem, ui->InsertItem, ui->DeleteItem,
                          ui->HelpContextItem, ui->ExitItem}) {
        const QString shortcut = item->shortcut().toString(QKeySequence::NativeText);
        item->setToolTip(shortcut.isEmpty()
                             ? item->text()
                             : item->text() + QStringLiteral(" (") + shortcut + QLatin1Char(')'));
    }
}

void DictionaryEditor::connectCommands() {
    // Each command runs guarded: an error ends it in the standard error box
    // and the window goes on.
    auto guarded = [this](void (DictionaryEditor::*handler)()) {
        return [this, handler] {
            platform::runGuarded(this, [this, handler] { (this->*handler)(); });
        };
    };
    const std::pair<QAction*, void (DictionaryEditor::*)()> items[] = {
        {ui->NewItem, &DictionaryEditor::newDictionary},
        {ui->OpenItem, &DictionaryEditor::openDictionary},
        {ui->SaveItem, &DictionaryEditor::save},
        {ui->SaveAsItem, &DictionaryEditor::saveAs},
        {ui->ExitItem, &DictionaryEditor::closeEditor},
        {ui->InsertItem, &DictionaryEditor::insertRow},
        {ui->DeleteItem, &DictionaryEditor::deleteRows},
        {ui->HelpContextItem, &DictionaryEditor::openHelp},
        {ui->AboutItem, &DictionaryEditor::showAbout},
    };
    for (const auto& [item, handler] : items) {
        connect(item, &QAction::triggered, this, guarded(handler));
        // The shortcuts belong to the window, not only to its menu bar.
        addAction(item);
    }
    // Ctrl+Z belongs to the cell being edited, except after a delete (see
    // undoDelete): an enabled window shortcut is let through the cell.
    undoDelete_ = new QAction(this);
    undoDelete_->setShortcut(QKeySequence::Undo);
    undoDelete_->setEnabled(false);
    connect(undoDelete_, &QAction::triggered, this, guarded(&DictionaryEditor::undoDelete));
    addAction(undoDelete_);
    const auto rowsChanged = [this] {
        if (!changingRows_)
            forgetDeletedRows();
    };
    DictGridModel* model = grid()->gridModel();
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);
    // The menus' captions have no access keys: F10 opens the first menu, as
    // elsewhere on a Linux desktop, and the arrow keys go on from there.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this,
            [this] { ui->MainMenu->setActiveAction(ui->FileItem->menuAction()); });
    addAction(menuKey);
    // Each tool button is its menu command: the same icon, tooltip and run.
    const std::pair<QToolButton*, QAction*> buttons[] = {
        {ui->NewButton, ui->NewItem},       {ui->OpenButton, ui->OpenItem},
        {ui->SaveButton, ui->SaveItem},     {ui->InsertButton, ui->InsertItem},
        {ui->DeleteButton, ui->DeleteItem}, {ui->HelpButton, ui->HelpContextItem},
        {ui->ExitButton, ui->ExitItem},
    };
    for (const auto& [button, item] : buttons)
        button->setDefaultAction(item);
}

QString DictionaryEditor::shownStatusText() const {
    return static_cast<const StatusText*>(
               ui->StatusBar->findChild<QLabel*>(QStringLiteral("SimpleText")))
        ->shown();
}

void DictionaryEditor::setStatusText(const QString& text, const QString& fileName,
                                     const QString& details) {
    statusText_ = text;
    auto* label =
        static_cast<StatusText*>(ui->StatusBar->findChild<QLabel*>(QStringLiteral("SimpleText")));
    label->setStatus(text, fileName);
    // The whole text for a path shortened in the bar. Qt shows a tooltip that
    // looks like markup as rich text: the file name is escaped so that it
    // shows as it is, and white-space:pre keeps its spaces.
    const QString tip = details.isEmpty() ? text : details;
    label->setToolTip(tip.isEmpty() ? QString()
                                    : QStringLiteral("<p style='white-space:pre'>") +
                                          tip.toHtmlEscaped() + QStringLiteral("</p>"));
}

// ---- creation and closing -------------------------------------------------

void DictionaryEditor::startEditing() {
    // 1. The rows kept unsaved from the last time, if the user takes them,
    //    else the word window's dictionary. The question comes before the
    //    fade-in, which would otherwise run down behind it.
    //    A file the program was started with comes instead of the
    //    dictionary, as if it had been chosen in "Открыть".
    const bool recovered = offerRecovery();
    if (!files_.fileToOpen.isEmpty())
        openFile(files_.fileToOpen);
    else if (!recovered && !files_.dictionary.isEmpty())
        openStartDictionary(files_.dictionary);
    // 2. Fade in from opacity 5.
    fade_->fadeIn();
    // 3. While an about box of the tray is open, this window's About stays
    //    disabled for its whole life.
    if (trayAboutMenu_ && !trayAboutMenu_->isEnabled())
        ui->AboutItem->setEnabled(false);
}

bool DictionaryEditor::mayClose() {
    // The fade-out's own close comes after the question was answered.
    if (fadeState().CloseAllowed)
        return true;
    return confirmUnsavedChanges();
}

// ---- unsaved changes ---------------------------------------------------------

bool DictionaryEditor::hasUnsavedChanges() const {
    return core::entriesDigest(grid()->gridModel()->rows()) != savedDigest_;
}

bool DictionaryEditor::confirmUnsavedChanges() {
    grid()->commitEditor();
    if (!hasUnsavedChanges())
        return true;
    enum { Save, DontSave, Cancel };
    const QString current = currentFileName();
    const std::string name =
        current.isEmpty() ? std::string() : toBytes(QFileInfo(current).fileName());
    switch (platform::askQuestion(this, core::text::editorSaveChangesQuestion(name),
                                  {core::text::EditorSaveButton, core::text::EditorDontSaveButton,
                                   core::text::EditorCancelButton},
                                  Cancel)) {
    case Save:
        // Goes on only when the rows are in a dictionary file now.
        return saveGrid();
    case DontSave:
        // The user lets them go: nothing is kept for them either.
        markSaved();
        return true;
    default:
        return false;
    }
}

void DictionaryEditor::markSaved() {
    savedDigest_ = core::entriesDigest(grid()->gridModel()->rows());
    dropRecovery();
}

bool DictionaryEditor::offerRecovery() {
    if (files_.recovery.isEmpty())
        return false;
    recoveryOffered_ = true;
    auto kept = core::readRecoveryFile(fileSystemName(files_.recovery));
    if (!kept || kept->rows.empty())
        return false;
    enum { Restore, DontRestore };
    // Asked before the window is on screen; only an explicit "no" lets the
    // rows go (Escape keeps them, like "Восстановить").
    if (platform::askQuestion(
            this, core::text::editorRecoveryQuestion(kept->rows.size(), kept->dictionaryName),
            {core::text::EditorRestoreButton, core::text::EditorDontRestoreButton},
            Restore) == DontRestore) {
        recoveryOwned_ = true;
        dropRecovery();
        return false;
    }
    const std::size_t count = kept->rows.size();
    grid()->gridModel()->setRows(std::move(kept->rows));
    grid()->setCurrentCell(0, DictGridModel::WordColumn);
    // The rows belong to their dictionary, which they have not reached yet.
    OpenDialog.fileName = fromBytes(kept->dictionaryName);
    savedDigest_ = core::entriesDigest({});
    recoveryOwned_ = true;
    setStatusText(fromBytes(core::text::editorRecoveredStatus(count, kept->dictionaryName)),
                  OpenDialog.fileName);
    return true;
}

void DictionaryEditor::openStartDictionary(const QString& fileName) {
    auto read = core::readDictForEditor(fileSystemName(fileName));
    if (!read) {
        // Said in the status bar only: the editor opens all the same.
        setOpenFailureStatus(fileName, read.error());
        // A dictionary not made yet: Save offers its name.
        if (!QFileInfo::exists(fileName))
            SaveDialog.fileName = fileName;
        return;
    }
    grid()->gridModel()->setRows(std::move(read).value());
    grid()->setCurrentCell(0, DictGridModel::WordColumn);
    OpenDialog.fileName = fileName;
    markSaved();
    setStatusText(fileStatus(fileName, core::text::EditorOpenedStatus), fileName);
}

void DictionaryEditor::keepRecovery() {
    if (files_.recovery.isEmpty() || !recoveryOffered_)
        return;
    QElapsedTimer took;
    took.start();
    grid()->commitEditor();
    const std::vector<core::DictRow>& rows = grid()->gridModel()->rows();
    if (!hasUnsavedChanges() || std::none_of(rows.begin(), rows.end(), core::holdsEntry)) {
        dropRecovery();
        return;
    }
    const auto written =
        core::writeRecoveryFile(fileSystemName(files_.recovery), rows, toBytes(currentFileName()));
    // A grid so large that keeping it takes long (half a second for a
    // million rows) is kept less often, so that typing goes on smoothly: at
    // most a tenth of the time goes here.
    recoveryTimer_->setInterval(static_cast<int>(
        std::clamp<qint64>(took.elapsed() * 10, RecoveryDelayMs, RecoveryMaxDelayMs)));
    if (!written) {
        // Nobody to tell in a box a second after each change; the question
        // at closing still guards the rows. Said once, on the error stream.
        if (!recoveryFailureReported_)
            std::fprintf(stderr, "%s%s\n", core::text::EditorRecoveryNotWritten.data(),
                         written.error().c_str());
        recoveryFailureReported_ = true;
        return;
    }
    recoveryOwned_ = true;
}

void DictionaryEditor::dropRecovery() {
    if (!recoveryOwned_)
        return;
    recoveryOwned_ = false;
    if (const auto removed = core::removeRecoveryFile(fileSystemName(files_.recovery)); !removed)
        std::fprintf(stderr, "%s%s\n", core::text::EditorRecoveryNotWritten.data(),
                     removed.error().c_str());
}

// ---- commands ---------------------------------------------------------------

void DictionaryEditor::newDictionary() {
    if (!confirmUnsavedChanges())
        return;
    const int column = std::max(grid()->currentColumn(), 0);
    grid()->gridModel()->setRows({core::DictRow{}});
    grid()->setCurrentCell(0, column);
    OpenDialog.fileName.clear();
    columnLanguages_ = {};
    markSaved();
    setStatusText(fromBytes(core::text::EditorNewStatus));
}

void DictionaryEditor::openDictionary() {
    // The dialog starts at the current file, as it holds its name.
    OpenDialog.request.directory = OpenDialog.fileName;
    QString filter;
    const QString fileName = platform::askFileName(this, OpenDialog.request, &filter);
    if (fileName.isEmpty())
        return;
    // The dialog keeps the filter it was left with.
    OpenDialog.request.selectedFilter = filter;
    openFile(fileName);
}

void DictionaryEditor::openFile(const QString& fileName) {
    if (const core::FileFormat format = core::formatForFileName(toBytes(fileName));
        format != core::FileFormat::Dict) {
        importFile(fileName, format);
        return;
    }
    const auto opened = openDictionaryFile(fileName);
    if (opened) {
        // Kept the grid, asked about its unsaved changes: nothing happened.
        if (!*opened)
            return;
        OpenDialog.fileName = fileName;
        columnLanguages_ = {};
        setStatusText(fileStatus(fileName, core::text::EditorOpenedStatus), fileName);
        return;
    }
    // A file that did not load does not become the current file: a later
    // Save would otherwise write this grid over it.
    setOpenFailureStatus(fileName, opened.error());
}

void DictionaryEditor::setOpenFailureStatus(const QString& fileName, const core::DictError& error) {
    switch (error.kind) {
    case core::DictFailure::BadHeader:
        setStatusText(fileStatus(fileName, core::text::EditorNotADictStatus), fileName);
        break;
    case core::DictFailure::TooLarge:
        setStatusText(fileStatus(fileName, core::text::EditorTooLargeStatus));
        break;
    case core::DictFailure::OpenFailed:
        // The file layer's reason names the file and why: a FIFO, a device
        // or a folder is no regular file, a name may lead nowhere.
        setStatusText(sentence(error.reason), fileName);
        break;
    }
}

void DictionaryEditor::save() {
    saveGrid();
}

void DictionaryEditor::saveAs() {
    saveGridAs();
}

bool DictionaryEditor::saveGrid() {
    if (OpenDialog.fileName.isEmpty())
        return saveGridAs();
    return saveDictionary(OpenDialog.fileName);
}

bool DictionaryEditor::saveGridAs() {
    // The dialog keeps the name it was last given; the first time it starts
    // in the current file's folder.
    SaveDialog.request.directory =
        SaveDialog.fileName.isEmpty() ? folderOf(OpenDialog.fileName) : SaveDialog.fileName;
    QString filter;
    const QString fileName = platform::askFileName(this, SaveDialog.request, &filter);
    if (fileName.isEmpty())
        return false;
    SaveDialog.fileName = fileName;
    SaveDialog.request.selectedFilter = filter;
    if (const core::FileFormat format = core::formatForSaveAs(toBytes(fileName), toBytes(filter));
        format != core::FileFormat::Dict) {
        exportFile(fileName, format);
        return false;
    }
    // The current file stays as it was.
    return saveDictionary(fileName);
}

bool DictionaryEditor::saveDictionary(const QString& fileName) {
    grid()->commitEditor();
    if (!confirmHashInWords())
        return false;
    const core::Status saved = saveDictionaryFile(fileName);
    setStatusText(fileStatus(fileName, saved ? core::text::EditorSavedStatus
                                             : core::text::EditorNotSavedStatus),
                  fileName);
    return saved.ok();
}

bool DictionaryEditor::confirmHashInWords() {
    const std::vector<std::size_t> rows = core::rowsWithHashInWord(grid()->gridModel()->rows());
    if (rows.empty())
        return true;
    std::vector<std::size_t> numbers;
    numbers.reserve(rows.size());
    for (const std::size_t row : rows)
        numbers.push_back(row + 1);
    enum { GoBack, SaveAnyway };
    if (platform::askQuestion(this, core::text::editorHashInWordQuestion(numbers),
                              {core::text::EditorGoBackButton, core::text::EditorSaveButton},
                              GoBack) == SaveAnyway)
        return true;
    // Back to the first such word, to be mended.
    grid()->setCurrentCell(static_cast<int>(rows.front()), DictGridModel::WordColumn);
    return false;
}

void DictionaryEditor::closeEditor() {
    // Comes back through requestClose, which turns it into the fade-out.
    close();
}

void DictionaryEditor::insertRow() {
    DictGridView* grid = this->grid();
    grid->commitEditor();
    // The empty row takes the cursor's place; with no data rows it is the
    // only one.
    const int row = std::max(grid->currentRow(), 0);
    const int column = std::max(grid->currentColumn(), 0);
    grid->gridModel()->insertEmptyRow(row);
    grid->setCurrentCell(row, column);
}

void DictionaryEditor::deleteRows() {
    DictGridView* grid = this->grid();
    DictGridModel* model = grid->gridModel();
    grid->commitEditor();
    // Every selected row goes (rows picked by their numbers, or those of a
    // range of cells); with nothing selected, the cursor's row.
    std::vector<int> rows = grid->selectedRowNumbers();
    if (rows.empty())
        rows.push_back(0);
    const int column = std::max(grid->currentColumn(), 0);
    const std::size_t rowsBefore = model->rows().size();
    changingRows_ = true;
    deletedRows_ = model->takeRows(rows);
    changingRows_ = false;
    deleteLeftEmptyRow_ = deletedRows_.size() == rowsBefore;
    undoDelete_->setEnabled(!deletedRows_.empty());
    // The cursor stays on the first deleted row's number, or on the new last
    // row.
    const int first = deletedRows_.empty() ? rows.front() : deletedRows_.front().first;
    grid->setCurrentCell(std::min(first, model->rowCount() - 1), column);
}

void DictionaryEditor::undoDelete() {
    DictGridView* grid = this->grid();
    if (auto* cell = qobject_cast<QLineEdit*>(grid->cellEditor());
        cell && cell->isUndoAvailable()) {
        cell->undo();
        grid->commitEditor();
        return;
    }
    if (deletedRows_.empty())
        return;
    DictGridModel* model = grid->gridModel();
    const int column = std::max(grid->currentColumn(), 0);
    grid->commitEditor();
    changingRows_ = true;
    model->putRowsBack(deletedRows_);
    // The empty row that stood in for a grid without rows goes again, unless
    // something was typed into it.
    const int emptyRow = static_cast<int>(deletedRows_.size());
    if (deleteLeftEmptyRow_ && emptyRow < model->rowCount() &&
        !core::holdsEntry(model->rows()[static_cast<std::size_t>(emptyRow)]))
        model->removeRowAt(emptyRow);
    changingRows_ = false;
    const int first = deletedRows_.front().first;
    forgetDeletedRows();
    grid->setCurrentCell(first, column);
}

void DictionaryEditor::forgetDeletedRows() {
    deletedRows_.clear();
    deleteLeftEmptyRow_ = false;
    if (undoDelete_)
        undoDelete_->setEnabled(false);
}

void DictionaryEditor::openHelp() {
    // The same page as the tray's "Онлайн помощь".
    webSite_.openHelpPage();
}

void DictionaryEditor::showAbout() {
    if (!about_)
        return;
    const TrayAboutGuard trayAbout(trayAboutMenu_);
    about_(this);
}

// ---- file side
// ----------------------------------------------------------------

core::Result<bool, core::DictError> DictionaryEditor::openDictionaryFile(const QString& FileName) {
    auto read = core::readDictForEditor(fileSystemName(FileName));
    if (!read) {
        switch (read.error().kind) {
        case core::DictFailure::BadHeader:
            platform::showMessage(this, core::text::dictHeaderMessage(toBytes(FileName)));
            break;
        case core::DictFailure::TooLarge:
            platform::showMessage(this, core::text::EditorTooLargeError);
            break;
        case core::DictFailure::OpenFailed:
            platform::showMessage(this, openFailureMessage(read.error().reason));
            break;
        }
        return core::Failure{read.error()};
    }
    // The grid changes only now, after the whole file was read.
    if (!confirmUnsavedChanges())
        return false;
    grid()->gridModel()->setRows(std::move(read).value());
    grid()->setCurrentCell(0, DictGridModel::WordColumn);
    markSaved();
    return true;
}

core::Status DictionaryEditor::saveDictionaryFile(const QString& FileName) {
    grid()->commitEditor();
    core::Status saved = core::writeDict(fileSystemName(FileName), grid()->gridModel()->rows());
    if (!saved) {
        platform::showMessage(this, core::text::EditorSaveError);
        return saved;
    }
    // Saved as a dictionary, by Save or by Save As: nothing typed is lost
    // any more.
    markSaved();
    return saved;
}

void DictionaryEditor::importFile(const QString& FileName, core::FileFormat format) {
    const auto file = core::readWholeFile(fileSystemName(FileName), core::EditorMaxFileBytes);
    if (!file && file.error().kind == core::ReadFailure::TooLarge) {
        platform::showMessage(this, core::text::EditorTooLargeError);
        setStatusText(fileStatus(FileName, core::text::EditorTooLargeStatus));
        return;
    }
    if (!file) {
        platform::showMessage(this, openFailureMessage(file.error().reason));
        setStatusText(sentence(file.error().reason), FileName);
        return;
    }
    // The status names the file without its folder: the counts and reasons
    // after the name are what the bar has room for.
    const QString shownName = QFileInfo(FileName).fileName();
    ImportPreviewDialog preview(*file, format, core::guessImportOptions(*file, format), shownName,
                                this);
    // A KVTML file that cannot be read gives no choice that could change it.
    if (format == core::FileFormat::Kvtml && !preview.preview()) {
        reportFailure(core::importFailure(toBytes(shownName), preview.preview().error()),
                      shownName);
        return;
    }
    platform::execModal(&preview);
    // Escape: the grid, the file and the status stay as they were.
    if (preview.result() != QDialog::Accepted)
        return;
    // Asked once the rows to come are known: saving the grid there still
    // writes it with its own languages.
    if (!confirmUnsavedChanges())
        return;
    core::Import read = preview.takeImport();
    const QString status = fromBytes(core::importStatusShort(read, toBytes(shownName)));
    const QString account = fromBytes(core::importStatus(read, toBytes(shownName)));
    columnLanguages_ = read.columnLanguages();
    grid()->gridModel()->setRows(std::move(read.rows));
    // The imported words are in no dictionary yet: unsaved, until saved as
    // one (the question at closing names no file, and they are kept in the
    // recovery file meanwhile).
    savedDigest_ = core::entriesDigest({});
    grid()->setCurrentCell(0, DictGridModel::WordColumn);
    // Not the current file: Save asks for a name, offering a dictionary of
    // the same name beside the imported file.
    OpenDialog.fileName.clear();
    const QFileInfo imported(FileName);
    SaveDialog.fileName =
        imported.dir().filePath(imported.completeBaseName() + QStringLiteral(".lofw"));
    SaveDialog.request.selectedFilter.clear();
    // The bar has room for the counts; the whole account is the tooltip's.
    setStatusText(status, shownName, account);
}

void DictionaryEditor::reportFailure(const std::string& failure, const QString& fileName) {
    // The status bar keeps it; the box shows the whole reason, for which the
    // bar may have no room.
    setStatusText(fromBytes(failure), fileName);
    platform::showMessage(this, failure);
}

void DictionaryEditor::exportFile(const QString& FileName, core::FileFormat format) {
    grid()->commitEditor();
    // As in the program's own file, a row with both cells empty is no entry.
    const std::vector<core::DictRow> rows = core::entriesOf(grid()->gridModel()->rows());
    const std::string bytes = core::writeExport(rows, format, toBytes(FileName), columnLanguages_,
                                                toBytes(QFileInfo(FileName).completeBaseName()));
    const QString shownName = QFileInfo(FileName).fileName();
    if (const auto written = core::writeFileAtomically(fileSystemName(FileName), bytes); !written) {
        reportFailure(core::text::editorExportFailure(toBytes(shownName), written.error()),
                      shownName);
        return;
    }
    setStatusText(fromBytes(core::text::editorExportStatus(rows.size(), toBytes(shownName))),
                  shownName);
}

} // namespace velix::dict
