#include "dict/DictUnit.h"

#include "core/FileIO.h"
#include "core/ImportGuess.h"
#include "core/KvtmlFormat.h"
#include "core/Messages.h"
#include "core/TableFormat.h"
#include "dict/DictGridView.h"
#include "dict/ImportPreviewDialog.h"
#include "fade/DialogFade.h"
#include "platform/Text.h"

#include "ui_DictUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>

// The icons live in a static library: its resources must be registered by
// name, and only from the global namespace.
static void initEditorResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velix::dict {

TDict* Dict = nullptr;
fade::FadeState DictFadeState;

namespace {

using platform::fileSystemName;
using platform::fromBytes;
using platform::toBytes;

QString fileStatus(const QString& fileName, std::string_view outcome) {
    return fromBytes(text::editorFileStatus(toBytes(fileName), outcome));
}

// The folder a file dialog starts in: that of the file named last, if any.
QString folderOf(const QString& fileName) {
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}

QString joinFilters(std::initializer_list<std::string_view> filters) {
    QStringList list;
    for (const std::string_view filter : filters)
        list.append(fromBytes(filter));
    return list.join(QStringLiteral(";;"));
}

// The status bar's one simple text. Where it is too long, the file name in it
// is shortened in the middle, never the words around it, so that the whole
// message ("не сохранен: ...") stays in view. Where the words around the name
// do not fit even beside an ellipsis alone (an import's account of skipped
// lines), shortening the name would buy nothing: it stays whole and the text
// ends in an ellipsis where the bar ends. The tooltip holds the whole text.
class StatusText : public QLabel {
  public:
    explicit StatusText(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // fileName: the part of text that may be shortened (empty: none).
    void setStatus(const QString& text, const QString& fileName) {
        fileName_ = fileName;
        setText(text);
        update();
    }

    // The text as the bar shows it at its present width.
    QString shown() const {
        const QString whole = text();
        const QFontMetrics metrics = fontMetrics();
        const int room = contentsRect().width();
        const qsizetype at = fileName_.isEmpty() ? -1 : whole.indexOf(fileName_);
        if (metrics.horizontalAdvance(whole) <= room || at < 0)
            return whole;
        const QString before = whole.left(at);
        const QString after = whole.mid(at + fileName_.size());
        const QString ellipsis(QChar(0x2026));
        const int nameRoom = room - metrics.horizontalAdvance(before + after);
        if (nameRoom < metrics.horizontalAdvance(ellipsis))
            return metrics.elidedText(whole, Qt::ElideRight, room);
        return before + metrics.elidedText(fileName_, Qt::ElideMiddle, nameRoom) + after;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         shown());
    }

  private:
    QString fileName_;
};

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

TDict::TDict(QAction* trayAboutMenu, AboutCommand about, QWidget* parent)
    : fade::FadingDialog(parent, DictFadeState, FormCloseFadeOutStart,
                         fade::FadingDialog::EscapeKey::DoesNothing),
      ui(std::make_unique<Ui::TDict>()), trayAboutMenu_(trayAboutMenu), about_(std::move(about)) {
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
    OpenDialog.request = {false,
                          fromBytes(text::EditorOpenDialogTitle),
                          joinFilters({text::EditorAllSupportedFilter, text::EditorFileFilter,
                                       text::EditorTableFilter, text::EditorKvtmlFilter}),
                          QStringLiteral("lofw"),
                          {},
                          {}};
    SaveDialog.request = {
        true,
        fromBytes(text::EditorSaveDialogTitle),
        joinFilters({text::EditorFileFilter, text::EditorTableFilter, text::EditorKvtmlFilter}),
        QStringLiteral("lofw"),
        {},
        {}};

    connectCommands();

    // The designed state: the title row and one empty data row.
    StringGrid()->gridModel()->setRows({DictRow{}});
    StringGrid()->setCurrentCell(0, DictGridModel::WordColumn);
    StringGrid()->setFocus();

    // An error here is reported and the window is still shown.
    platform::runGuarded(this, [this] { FormCreate(); });
}

TDict::~TDict() {
    // Nothing may open a cell editor in a window being destroyed.
    StringGrid()->stopEditing();
}

void TDict::done(int result) {
    // The cell being edited keeps its text; closing the window then moves
    // the focus without the grid opening an editor again.
    StringGrid()->stopEditing();
    fade::FadingDialog::done(result);
}

DictGridView* TDict::StringGrid() const {
    return ui->StringGrid;
}

void TDict::applyTexts() {
    setWindowTitle(fromBytes(text::EditorCaption));
    ui->FileItem->setTitle(fromBytes(text::EditorFileMenu));
    ui->EditItem->setTitle(fromBytes(text::EditorEditMenu));
    ui->HelpItem->setTitle(fromBytes(text::EditorHelpMenu));
    const std::pair<QAction*, std::string_view> items[] = {
        {ui->Newtem, text::EditorNewItem},        {ui->OpenItem, text::EditorOpenItem},
        {ui->SaveItem, text::EditorSaveItem},     {ui->SaveAsItem, text::EditorSaveAsItem},
        {ui->ExitItem, text::EditorExitItem},     {ui->InsertItem, text::EditorInsertItem},
        {ui->DeleteItem, text::EditorDeleteItem}, {ui->HelpContextItem, text::EditorHelpItem},
        {ui->AboutItem, text::EditorAboutItem},
    };
    for (const auto& [item, caption] : items)
        item->setText(fromBytes(caption));
    const std::pair<QToolButton*, QAction*> buttons[] = {
        {ui->NewButton, ui->Newtem},        {ui->OpenButton, ui->OpenItem},
        {ui->SpeedButton3, ui->SaveItem},   {ui->InsertButton, ui->InsertItem},
        {ui->DeleteButton, ui->DeleteItem}, {ui->SpeedButton6, ui->HelpContextItem},
        {ui->ExitButton, ui->ExitItem},
    };
    for (const auto& [button, item] : buttons) {
        const QString shortcut = item->shortcut().toString(QKeySequence::NativeText);
        button->setToolTip(shortcut.isEmpty()
                               ? item->text()
                               : item->text() + QStringLiteral(" (") + shortcut + QLatin1Char(')'));
    }
}

void TDict::connectCommands() {
    // Each command runs guarded: an error ends it in the standard error box
    // and the window goes on.
    auto guarded = [this](void (TDict::*handler)()) {
        return [this, handler] {
            platform::runGuarded(this, [this, handler] { (this->*handler)(); });
        };
    };
    const std::pair<QAction*, void (TDict::*)()> items[] = {
        {ui->Newtem, &TDict::NewtemClick},
        {ui->OpenItem, &TDict::OpenItemClick},
        {ui->SaveItem, &TDict::SaveItemClick},
        {ui->SaveAsItem, &TDict::SaveAsItemClick},
        {ui->ExitItem, &TDict::ExitItemClick},
        {ui->InsertItem, &TDict::InsertItemClick},
        {ui->DeleteItem, &TDict::DeleteItemClick},
        {ui->HelpContextItem, &TDict::HelpContextItemClick},
        {ui->AboutItem, &TDict::AboutItemClick},
    };
    for (const auto& [item, handler] : items) {
        connect(item, &QAction::triggered, this, guarded(handler));
        // The shortcuts belong to the window, not only to its menu bar.
        addAction(item);
    }
    // The menus' captions have no access keys: F10 opens the first menu, as
    // elsewhere on a Linux desktop, and the arrow keys go on from there.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this,
            [this] { ui->MainMenu->setActiveAction(ui->FileItem->menuAction()); });
    addAction(menuKey);
    // SpeedButton6 has no handler.
    const std::pair<QToolButton*, void (TDict::*)()> buttons[] = {
        {ui->NewButton, &TDict::NewButtonClick},
        {ui->OpenButton, &TDict::OpenButtonClick},
        {ui->SpeedButton3, &TDict::SpeedButton3Click},
        {ui->InsertButton, &TDict::InsertButtonClick},
        {ui->DeleteButton, &TDict::DeleteButtonClick},
        {ui->ExitButton, &TDict::ExitButtonClick},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QToolButton::clicked, this, guarded(handler));
}

QString TDict::shownStatusText() const {
    return static_cast<const StatusText*>(
               ui->StatusBar->findChild<QLabel*>(QStringLiteral("SimpleText")))
        ->shown();
}

void TDict::setStatusText(const QString& text, const QString& fileName, const QString& details) {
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

void TDict::FormCreate() {
    // 1. Fade in from opacity 5.
    Fade->StartFadeIn();
    // 2. While an about box of the tray is open, this window's About stays
    //    disabled for its whole life.
    if (trayAboutMenu_ && !trayAboutMenu_->isEnabled())
        ui->AboutItem->setEnabled(false);
}

// ---- commands ---------------------------------------------------------------

void TDict::NewtemClick() {
    const int column = std::max(StringGrid()->currentColumn(), 0);
    StringGrid()->gridModel()->setRows({DictRow{}});
    StringGrid()->setCurrentCell(0, column);
    OpenDialog.fileName.clear();
    columnLanguages_ = {};
    setStatusText(fromBytes(text::EditorNewStatus));
}

void TDict::OpenItemClick() {
    // The dialog starts at the current file, as it holds its name.
    OpenDialog.request.directory = OpenDialog.fileName;
    QString filter;
    const QString fileName = platform::askFileName(this, OpenDialog.request, &filter);
    if (fileName.isEmpty())
        return;
    // The dialog keeps the filter it was left with.
    OpenDialog.request.selectedFilter = filter;
    if (const interchange::Format format = interchange::formatForFileName(toBytes(fileName));
        format != interchange::Format::Dict) {
        ImportFile(fileName, format);
        return;
    }
    const auto opened = OpenDict(fileName);
    if (opened) {
        OpenDialog.fileName = fileName;
        columnLanguages_ = {};
        setStatusText(fileStatus(fileName, text::EditorOpenedStatus), fileName);
        return;
    }
    // A file that did not load does not become the current file: a later
    // Save would otherwise write this grid over it.
    switch (opened.error().kind) {
    case DictFailure::BadHeader:
        setStatusText(fileStatus(fileName, text::EditorNotADictStatus), fileName);
        break;
    case DictFailure::TooLarge:
        setStatusText(fileStatus(fileName, text::EditorTooLargeStatus));
        break;
    case DictFailure::OpenFailed:
        setStatusText(fileStatus(fileName, text::EditorNotOpenedStatus), fileName);
        break;
    }
}

void TDict::SaveItemClick() {
    if (OpenDialog.fileName.isEmpty()) {
        SaveAsItemClick();
        return;
    }
    const QString fileName = OpenDialog.fileName;
    const Status saved = SaveDict(fileName);
    setStatusText(
        fileStatus(fileName, saved ? text::EditorSavedStatus : text::EditorNotSavedStatus),
        fileName);
}

void TDict::SaveAsItemClick() {
    // The dialog keeps the name it was last given; the first time it starts
    // in the current file's folder.
    SaveDialog.request.directory =
        SaveDialog.fileName.isEmpty() ? folderOf(OpenDialog.fileName) : SaveDialog.fileName;
    QString filter;
    const QString fileName = platform::askFileName(this, SaveDialog.request, &filter);
    if (fileName.isEmpty())
        return;
    SaveDialog.fileName = fileName;
    SaveDialog.request.selectedFilter = filter;
    if (const interchange::Format format =
            interchange::formatForSaveAs(toBytes(fileName), toBytes(filter));
        format != interchange::Format::Dict) {
        ExportFile(fileName, format);
        return;
    }
    // The current file stays as it was.
    const Status saved = SaveDict(fileName);
    setStatusText(
        fileStatus(fileName, saved ? text::EditorSavedStatus : text::EditorNotSavedStatus),
        fileName);
}

void TDict::ExitItemClick() {
    // Comes back through FormClose, which turns it into the fade-out.
    close();
}

void TDict::InsertItemClick() {
    DictGridView* grid = StringGrid();
    grid->commitEditor();
    // The empty row takes the cursor's place; with no data rows it is the
    // only one.
    const int row = std::max(grid->currentRow(), 0);
    const int column = std::max(grid->currentColumn(), 0);
    grid->gridModel()->insertEmptyRow(row);
    grid->setCurrentCell(row, column);
}

void TDict::DeleteItemClick() {
    DictGridView* grid = StringGrid();
    DictGridModel* model = grid->gridModel();
    if (model->rowCount() == 0)
        return;
    grid->commitEditor();
    const int row = std::max(grid->currentRow(), 0);
    const int column = std::max(grid->currentColumn(), 0);
    model->removeRowAt(row);
    // The cursor stays on its row number, or on the new last row.
    grid->setCurrentCell(std::min(row, model->rowCount() - 1), column);
}

void TDict::HelpContextItemClick() {}

void TDict::AboutItemClick() {
    if (!about_)
        return;
    const TrayAboutGuard trayAbout(trayAboutMenu_);
    about_(this);
}

void TDict::NewButtonClick() {
    NewtemClick();
}
void TDict::OpenButtonClick() {
    OpenItemClick();
}
void TDict::SpeedButton3Click() {
    SaveItemClick();
}
void TDict::InsertButtonClick() {
    InsertItemClick();
}
void TDict::DeleteButtonClick() {
    DeleteItemClick();
}
void TDict::ExitButtonClick() {
    ExitItemClick();
}

// ---- file side
// ----------------------------------------------------------------

Result<void, DictError> TDict::OpenDict(const QString& FileName) {
    auto read = readDictForEditor(fileSystemName(FileName));
    if (!read) {
        switch (read.error().kind) {
        case DictFailure::BadHeader:
            platform::showMessage(this, text::dictHeaderMessage(toBytes(FileName)));
            break;
        case DictFailure::TooLarge:
            platform::showMessage(this, text::EditorTooLargeError);
            break;
        case DictFailure::OpenFailed:
            platform::showMessage(this, text::EditorOpenError);
            break;
        }
        return Failure{read.error()};
    }
    // The grid changes only now, after the whole file was read.
    StringGrid()->gridModel()->setRows(std::move(read).value());
    StringGrid()->setCurrentCell(0, DictGridModel::WordColumn);
    return {};
}

Status TDict::SaveDict(const QString& FileName) {
    StringGrid()->commitEditor();
    const Status saved = writeDict(fileSystemName(FileName), StringGrid()->gridModel()->rows());
    if (!saved)
        platform::showMessage(this, text::EditorSaveError);
    return saved;
}

void TDict::ImportFile(const QString& FileName, interchange::Format format) {
    const auto file = platform::readWholeFile(fileSystemName(FileName), EditorMaxFileBytes);
    if (!file && file.error().kind == platform::ReadFailure::TooLarge) {
        platform::showMessage(this, text::EditorTooLargeError);
        setStatusText(fileStatus(FileName, text::EditorTooLargeStatus));
        return;
    }
    if (!file) {
        platform::showMessage(this, text::EditorOpenError);
        setStatusText(fileStatus(FileName, text::EditorNotOpenedStatus), FileName);
        return;
    }
    // The status names the file without its folder: the counts and reasons
    // after the name are what the bar has room for.
    const QString shownName = QFileInfo(FileName).fileName();
    ImportPreviewDialog preview(*file, format, core::guessImportOptions(*file, format), shownName,
                                this);
    // A KVTML file that cannot be read gives no choice that could change it.
    if (format == interchange::Format::Kvtml && !preview.preview()) {
        reportFailure(interchange::importFailure(toBytes(shownName), preview.preview().error()),
                      shownName);
        return;
    }
    platform::execModal(&preview);
    // Escape: the grid, the file and the status stay as they were.
    if (preview.result() != QDialog::Accepted)
        return;
    interchange::Import read = preview.takeImport();
    const QString status = fromBytes(interchange::importStatusShort(read, toBytes(shownName)));
    const QString account = fromBytes(interchange::importStatus(read, toBytes(shownName)));
    columnLanguages_ = read.columnLanguages();
    StringGrid()->gridModel()->setRows(std::move(read.rows));
    StringGrid()->setCurrentCell(0, DictGridModel::WordColumn);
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

void TDict::reportFailure(const std::string& failure, const QString& fileName) {
    // The status bar keeps it; the box shows the whole reason, for which the
    // bar may have no room.
    setStatusText(fromBytes(failure), fileName);
    platform::showMessage(this, failure);
}

void TDict::ExportFile(const QString& FileName, interchange::Format format) {
    StringGrid()->commitEditor();
    const std::vector<DictRow>& rows = StringGrid()->gridModel()->rows();
    const std::string name = toBytes(FileName);
    const std::string bytes =
        format == interchange::Format::Kvtml
            ? interchange::writeKvtml(rows, columnLanguages_,
                                      toBytes(QFileInfo(FileName).completeBaseName()))
            : interchange::writeTable(rows, interchange::separatorForFileName(name));
    const QString shownName = QFileInfo(FileName).fileName();
    if (const auto written = platform::writeFileAtomically(fileSystemName(FileName), bytes);
        !written) {
        reportFailure(text::editorExportFailure(toBytes(shownName), written.error()), shownName);
        return;
    }
    setStatusText(fromBytes(text::editorExportStatus(rows.size(), toBytes(shownName))), shownName);
}

} // namespace velix::dict
