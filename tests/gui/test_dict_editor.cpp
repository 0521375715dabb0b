// The dictionary editor on the offscreen platform: its form, every command,
// the current-file rules, the grid's keyboard, the shortcuts, the About item,
// the status texts, byte-exact round trips and the fade.
#include "dict/DictUnit.h"

#include "core/DictFormat.h"
#include "core/FileIO.h"
#include "core/KvtmlFormat.h"
#include "core/Messages.h"
#include "core/TableFormat.h"
#include "dict/DictGridModel.h"
#include "dict/DictGridView.h"
#include "dict/ImportPreviewDialog.h"
#include "fade/DialogFade.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "support/DictBytes.h"
#include "support/FormTestAccess.h"
#include "support/Outcome.h"
#include "support/QtText.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velix::dict {
namespace {

using velix::testing::failureKind;
using velix::testing::fsName;
using velix::testing::q;
using velix::testing::reasonOf;
using velix::testing::unscramble;
using velix::testing::valueOr;

std::string fileBytes(const QString& path) {
    return velix::testing::valueOr(platform::readWholeFile(fsName(path)));
}

std::vector<DictRow> numberedRows(int count) {
    std::vector<DictRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({"word" + std::to_string(i), "перевод" + std::to_string(i)});
    return rows;
}

// The offscreen platform cannot set a window's opacity and says so at every
// fade step; that is no news to these tests.
void dropOpacityWarnings(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (!message.contains(QLatin1String("does not support setting window opacity")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class DictEditorTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qInstallMessageHandler(dropOpacityWarnings);
        platform::clearFileDialogSeam();
        platform::setMessageSink(
            [this](const platform::ShownMessage& message) { messages.push_back(message); });
        trayAbout = std::make_unique<QAction>(q(text::AboutMenu));
    }

    void TearDown() override {
        editor.reset();
        platform::setMessageSink(nullptr);
        platform::clearFileDialogSeam();
    }

    TDict& create(QAction* tray) {
        editor = std::make_unique<TDict>(tray, nullptr);
        return *editor;
    }
    TDict& create() { return create(trayAbout.get()); }

    // Shown and active, so that keys and shortcuts reach it as they would a
    // person's.
    void showActive() {
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        grid()->setFocus();
        grid()->ensureEditorOpen();
        QApplication::processEvents();
    }

    TDictTestAccess form() const { return {*editor}; }
    DictGridView* grid() const { return form().StringGrid(); }
    DictGridModel* model() const { return grid()->gridModel(); }
    const std::vector<DictRow>& rows() const { return model()->rows(); }
    void setRows(std::vector<DictRow> rows, int cursorRow = 0, int cursorColumn = 0) {
        model()->setRows(std::move(rows));
        grid()->setCurrentCell(cursorRow, cursorColumn);
    }

    QAction* item(const char* name) const { return editor->findChild<QAction*>(name); }
    QToolButton* button(const char* name) const { return editor->findChild<QToolButton*>(name); }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A copy of a tracked test file in this test's folder.
    QString fixture(const char* name) const {
        return QString::fromStdString(
            velix::testing::copyFixture(name, dir.path().toStdString()).string());
    }
    QString writeDictFile(const char* name, const std::vector<DictRow>& content) const {
        const QString file = path(name);
        EXPECT_EQ(reasonOf(platform::writeFileAtomically(fsName(file), buildDictFile(content))),
                  "");
        return file;
    }

    // Writes a dictionary of `count` numbered rows as current.lofw and opens
    // it through "Открыть", so that it is the current file.
    QString openCurrent(int count) {
        const QString current = writeDictFile("current.lofw", numberedRows(count));
        answer(current);
        form().OpenItemClick();
        return current;
    }

    // Confirms the next file dialog with this name ("" cancels it).
    static void answer(const QString& fileName) { platform::queueFileDialogAnswer(fileName); }

    // Acts on the next import preview once it is shown, as a person would
    // (by default Enter takes it); previewsShown counts the previews met.
    void onPreview(std::function<void(ImportPreviewDialog&)> act = {}) {
        QTimer::singleShot(0, editor.get(), [this, act] {
            auto* preview = editor->findChild<ImportPreviewDialog*>();
            if (preview == nullptr || !preview->isVisible())
                return;
            ++previewsShown;
            if (act) {
                act(*preview);
                return;
            }
            QTest::keyClick(preview, Qt::Key_Return);
        });
    }
    // Opens a file of another format through "Открыть" and its preview.
    void importFile(const QString& file, std::function<void(ImportPreviewDialog&)> act = {}) {
        answer(file);
        onPreview(std::move(act));
        form().OpenItemClick();
    }
    static std::size_t dialogsAsked() { return platform::fileDialogRequests().size(); }

    // What the open and save dialogs offer, the first filter the default.
    static QString openFilters() {
        return q(text::EditorAllSupportedFilter) + ";;" + q(text::EditorFileFilter) + ";;" +
               q(text::EditorTableFilter) + ";;" + q(text::EditorKvtmlFilter);
    }
    static QString saveFilters() {
        return q(text::EditorFileFilter) + ";;" + q(text::EditorTableFilter) + ";;" +
               q(text::EditorKvtmlFilter);
    }

    static QString status(const QString& file, std::string_view outcome) {
        return q(text::editorFileStatus(file.toUtf8().toStdString(), outcome));
    }

    // The key goes to whatever has the focus, as a person's would.
    static void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(keyCode), modifiers);
    }

    // Types text into the focused widget, one character per key press (the
    // test library's keyClicks takes Latin-1 only).
    static void typeText(const QString& text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }

    QTemporaryDir dir;
    std::vector<platform::ShownMessage> messages;
    std::unique_ptr<QAction> trayAbout;
    std::unique_ptr<TDict> editor;
    int previewsShown = 0;
};

// ---- the form ----------------------------------------------------------------

TEST_F(DictEditorTest, FreshWindowIsTheDesignedForm) {
    create();
    EXPECT_EQ(editor->windowTitle(), q(text::EditorCaption));
    EXPECT_EQ(editor->size(), QSize(450, 385));
    EXPECT_EQ(editor->minimumWidth(), 450);
    EXPECT_EQ(editor->maximumWidth(), 450);
    EXPECT_EQ(editor->minimumHeight(), 200);
    const Qt::WindowFlags flags = editor->windowFlags();
    EXPECT_EQ(editor->windowType(), Qt::Window) << "a window of its own in the task bar";
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(editor->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(editor->geometry().center().y() - screen.center().y()), 1);

    // One empty data row, no file, no status.
    EXPECT_EQ(rows(), std::vector<DictRow>{DictRow{}});
    EXPECT_TRUE(form().currentFileName().isEmpty());
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_EQ(grid()->currentRow(), 0);

    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(editor->findChild<QWidget*>("ToolBar")->height(), 26);
    EXPECT_EQ(editor->findChild<QStatusBar*>("StatusBar")->height(), 20);
    EXPECT_EQ(grid()->verticalHeader()->width(), 30);
    EXPECT_EQ(grid()->horizontalHeader()->sectionSize(0), 200);
    EXPECT_EQ(grid()->horizontalHeader()->sectionSize(1), 200);
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal).toString(), q(text::EditorWordTitle));
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), q(text::EditorTranslationTitle));
    EXPECT_EQ(model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_TRUE(grid()->showGrid());
    EXPECT_EQ(grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_NE(grid()->cellEditor(), nullptr) << "the editor is open on the current cell";
}

TEST_F(DictEditorTest, RowNumberColumnIsThirtyPixelsWhileTheNumbersFit) {
    create();
    editor->show();
    QApplication::processEvents();
    QHeaderView* numbers = grid()->verticalHeader();
    const QFontMetrics metrics(numbers->font());
    // The header draws its text inside a margin on either side.
    const int marginsPx = 2 * numbers->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (const int rowCount : {1, 99, 100, 1000, 9999}) {
        SCOPED_TRACE(rowCount);
        setRows(std::vector<DictRow>(static_cast<std::size_t>(rowCount)));
        QApplication::processEvents();
        const int neededPx = metrics.horizontalAdvance(QString::number(rowCount)) + marginsPx;
        if (neededPx <= 30)
            EXPECT_EQ(numbers->width(), 30);
        else
            EXPECT_EQ(numbers->width(), neededPx) << "wide enough for the number, no wider";
        // The word keeps its 200 pixels; the translation too, unless wider
        // numbers leave it less room, and then it fills the rest.
        EXPECT_EQ(grid()->horizontalHeader()->sectionSize(0), 200);
        const int restPx = grid()->viewport()->width() - 200;
        EXPECT_EQ(grid()->horizontalHeader()->sectionSize(1), std::min(200, restPx));
        if (numbers->width() == 30) {
            EXPECT_EQ(grid()->horizontalHeader()->sectionSize(1), 200);
        }
        // The cells start where the numbers end, also right after a change.
        EXPECT_EQ(grid()->viewport()->x(), numbers->geometry().right() + 1);
    }
    // Two-digit numbers fit in 30 pixels in any usual font.
    setRows(std::vector<DictRow>(99));
    EXPECT_EQ(numbers->width(), 30);
}

TEST_F(DictEditorTest, MenuItemsHaveTheirCaptionsShortcutsAndPictures) {
    create();
    struct Row {
        const char* name;
        std::string_view caption;
        const char* shortcut;
    };
    const Row table[] = {
        {"Newtem", text::EditorNewItem, "Ctrl+N"},
        {"OpenItem", text::EditorOpenItem, "Ctrl+O"},
        {"SaveItem", text::EditorSaveItem, "Ctrl+S"},
        {"SaveAsItem", text::EditorSaveAsItem, ""},
        {"ExitItem", text::EditorExitItem, ""},
        {"InsertItem", text::EditorInsertItem, "Ctrl+I"},
        {"DeleteItem", text::EditorDeleteItem, "Ctrl+D"},
        {"HelpContextItem", text::EditorHelpItem, "F1"},
        {"AboutItem", text::EditorAboutItem, ""},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QAction* action = item(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), q(row.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_TRUE(action->isEnabled());
    }
    // The three menus in order, with the separator before Exit.
    const auto titles = editor->findChild<QMenuBar*>("MainMenu")->actions();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0]->text(), q(text::EditorFileMenu));
    EXPECT_EQ(titles[1]->text(), q(text::EditorEditMenu));
    EXPECT_EQ(titles[2]->text(), q(text::EditorHelpMenu));
    const auto file = titles[0]->menu()->actions();
    ASSERT_EQ(file.size(), 6);
    EXPECT_TRUE(file[4]->isSeparator());
    EXPECT_EQ(file[5], item("ExitItem"));
}

TEST_F(DictEditorTest, ToolBarButtonsStandWhereTheFormPutsThem) {
    create();
    editor->show();
    QApplication::processEvents();
    struct Row {
        const char* name;
        int leftPx;
    };
    const Row table[] = {{"NewButton", 7},     {"OpenButton", 30},    {"SpeedButton3", 53},
                         {"InsertButton", 81}, {"DeleteButton", 104}, {"SpeedButton6", 132},
                         {"ExitButton", 155}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QToolButton* b = button(row.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->x(), row.leftPx);
        EXPECT_EQ(b->size(), QSize(23, 22));
        EXPECT_EQ(b->iconSize(), QSize(16, 16));
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_TRUE(b->autoRaise());
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    for (const char* divider : {"ToolButton1", "ToolButton2"})
        EXPECT_EQ(editor->findChild<QWidget*>(divider)->width(), 5) << divider;
}

// ---- New ---------------------------------------------------------------------

TEST_F(DictEditorTest, NewEmptiesTheGridAndForgetsTheFile) {
    struct Case {
        const char* name;
        std::vector<DictRow> before;
        bool openFileFirst;
    };
    const Case cases[] = {
        {"fresh window", {DictRow{}}, false},
        {"opened file of three rows", numberedRows(3), true},
        {"no data rows", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        if (c.openFileFirst) {
            answer(writeDictFile("new.lofw", c.before));
            form().OpenItemClick();
            ASSERT_FALSE(form().currentFileName().isEmpty());
        } else {
            setRows(c.before);
        }
        form().NewtemClick();
        EXPECT_EQ(rows(), std::vector<DictRow>{DictRow{}});
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_TRUE(form().currentFileName().isEmpty());
        EXPECT_EQ(form().statusText(), q(text::EditorNewStatus));
        EXPECT_TRUE(messages.empty());
        // Nothing current any more: Save asks for a name.
        answer({});
        form().SaveItemClick();
        EXPECT_TRUE(platform::fileDialogRequests().back().save);
        platform::clearFileDialogSeam();
    }
}

// ---- Open ----------------------------------------------------------------------

TEST_F(DictEditorTest, OpenLoadsTheFileAndMakesItCurrent) {
    create();
    const QString file = writeDictFile("words.lofw", numberedRows(3));
    answer(file);
    form().OpenButtonClick();

    ASSERT_EQ(dialogsAsked(), 1u);
    const platform::FileDialogRequest& asked = platform::fileDialogRequests().front();
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.filter, openFilters());
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("lofw"));

    EXPECT_EQ(rows(), numberedRows(3));
    EXPECT_EQ(form().currentFileName(), file);
    EXPECT_EQ(form().statusText(), status(file, text::EditorOpenedStatus));
    EXPECT_EQ(form().statusText(), QStringLiteral("Файл \"") + file + QStringLiteral("\" открыт."));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));

    EXPECT_EQ(editor->findChild<QLabel*>("SimpleText")->text(), form().statusText());

    // A dictionary of only its three header lines has no data rows.
    const QString headerOnly = path("header-only.lofw");
    ASSERT_EQ(reasonOf(platform::writeFileAtomically(
                  fsName(headerOnly), EncodeDictLine("Velix higher 1.6\n\r\n\r$\n\r"))),
              "");
    answer(headerOnly);
    form().OpenItemClick();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(grid()->currentRow(), -1);
    // Insert then gives one empty row.
    form().InsertItemClick();
    EXPECT_EQ(rows(), std::vector<DictRow>{DictRow{}});
}

TEST_F(DictEditorTest, FileNameInTheStatusBarIsPlainText) {
    create();
    showActive();
    // ".../<b>x</b>.lofw": a folder "<b>x<" holding "b>.lofw".
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("<b>x<")));
    const QString file = writeDictFile("<b>x</b>.lofw", numberedRows(1));
    ASSERT_TRUE(file.endsWith(QStringLiteral("/<b>x</b>.lofw")));
    answer(file);
    form().OpenItemClick();
    ASSERT_EQ(form().statusText(), status(file, text::EditorOpenedStatus));

    auto* label = editor->findChild<QLabel*>("SimpleText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), form().statusText());
    // The tooltip holds the whole text for a path cut short in the bar; Qt
    // takes a tooltip that looks like markup as rich text, so it must show
    // the name's characters as they are.
    const QString tip = label->toolTip();
    if (!tip.isEmpty()) {
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText(), form().statusText()) << tip.toStdString();
    }
}

TEST_F(DictEditorTest, StatusBarShortensTheFileNameNeverTheMessage) {
    create();
    showActive();
    // A long folder name: the whole text is far wider than the bar.
    const QString folder = QString(60, QLatin1Char('d'));
    ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    const QString file = dir.filePath(folder + QStringLiteral("/words.lofw"));
    ASSERT_EQ(reasonOf(platform::writeFileAtomically(fsName(file), buildDictFile(numberedRows(1)))),
              "");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    answer(file);
    form().OpenItemClick();
    form().SaveItemClick(); // the file is read-only: not saved
    ASSERT_EQ(form().statusText(), status(file, text::EditorNotSavedStatus));
    for (int width : {450, 300}) {
        SCOPED_TRACE(width);
        editor->resize(width, editor->height());
        QApplication::processEvents();
        const QString shown = form().shownStatusText();
        EXPECT_NE(shown, form().statusText()) << "the text is shortened";
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Файл \""))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\" ") + q(text::EditorNotSavedStatus)))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DictEditorTest, ImportStatusFitsTheBarAndTheTooltipHoldsTheWholeAccount) {
    create();
    showActive();
    importFile(fixture("table_spreadsheet.csv"));
    QApplication::processEvents();
    // The counts in full at the editor's width; the reasons were in the
    // preview, and are in the tooltip.
    const QString shown = form().shownStatusText();
    EXPECT_EQ(shown,
              QStringLiteral("Импортировано 4 строки из table_spreadsheet.csv; пропущено 2"));
    EXPECT_EQ(shown, form().statusText());
    const auto* label = editor->findChild<QLabel*>("SimpleText");
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    QTextDocument tip;
    tip.setHtml(label->toolTip());
    EXPECT_EQ(tip.toPlainText(),
              QStringLiteral("Импортировано 4 строки из table_spreadsheet.csv; пропущено 2: пустая "
                             "строка (1), нет перевода (1); в 1 строке больше двух столбцов, "
                             "взяты первые два"));
}

TEST_F(DictEditorTest, CancelledOpenChangesNothing) {
    create();
    setRows(numberedRows(2));
    answer({});
    form().OpenItemClick();
    EXPECT_EQ(dialogsAsked(), 1u);
    EXPECT_EQ(rows(), numberedRows(2));
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_TRUE(form().currentFileName().isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, RejectedOpenKeepsTheGridAndTheCurrentFileAndSaysSo) {
    struct Case {
        const char* name;
        std::function<QString(const DictEditorTest&)> file;
        std::function<std::string(const QString&)> message;
        std::string_view outcome;
    };
    const Case cases[] = {
        {"header of a newer format",
         [](const DictEditorTest& t) { return t.fixture("editor_not_a_dict.lofw"); },
         [](const QString& f) { return text::dictHeaderMessage(f.toUtf8().toStdString()); },
         text::EditorNotADictStatus},
        {"missing file", [](const DictEditorTest& t) { return t.path("missing.lofw"); },
         [](const QString&) { return std::string(text::EditorOpenError); },
         text::EditorNotOpenedStatus},
        {"a folder", [](const DictEditorTest& t) { return t.dir.path(); },
         [](const QString&) { return std::string(text::EditorOpenError); },
         text::EditorNotOpenedStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        messages.clear();
        const QString current = openCurrent(2);
        model()->setCell(0, 0, "edited");
        const std::vector<DictRow> grid = rows();

        const QString rejected = c.file(*this);
        const std::string rejectedBytes = fileBytes(rejected);
        answer(rejected);
        form().OpenItemClick();

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, platform::messageTextForDisplay(c.message(rejected)));
        EXPECT_EQ(rows(), grid) << "the grid stays as it was";
        EXPECT_EQ(form().statusText(), status(rejected, c.outcome));
        EXPECT_FALSE(form().statusText().endsWith(q(text::EditorOpenedStatus)));
        // The file that did not load is not current: Save writes the grid to
        // the file it came from and leaves the rejected one alone.
        EXPECT_EQ(form().currentFileName(), current);
        form().SaveItemClick();
        EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(current))), grid);
        EXPECT_EQ(fileBytes(rejected), rejectedBytes);
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, AFileBeyondTheSizeLimitIsRefusedBeforeItIsRead) {
    create();
    messages.clear();
    const QString current = openCurrent(2);
    const std::vector<DictRow> grid = rows();

    // A valid dictionary made sparse beyond the limit: its size costs nothing
    // on disk, and reading it would cost more than half a gigabyte.
    const QString big = writeDictFile("big.lofw", numberedRows(1));
    std::filesystem::resize_file(fsName(big), EditorMaxFileBytes + 1);
    answer(big);
    form().OpenItemClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, platform::messageTextForDisplay(text::EditorTooLargeError));
    EXPECT_EQ(rows(), grid);
    EXPECT_EQ(form().statusText(), status(big, text::EditorTooLargeStatus));
    EXPECT_EQ(form().currentFileName(), current);
    platform::clearFileDialogSeam();
}

// ---- Save and Save As ----------------------------------------------------------

TEST_F(DictEditorTest, SaveWithoutACurrentFileAsksEveryTime) {
    create();
    setRows({{"cat", "кошка"}});
    const QString first = path("first.lofw");
    answer(first);
    form().SpeedButton3Click();
    ASSERT_EQ(dialogsAsked(), 1u);
    EXPECT_TRUE(platform::fileDialogRequests()[0].save);
    EXPECT_EQ(platform::fileDialogRequests()[0].filter, saveFilters());
    EXPECT_EQ(platform::fileDialogRequests()[0].defaultSuffix, QStringLiteral("lofw"));
    EXPECT_EQ(unscramble(fileBytes(first)),
              std::string("Velix higher 1.6\n\r\n\r$\n\rcat#кошка\n\r"));
    EXPECT_EQ(form().statusText(), status(first, text::EditorSavedStatus));
    EXPECT_EQ(form().statusText(),
              QStringLiteral("Файл \"") + first + QStringLiteral("\" сохранен."));
    EXPECT_TRUE(form().currentFileName().isEmpty()) << "Save As keeps the current file";

    const QString second = path("second.lofw");
    answer(second);
    form().SaveItemClick();
    EXPECT_EQ(dialogsAsked(), 2u) << "no current file: asked again";
    EXPECT_EQ(fileBytes(second), fileBytes(first));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, SaveAsLeavesTheCurrentFileForSave) {
    create();
    const QString a = writeDictFile("a.lofw", numberedRows(2));
    const std::string aBefore = fileBytes(a);
    answer(a);
    form().OpenItemClick();
    model()->setCell(1, 1, "changed");

    const QString b = path("b.lofw");
    answer(b);
    form().SaveAsItemClick();
    EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(b))), rows());
    EXPECT_EQ(fileBytes(a), aBefore);
    EXPECT_EQ(form().statusText(), status(b, text::EditorSavedStatus));
    EXPECT_EQ(form().currentFileName(), a);

    model()->setCell(0, 0, "again");
    form().SaveItemClick();
    EXPECT_EQ(dialogsAsked(), 2u) << "Save asks nothing when there is a current file";
    EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(a))), rows());
    EXPECT_NE(valueOr(parseDictForEditor(fileBytes(b))), rows());
    EXPECT_EQ(form().statusText(), status(a, text::EditorSavedStatus));

    // A cancelled Save As writes nothing and leaves the status as it was.
    const QString statusBefore = form().statusText();
    answer({});
    form().SaveAsItemClick();
    EXPECT_EQ(form().statusText(), statusBefore);
    EXPECT_EQ(platform::fileDialogRequests().back().directory, b)
        << "the save dialog keeps the name it was given last";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, FailedSaveSaysSoAndLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        std::function<QString(const DictEditorTest&)> target;
    };
    const Case cases[] = {
        {"folder that does not exist",
         [](const DictEditorTest& t) { return t.path("no-such-folder/words.lofw"); }},
        {"read-only file",
         [](const DictEditorTest& t) {
             const QString file = t.writeDictFile("read-only.lofw", numberedRows(4));
             ::chmod(fsName(file).c_str(), 0444);
             return file;
         }},
        {"a folder in place of the file", [](const DictEditorTest& t) { return t.dir.path(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        messages.clear();
        setRows(numberedRows(1));
        const QString target = c.target(*this);
        const auto before = platform::readWholeFile(fsName(target));
        answer(target);
        form().SaveAsItemClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, q(text::EditorSaveError));
        EXPECT_EQ(form().statusText(), status(target, text::EditorNotSavedStatus));
        const auto after = platform::readWholeFile(fsName(target));
        EXPECT_EQ(failureKind(after), failureKind(before));
        EXPECT_EQ(valueOr(after), valueOr(before));
        // No temporary file is left beside it.
        EXPECT_LE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, SaveToACurrentFileThatBecameReadOnlySaysSoAndKeepsIt) {
    create();
    const QString file = openCurrent(3);
    ASSERT_EQ(form().currentFileName(), file);
    const std::string before = fileBytes(file);
    // The atomic writer refuses a target without a write bit, root included.
    ASSERT_EQ(::chmod(fsName(file).c_str(), 0444), 0);
    model()->setCell(0, 0, "changed");

    // What the status bar said when the message box came up.
    std::vector<QString> statusAtMessage;
    platform::setMessageSink([&](const platform::ShownMessage& message) {
        messages.push_back(message);
        statusAtMessage.push_back(form().statusText());
    });
    messages.clear();
    form().SaveItemClick();
    platform::setMessageSink(
        [this](const platform::ShownMessage& message) { messages.push_back(message); });

    EXPECT_EQ(dialogsAsked(), 1u) << "only the open dialog: Save asks for nothing";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, q(text::EditorSaveError));
    EXPECT_EQ(statusAtMessage[0], status(file, text::EditorOpenedStatus))
        << "the message comes before the status text";
    EXPECT_EQ(form().statusText(), status(file, text::EditorNotSavedStatus));
    EXPECT_EQ(fileBytes(file), before) << "the file keeps its old bytes";
    EXPECT_EQ(form().currentFileName(), file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left beside it";
    EXPECT_EQ(rows()[0][0], "changed") << "the grid keeps the edit";
}

// ---- Import and export ---------------------------------------------------------

TEST_F(DictEditorTest, OpenImportsOtherFormatsIntoTheGridAndNoFileIsCurrent) {
    struct Case {
        const char* file;
        std::vector<DictRow> rows;
        const char* status;
    };
    const Case cases[] = {
        // The header rows are guessed as such and taken as they are.
        {"table_spreadsheet.csv",
         {{"apple, green", "яблоко"},
          {"say \"hi\"", "сказать \"привет\""},
          {"two lines", "две строки"},
          {"cat", "кошка"}},
         "Импортировано 4 строки из table_spreadsheet.csv; пропущено 2"},
        {"table_cp1251.csv",
         {{"дом", "house"}, {"ёж", "hedgehog"}, {"«кавычки»", "quotes — dash"}},
         "Импортировано 3 строки из table_cp1251.csv"},
        {"table_anki.txt",
         {{"dog", "собака пёс"}, {"cat", "кошка & кот"}, {"a\ttab", "<tag> жж"}},
         "Импортировано 3 строки из table_anki.txt"},
        {"table_plain.tsv",
         {{"one", "один"}, {"two", "два"}, {"  three ", " три  "}},
         "Импортировано 3 строки из table_plain.tsv; пропущено 2"},
        {"vocab_three.kvtml",
         {{"house", "дом"}, {"cat <pet>", "кошка & кот"}},
         "Импортировано 2 строки из vocab_three.kvtml; пропущено 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        create();
        const QString current = openCurrent(2);
        ASSERT_EQ(form().currentFileName(), current);

        const QString file = fixture(c.file);
        const std::string before = fileBytes(file);
        answer(file);
        previewsShown = 0;
        onPreview();
        form().OpenButtonClick();
        EXPECT_EQ(previewsShown, 1) << "every import shows what it will take first";
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_EQ(form().statusText(), QString::fromUtf8(c.status));
        EXPECT_TRUE(form().currentFileName().isEmpty()) << "an imported file is never current";
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(fileBytes(current), buildDictFile(numberedRows(2))) << "nothing was saved";
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, DamagedOrEmptyImportKeepsTheGridAndTheCurrentFileAndSaysWhy) {
    // A KVTML file that cannot be read offers no choice: said at once.
    create();
    const QString current = openCurrent(2);
    model()->setCell(0, 0, "edited");
    const std::vector<DictRow> grid = rows();
    previewsShown = 0;
    importFile(fixture("vocab_broken.kvtml"));
    EXPECT_EQ(previewsShown, 0);
    const QString broken = QStringLiteral("Не удалось импортировать vocab_broken.kvtml: файл "
                                          "KVTML повреждён: ошибка XML в строке 6, столбце 7");
    EXPECT_EQ(rows(), grid);
    EXPECT_EQ(form().statusText(), broken);
    EXPECT_EQ(form().currentFileName(), current);
    // The bar may have no room for the reason: a box shows it whole.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, broken);
    messages.clear();

    // A table shows why in its preview, where another separator or encoding
    // may still make rows of it; nothing is taken, and Escape leaves all as
    // it was.
    struct Case {
        const char* file;
        const char* account;
    };
    const Case cases[] = {
        {"table_binary.csv", "Не удалось импортировать table_binary.csv: это не текстовый файл: в "
                             "нём есть нулевые байты"},
        {"table_one_column.txt", "Не удалось импортировать table_one_column.txt: в файле нет ни "
                                 "одной строки для словаря; пропущено 3: нет перевода"},
        {"table_empty.csv",
         "Не удалось импортировать table_empty.csv: в файле нет ни одной строки для словаря"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString before = form().statusText();
        importFile(fixture(c.file), [&](ImportPreviewDialog& preview) {
            ImportPreviewDialogTestAccess shown{preview};
            EXPECT_EQ(shown.accountLabel()->text(), QString::fromUtf8(c.account));
            EXPECT_FALSE(shown.takeButton()->isEnabled());
            QTest::keyClick(&preview, Qt::Key_Return);
            EXPECT_TRUE(preview.isVisible()) << "Enter takes nothing";
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        EXPECT_EQ(rows(), grid);
        EXPECT_EQ(form().statusText(), before);
        EXPECT_EQ(form().currentFileName(), current);
        EXPECT_TRUE(messages.empty());
        platform::clearFileDialogSeam();
    }
    // A file that cannot be read at all is reported as for a dictionary.
    create();
    const QString missing = path("missing.csv");
    answer(missing);
    form().OpenItemClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, q(text::EditorOpenError));
    EXPECT_EQ(form().statusText(), status(missing, text::EditorNotOpenedStatus));
    EXPECT_EQ(rows(), std::vector<DictRow>{DictRow{}});
}

TEST_F(DictEditorTest, SaveAfterImportAsksForANameAndWritesADictionary) {
    create();
    const QString table = fixture("table_plain.tsv");
    const std::string tableBytes = fileBytes(table);
    importFile(table);
    const std::vector<DictRow> imported = rows();

    const QString saved = path("saved.lofw");
    answer(saved);
    form().SpeedButton3Click();
    ASSERT_EQ(dialogsAsked(), 2u) << "Save asks for a name";
    const platform::FileDialogRequest& asked = platform::fileDialogRequests().back();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.directory, path("table_plain.lofw"))
        << "a dictionary of the same name beside the imported file";
    EXPECT_TRUE(asked.selectedFilter.isEmpty()) << "the program's own format first";
    EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(saved))), imported);
    EXPECT_EQ(fileBytes(table), tableBytes);
    EXPECT_EQ(form().statusText(), status(saved, text::EditorSavedStatus));
}

TEST_F(DictEditorTest, KvtmlExportKeepsTheLanguagesOfTheImportedFile) {
    create();
    // German as the word, Russian as the translation, chosen in the preview.
    importFile(fixture("vocab_three.kvtml"), [](ImportPreviewDialog& preview) {
        ImportPreviewDialogTestAccess shown{preview};
        shown.wordColumnBox()->setCurrentIndex(2);
        QTest::keyClick(&preview, Qt::Key_Return);
    });
    ASSERT_EQ(rows(), (std::vector<DictRow>{{"Haus", "дом"}, {"Katze", "кошка & кот"}}));
    model()->setCell(0, 1, "здание"); // the same grid, edited
    const QString exported = path("out.kvtml");
    answer(exported);
    form().SaveAsItemClick();
    const auto read = interchange::readKvtml(fileBytes(exported));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->columnLanguages(),
              (interchange::ColumnLanguages{interchange::ColumnLanguage{"Deutsch", "de"},
                                            interchange::ColumnLanguage{"Русский", "ru"}}));
    EXPECT_EQ(read->rows[0], (DictRow{"Haus", "здание"}));

    // Another grid: today's names, and nothing asked.
    form().NewtemClick();
    answer(exported);
    form().SaveAsItemClick();
    EXPECT_EQ(dialogsAsked(), 3u);
    EXPECT_EQ(interchange::readKvtml(fileBytes(exported))->columnLanguages(),
              (interchange::ColumnLanguages{interchange::ColumnLanguage{"Слово", ""},
                                            interchange::ColumnLanguage{"Перевод", ""}}));
    // A table without names gives none either.
    importFile(fixture("table_plain.tsv"));
    answer(exported);
    form().SaveAsItemClick();
    EXPECT_EQ(interchange::readKvtml(fileBytes(exported))->columnNames,
              (interchange::Row{"Слово", "Перевод"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, SaveAsWritesTheFormatOfTheNameOrTheChosenFilter) {
    enum class Written { Dict, Comma, Tab, Kvtml };
    struct Case {
        const char* name;
        std::string_view filter; // empty: the dialog's first
        Written written;
        const char* status;
    };
    const Case cases[] = {
        {"out.csv", {}, Written::Comma, "Экспортировано 3 строки в out.csv"},
        {"out.TSV", {}, Written::Tab, "Экспортировано 3 строки в out.TSV"},
        {"out.txt", text::EditorKvtmlFilter, Written::Tab, "Экспортировано 3 строки в out.txt"},
        {"out.kvtml", {}, Written::Kvtml, "Экспортировано 3 строки в out.kvtml"},
        {"out", text::EditorTableFilter, Written::Tab, "Экспортировано 3 строки в out"},
        {"out", text::EditorKvtmlFilter, Written::Kvtml, "Экспортировано 3 строки в out"},
        {"out.lofw", text::EditorTableFilter, Written::Dict, nullptr},
        {"out.dict", {}, Written::Dict, nullptr},
    };
    const std::vector<DictRow> grid = {
        {"apple, green", "яблоко"}, {"say \"hi\"", "tab\there"}, {"<b>", "&amp;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::string(c.filter));
        create();
        const QString current = openCurrent(2);
        setRows(grid);

        const QString target = path(c.name);
        platform::queueFileDialogAnswer(target, q(c.filter));
        form().SaveAsItemClick();
        const std::string bytes = fileBytes(target);
        switch (c.written) {
        case Written::Dict:
            EXPECT_EQ(valueOr(parseDictForEditor(bytes)), grid);
            break;
        case Written::Comma:
        case Written::Tab: {
            const auto read = interchange::readTable(bytes);
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read->separator, c.written == Written::Comma ? ',' : '\t');
            EXPECT_EQ(read->rows, grid);
            break;
        }
        case Written::Kvtml: {
            const auto read = interchange::readKvtml(bytes);
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read->rows, grid);
            EXPECT_NE(bytes.find("<title>out</title>"), std::string::npos);
            break;
        }
        }
        EXPECT_EQ(form().statusText(),
                  c.status ? QString::fromUtf8(c.status) : status(target, text::EditorSavedStatus));
        // The current file stays: Save writes the grid to it, as a dictionary.
        EXPECT_EQ(form().currentFileName(), current);
        form().SaveItemClick();
        EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(current))), grid);
        EXPECT_TRUE(messages.empty());
        std::filesystem::remove(fsName(target));
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, SaveDialogKeepsTheFilterItWasLeftWith) {
    create();
    setRows(numberedRows(1));
    platform::queueFileDialogAnswer(path("out.kvtml"), q(text::EditorKvtmlFilter));
    form().SaveAsItemClick();
    answer({});
    form().SaveAsItemClick();
    ASSERT_EQ(dialogsAsked(), 2u);
    EXPECT_TRUE(platform::fileDialogRequests()[0].selectedFilter.isEmpty());
    EXPECT_EQ(platform::fileDialogRequests()[0].filter, saveFilters());
    EXPECT_EQ(platform::fileDialogRequests()[1].selectedFilter, q(text::EditorKvtmlFilter));
    EXPECT_EQ(platform::fileDialogRequests()[1].directory, path("out.kvtml"));
}

TEST_F(DictEditorTest, FailedExportSaysWhyInTheBarAndInABoxAndLeavesNoFile) {
    create();
    setRows(numberedRows(1));
    const QString target = path("no-such-folder/out.csv");
    answer(target);
    form().SaveAsItemClick();
    EXPECT_TRUE(
        form().statusText().startsWith(QStringLiteral("Не удалось экспортировать out.csv: ")))
        << form().statusText().toStdString();
    EXPECT_GT(form().statusText().size(),
              QStringLiteral("Не удалось экспортировать out.csv: ").size())
        << "with the reason";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, form().statusText());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// ---- Insert and Delete ----------------------------------------------------------

TEST_F(DictEditorTest, InsertPutsAnEmptyRowAtTheCursor) {
    const DictRow empty{};
    const std::vector<DictRow> five = numberedRows(5);
    struct Case {
        const char* name;
        std::vector<DictRow> before;
        int cursorRow;
        std::vector<DictRow> after;
    };
    const Case cases[] = {
        {"five rows, cursor on row 3",
         five,
         2,
         {five[0], five[1], empty, five[2], five[3], five[4]}},
        {"cursor on row 1", five, 0, {empty, five[0], five[1], five[2], five[3], five[4]}},
        {"cursor on the last row", five, 4, {five[0], five[1], five[2], five[3], empty, five[4]}},
        {"no data rows", {}, -1, {empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(c.before, c.cursorRow, 1);
        form().InsertItemClick();
        EXPECT_EQ(rows(), c.after);
        EXPECT_EQ(grid()->currentRow(), std::max(c.cursorRow, 0)) << "the cursor is on the new row";
        EXPECT_NE(grid()->cellEditor(), nullptr);
        EXPECT_EQ(
            model()->headerData(static_cast<int>(c.after.size()) - 1, Qt::Vertical).toString(),
            QString::number(c.after.size()));
    }
}

TEST_F(DictEditorTest, DeleteRemovesTheCursorRow) {
    const std::vector<DictRow> five = numberedRows(5);
    struct Case {
        const char* name;
        std::vector<DictRow> before;
        int cursorRow;
        std::vector<DictRow> after;
        int cursorAfter;
    };
    const Case cases[] = {
        {"five rows, cursor on row 3", five, 2, {five[0], five[1], five[3], five[4]}, 2},
        {"cursor on the last row", five, 4, {five[0], five[1], five[2], five[3]}, 3},
        {"the only row", {five[0]}, 0, {}, -1},
        {"no data rows", {}, -1, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(c.before, c.cursorRow);
        form().DeleteItemClick();
        EXPECT_EQ(rows(), c.after);
        EXPECT_EQ(grid()->currentRow(), c.cursorAfter);
    }
}

TEST_F(DictEditorTest, DeleteFromTheTranslationColumnAddsNoRowBack) {
    // The cell editor has the focus, in the translation column of the last
    // row: removing the row hides it, and no Tab may come of that.
    const DictRow one{"w1", "t1"}, two{"w2", "t2"};
    struct Case {
        const char* name;
        std::vector<DictRow> before;
        int cursorRow;
        int key; // 0: the tool button
        std::vector<DictRow> after;
    };
    const Case cases[] = {
        {"last row, Ctrl+D", {one, two}, 1, Qt::Key_D, {one}},
        {"last row, tool button", {one, two}, 1, 0, {one}},
        {"the only row, Ctrl+D", {one}, 0, Qt::Key_D, {}},
        {"the only row, tool button", {one}, 0, 0, {}},
        {"first of two rows, Ctrl+D", {one, two}, 0, Qt::Key_D, {two}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(c.before, c.cursorRow, DictGridModel::TranslationColumn);
        showActive();
        ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
        if (c.key != 0)
            key(c.key, Qt::ControlModifier);
        else
            QTest::mouseClick(button("DeleteButton"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(rows(), c.after);
        if (!c.after.empty()) {
            EXPECT_NE(grid()->cellEditor(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), grid()->cellEditor())
                << "typing goes on in the cell under the cursor";
        }
        const QString file = path("deleted.lofw");
        answer(file);
        form().SaveAsItemClick();
        EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(file))),
                  c.after.empty() ? std::vector<DictRow>{DictRow{}} : c.after);
    }
}

TEST_F(DictEditorTest, HighlightedCellIsTheEditedOneAfterInsertAndOpen) {
    const QString file = writeDictFile("words.lofw", numberedRows(3));
    struct Case {
        const char* name;
        int key;
    };
    const Case cases[] = {{"Ctrl+I", Qt::Key_I}, {"Ctrl+O", Qt::Key_O}, {"Ctrl+N", Qt::Key_N}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(numberedRows(3), 1, DictGridModel::TranslationColumn);
        showActive();
        answer(file);
        key(c.key, Qt::ControlModifier);
        QApplication::processEvents();
        platform::clearFileDialogSeam();
        const QModelIndex current = grid()->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(grid()->selectionModel()->selectedIndexes(), QModelIndexList{current});
        ASSERT_NE(grid()->cellEditor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), grid()->cellEditor());
    }
}

TEST_F(DictEditorTest, DeletingTheOnlyRowSavesOneEmptyEntryLine) {
    create();
    setRows({{"only", "один"}});
    form().DeleteButtonClick();
    ASSERT_TRUE(rows().empty());
    const QString file = path("nothing.lofw");
    answer(file);
    form().SaveAsItemClick();
    EXPECT_EQ(unscramble(fileBytes(file)), std::string("Velix higher 1.6\n\r\n\r$\n\r\n\r"));
    // Read back, that empty line is one empty row.
    answer(file);
    form().OpenItemClick();
    EXPECT_EQ(rows(), std::vector<DictRow>{DictRow{}});
}

// ---- the grid's keyboard ----------------------------------------------------------

TEST_F(DictEditorTest, TypedTextIsInTheGridAtOnce) {
    create();
    showActive();
    ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
    typeText(QStringLiteral("cat"));
    key(Qt::Key_Tab);
    typeText(QStringLiteral("кошка"));
    // Still in the cell: a command sees what the user sees.
    EXPECT_EQ(rows(), (std::vector<DictRow>{{"cat", "кошка"}}));
    const QString file = path("typed.lofw");
    answer(file);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(file))),
              (std::vector<DictRow>{{"cat", "кошка"}}));
}

TEST_F(DictEditorTest, TabEnterAndDownMoveFromCellToCell) {
    create();
    setRows(numberedRows(2));
    showActive();
    struct Step {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int row;
        int column;
        int rowCount;
    };
    const Step steps[] = {
        {"Tab to the translation", Qt::Key_Tab, Qt::NoModifier, 0, 1, 2},
        {"Tab to the next row", Qt::Key_Tab, Qt::NoModifier, 1, 0, 2},
        {"Shift+Tab back", Qt::Key_Backtab, Qt::ShiftModifier, 0, 1, 2},
        {"Enter like Tab", Qt::Key_Return, Qt::NoModifier, 1, 0, 2},
        {"Up", Qt::Key_Up, Qt::NoModifier, 0, 0, 2},
        {"Down inside the grid adds nothing", Qt::Key_Down, Qt::NoModifier, 1, 0, 2},
        {"Down on the last row appends one", Qt::Key_Down, Qt::NoModifier, 2, 0, 3},
        {"and again", Qt::Key_Down, Qt::NoModifier, 3, 0, 4},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, 3, 1, 4},
        {"Tab from the last cell appends one", Qt::Key_Tab, Qt::NoModifier, 4, 0, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        key(step.key, step.modifiers);
        EXPECT_EQ(grid()->currentRow(), step.row);
        EXPECT_EQ(grid()->currentColumn(), step.column);
        EXPECT_EQ(model()->rowCount(), step.rowCount);
        EXPECT_NE(grid()->cellEditor(), nullptr) << "the editor follows the cursor";
        EXPECT_EQ(QApplication::focusWidget(), grid()->cellEditor());
    }
    // The appended rows are empty; the old ones untouched.
    EXPECT_EQ(rows()[0], numberedRows(2)[0]);
    EXPECT_EQ(rows()[4], DictRow{});
    // Shift+Tab from the first cell stays there.
    grid()->setCurrentCell(0, 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(grid()->currentColumn(), 0);
}

TEST_F(DictEditorTest, PastedLineBreaksDoNotSplitTheEntry) {
    create();
    setRows({{"", ""}, {"next", "следующий"}});
    showActive();
    QGuiApplication::clipboard()->setText(QStringLiteral("two\r\nlines\nand\rmore"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rows()[0][0], "two lines and more");
    const QString file = path("pasted.lofw");
    answer(file);
    form().SaveAsItemClick();
    EXPECT_EQ(valueOr(parseDictForEditor(fileBytes(file))), rows()) << "still two entries";
}

TEST_F(DictEditorTest, EscapeGivesTheCellItsTextBackAndKeepsTheWindow) {
    create();
    setRows({{"dog", "собака"}});
    showActive();
    key(Qt::Key_End); // the editor opens with its text selected
    typeText(QStringLiteral("gy"));
    EXPECT_EQ(rows()[0][0], "doggy");
    key(Qt::Key_Escape);
    EXPECT_EQ(rows()[0][0], "dog");
    auto* cell = qobject_cast<QLineEdit*>(grid()->cellEditor());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), QStringLiteral("dog"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(DictFadeState.FadeIn) << "Escape is no close request";

    // With no cell to edit, Escape reaches the window and still does nothing.
    form().DeleteItemClick();
    grid()->setFocus();
    key(Qt::Key_Escape);
    EXPECT_TRUE(DictFadeState.FadeIn);
}

TEST_F(DictEditorTest, MouseDragSelectsARangeOfCells) {
    struct Cell {
        int row;
        int column;
    };
    struct Case {
        const char* name;
        Cell path[3]; // pressed on the first, dragged over the others
        int rowCount;
        int columnCount;
    };
    const Case cases[] = {
        {"down one column", {{1, 0}, {2, 0}, {3, 0}}, 3, 1},
        {"across and down", {{1, 0}, {1, 1}, {2, 1}}, 2, 2},
        {"upwards", {{3, 1}, {2, 1}, {1, 1}}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(numberedRows(5));
        showActive();
        QWidget* area = grid()->viewport();
        auto at = [&](const Cell& cell) {
            return grid()->visualRect(model()->index(cell.row, cell.column)).center();
        };
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at(c.path[0]));
        ASSERT_NE(grid()->cellEditor(), nullptr) << "the editor opens on the pressed cell";
        QTest::mouseMove(area, at(c.path[1]));
        QTest::mouseMove(area, at(c.path[2]));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at(c.path[2]));

        const int top = std::min(c.path[0].row, c.path[2].row);
        const int left = std::min(c.path[0].column, c.path[2].column);
        std::vector<std::pair<int, int>> expected;
        for (int r = top; r < top + c.rowCount; ++r)
            for (int col = left; col < left + c.columnCount; ++col)
                expected.emplace_back(r, col);
        std::vector<std::pair<int, int>> selected;
        for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
            selected.emplace_back(index.row(), index.column());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, expected);
        // The cursor and its editor follow the pointer; no text changed.
        EXPECT_EQ(grid()->currentRow(), c.path[2].row);
        EXPECT_EQ(grid()->currentColumn(), c.path[2].column);
        EXPECT_NE(grid()->cellEditor(), nullptr);
        EXPECT_EQ(rows(), numberedRows(5));
    }
}

// ---- shortcuts and tool buttons ------------------------------------------------------

TEST_F(DictEditorTest, ShortcutsAndToolButtonsRunTheirCommands) {
    struct Case {
        const char* name;
        int key; // 0: click the button instead
        Qt::KeyboardModifiers modifiers;
        const char* button;
        std::size_t rowCount;
        std::size_t dialogs;
        bool saveDialog;
        std::string_view status;
    };
    const Case cases[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, nullptr, 1, 0, false, text::EditorNewStatus},
        {"NewButton", 0, Qt::NoModifier, "NewButton", 1, 0, false, text::EditorNewStatus},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, nullptr, 3, 1, false, {}},
        {"OpenButton", 0, Qt::NoModifier, "OpenButton", 3, 1, false, {}},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, nullptr, 3, 1, true, {}},
        {"SpeedButton3", 0, Qt::NoModifier, "SpeedButton3", 3, 1, true, {}},
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, nullptr, 4, 0, false, {}},
        {"InsertButton", 0, Qt::NoModifier, "InsertButton", 4, 0, false, {}},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, nullptr, 2, 0, false, {}},
        {"DeleteButton", 0, Qt::NoModifier, "DeleteButton", 2, 0, false, {}},
        {"F1 does nothing", Qt::Key_F1, Qt::NoModifier, nullptr, 3, 0, false, {}},
        {"SpeedButton6 does nothing", 0, Qt::NoModifier, "SpeedButton6", 3, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(numberedRows(3), 1, 0);
        showActive();
        ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
        platform::clearFileDialogSeam();
        answer({}); // a dialog, if one opens, is cancelled
        if (c.key != 0)
            key(c.key, c.modifiers);
        else
            QTest::mouseClick(button(c.button), Qt::LeftButton);
        EXPECT_EQ(rows().size(), c.rowCount);
        EXPECT_EQ(dialogsAsked(), c.dialogs);
        if (c.dialogs > 0) {
            EXPECT_EQ(platform::fileDialogRequests()[0].save, c.saveDialog);
        }
        EXPECT_EQ(form().statusText(), q(c.status));
        EXPECT_TRUE(messages.empty());
        if (c.rowCount == 3 && c.dialogs == 0) {
            EXPECT_EQ(rows(), numberedRows(3));
        }
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, F10OpensTheFileMenuAndTheArrowsGoOn) {
    create();
    setRows(numberedRows(3), 1, 0);
    showActive();
    auto* bar = editor->findChild<QMenuBar*>(QStringLiteral("MainMenu"));
    ASSERT_NE(bar, nullptr);
    key(Qt::Key_F10);
    ASSERT_NE(bar->activeAction(), nullptr);
    EXPECT_EQ(bar->activeAction()->text(), QStringLiteral("Файл"));
    QMenu* menu = bar->activeAction()->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Right goes on to "Правка"; Escape closes the menu and nothing else.
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_NE(bar->activeAction(), nullptr);
    EXPECT_EQ(bar->activeAction()->text(), QStringLiteral("Правка"));
    QTest::keyClick(bar->activeAction()->menu(), Qt::Key_Escape);
    EXPECT_EQ(rows(), numberedRows(3));
    EXPECT_TRUE(editor->isVisible());
}

// ---- About ------------------------------------------------------------------------

TEST_F(DictEditorTest, AboutItemFollowsTheTrayItemAtCreation) {
    struct Case {
        const char* name;
        bool hasTrayItem;
        bool trayEnabled;
        bool aboutEnabled;
    };
    const Case cases[] = {
        {"tray item enabled", true, true, true},
        {"tray item disabled (its about box is open)", true, false, false},
        {"no tray item", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trayAbout->setEnabled(c.trayEnabled);
        create(c.hasTrayItem ? trayAbout.get() : nullptr);
        EXPECT_EQ(item("AboutItem")->isEnabled(), c.aboutEnabled);
        // It stays so for the window's life, whatever the tray does later.
        trayAbout->setEnabled(true);
        QApplication::processEvents();
        EXPECT_EQ(item("AboutItem")->isEnabled(), c.aboutEnabled);
    }
}

TEST_F(DictEditorTest, AboutRunsTheGivenCommandAndGreysTheTrayItemMeanwhile) {
    std::vector<QWidget*> owners;
    bool trayEnabledMeanwhile = true;
    editor = std::make_unique<TDict>(trayAbout.get(), [&](QWidget* owner) {
        owners.push_back(owner);
        trayEnabledMeanwhile = trayAbout->isEnabled();
        throw std::runtime_error("the box failed");
    });
    item("AboutItem")->trigger();
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], editor.get()) << "the box belongs to the editor";
    EXPECT_FALSE(trayEnabledMeanwhile);
    EXPECT_TRUE(trayAbout->isEnabled()) << "enabled again afterwards, even after an error";
    EXPECT_EQ(messages.size(), 1u) << "the error is shown in the standard error box";
    EXPECT_TRUE(item("AboutItem")->isEnabled());

    editor = std::make_unique<TDict>(trayAbout.get(), nullptr);
    item("AboutItem")->trigger(); // no command: nothing happens
    EXPECT_TRUE(trayAbout->isEnabled());
}

// ---- bytes and round trips ------------------------------------------------------------

TEST_F(DictEditorTest, CellsNotEditedKeepTheirBytes) {
    create();
    showActive();
    const QString source = fixture("editor_bytes.lofw");
    answer(source);
    form().OpenItemClick();
    ASSERT_EQ(rows().size(), 5u);
    EXPECT_EQ(rows()[1][0], "caf\xe9");
    EXPECT_EQ(rows()[2][0].size(), 1000u);
    // Walk through every cell with the editor open on each.
    grid()->setCurrentCell(0, 0);
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Tab);
    form().DeleteItemClick(); // the row that Tab appended at the end
    ASSERT_EQ(rows().size(), 5u);
    const QString copy = path("copy.lofw");
    answer(copy);
    form().SaveAsItemClick();
    EXPECT_EQ(fileBytes(copy), fileBytes(source)) << "byte for byte, invalid UTF-8 included";

    // Editing one cell converts only that cell.
    grid()->setCurrentCell(1, 1);
    key(Qt::Key_End);
    typeText(QStringLiteral("!"));
    std::vector<DictRow> expected = valueOr(parseDictForEditor(fileBytes(source)));
    expected[1][1] =
        QString::fromUtf8(expected[1][1].data()).append(QLatin1Char('!')).toUtf8().toStdString();
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(rows()[1][0], "caf\xe9");
}

TEST_F(DictEditorTest, LongCellSurvivesItsEditor) {
    create();
    showActive();
    const std::string longCell(100000, 'w');
    setRows({{longCell, "x"}, {"a", "b"}});
    auto* cell = qobject_cast<QLineEdit*>(grid()->cellEditor());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text().size(), 100000);
    key(Qt::Key_Down);
    typeText(QStringLiteral("c"));
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(rows()[0][0], longCell);
}

TEST_F(DictEditorTest, GridWrittenAndReadBackGivesTheSameRows) {
    create();
    // 100 000 rows, every hundredth with cells of 1 000 bytes.
    std::vector<DictRow> big;
    big.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        if (i % 100 == 0)
            big.push_back(
                {std::string(1000, static_cast<char>('a' + i % 26)), std::string(998, 'z') + "ё"});
        else
            big.push_back({"слово" + std::to_string(i), "word " + std::to_string(i)});
    }
    big.push_back({"", ""});
    big.push_back({"", "translation only"});
    setRows(big);
    const QString file = path("big.lofw");
    ASSERT_EQ(reasonOf(form().SaveDict(file)), "");
    EXPECT_TRUE(valueOr(readDictForEditor(fsName(file))) == big);

    form().NewtemClick();
    ASSERT_EQ(reasonOf(form().OpenDict(file)), "");
    EXPECT_TRUE(rows() == big) << "every row and every byte, no cap and no cut";
    EXPECT_EQ(model()->headerData(100001, Qt::Vertical).toString(), QStringLiteral("100002"));
    EXPECT_GT(grid()->verticalHeader()->width(), 30) << "six-digit row numbers fit";
    EXPECT_TRUE(messages.empty());
}

// ---- fade --------------------------------------------------------------------------------

TEST_F(DictEditorTest, FadesInAtCreationAndOutOnClose) {
    create();
    EXPECT_NEAR(editor->windowOpacity(), 5.0 / 255.0, 0.01);
    EXPECT_TRUE(form().FadeTimer()->enabled());
    EXPECT_FALSE(DictFadeState.CloseAllowed);
    editor->show();
    form().FadeTimer()->setEnabled(false); // the test ticks by hand

    // Exit asks the window to close; the close is refused and fades out from 250.
    form().ExitButtonClick();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(DictFadeState.FadeIn);
    EXPECT_EQ(DictFadeState.FadeAlpha, 250);
    form().FadeTimer()->setEnabled(false);
    int writingTicks = 0;
    double lastOpacity = 1.0;
    while (editor->isVisible() && writingTicks < 40) {
        form().FadeTimerTimer();
        if (editor->isVisible()) {
            ++writingTicks;
            lastOpacity = editor->windowOpacity();
        }
    }
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(writingTicks, 25);
    EXPECT_NEAR(lastOpacity, 10.0 / 255.0, 0.01);
}

TEST_F(DictEditorTest, NoCellEditorOpensOnceTheWindowHasClosed) {
    create();
    showActive();
    typeText(QStringLiteral("abc"));
    ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
    item("ExitItem")->trigger();
    for (int i = 0; i < 100 && editor->isVisible(); ++i)
        form().FadeTimerTimer();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(rows(), (std::vector<DictRow>{{"abc", ""}})) << "the edited text stays";
    EXPECT_EQ(grid()->cellEditor(), nullptr);
    // Focus moving about (a popup menu closing) opens no editor in a window
    // on its way out, nor does the window's destruction.
    grid()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(grid()->cellEditor(), nullptr);
    editor.reset();
    QApplication::processEvents();
}

TEST_F(DictEditorTest, ModalRunEndsAfterTheExitCommandsFade) {
    create();
    bool exited = false;
    QTimer::singleShot(50, [&] { item("ExitItem")->trigger(); });
    QTimer::singleShot(10000, [&] {
        if (!exited)
            editor->done(QDialog::Rejected);
    });
    editor->exec();
    exited = true;
    EXPECT_TRUE(DictFadeState.CloseAllowed) << "closed by its fade-out, not by the safety timer";
    EXPECT_FALSE(editor->isVisible());
}

} // namespace
} // namespace velix::dict
