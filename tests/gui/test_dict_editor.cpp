// The dictionary editor on the offscreen platform: its form, every command,
// the current-file rules, the grid's keyboard, the shortcuts, the About item,
// the status texts, byte-exact round trips and the fade.
#include "dict/DictionaryEditor.h"

#include "core/DictFormat.h"
#include "core/DictRecovery.h"
#include "core/FileIO.h"
#include "core/KvtmlFormat.h"
#include "core/Messages.h"
#include "core/TableFormat.h"
#include "core/Version.h"
#include "dict/DictGridModel.h"
#include "dict/DictGridView.h"
#include "dict/ImportPreviewDialog.h"
#include "fade/DialogFade.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "platform/WebSite.h"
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
#include <deque>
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

// Drives the dictionary editor window on the offscreen platform through a gtest fixture, and
// checks its form, commands, current-file rules, recovery file, import and export, grid keyboard,
// status texts and fade. SetUp swaps the platform's message, question, URL and file-dialog outlets
// for sinks that record what the editor shows or asks. Each test queues its answers in advance:
// file names through answer and button numbers through questionAnswers. A test builds an editor
// with create or open, then drives it through the DictionaryEditorTestAccess returned by form, or
// through real keys and clicks after showActive. It then checks the rows, the status text, the
// current file and the bytes on disk. TearDown destroys the editor while the sinks are still
// installed and fails the test if a queued question answer was never used.
std::string fileBytes(const QString& path) {
    return velix::testing::valueOr(core::readWholeFile(fsName(path)));
}

// Builds rows word1/перевод1 up to word<count>/перевод<count>, so numberedRows(3) gives three rows
// ending in word3; a count of 0 or less gives no rows. Many tests compare a grid or a file read
// back against a fresh call, so the content must stay exactly this.
std::vector<core::DictRow> numberedRows(int count) {
    std::vector<core::DictRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({"word" + std::to_string(i), "перевод" + std::to_string(i)});
    return rows;
}

// The offscreen platform cannot set a window's opacity and says so at every
// fade step; that is no news to these tests.
void dropOpacityWarnings(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    // Only messages containing that phrase are dropped; every other Qt message is formatted with
    // qFormatLogMessage and still reaches stderr.
    if (!message.contains(QLatin1String("does not support setting window opacity")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// gtest builds a fresh fixture, and with it a fresh temporary folder, for every TEST_F. The
// recorders and answer queues below are filled and read by the sinks installed in SetUp.
class DictEditorTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Installed before any editor exists, because the fade already runs from the moment the
        // window is created.
        qInstallMessageHandler(dropOpacityWarnings);
        // Drops queued answers and recorded requests from any earlier test, so dialogsAsked starts
        // at zero.
        platform::clearFileDialogSeam();
        // Each message box the editor would show is recorded instead, and tests count or compare
        // those records.
        platform::setMessageSink(
            [this](const platform::ShownMessage& message) { messages.push_back(message); });
        // Opened pages are recorded rather than launched; the help test compares this list.
        platform::setUrlSink([this](const std::string& url) { urls.push_back(url); });
        SetUpQuestionSink();
        // Stands for the tray's About item. It is made before any editor, since create hands it to
        // the constructor and the About tests enable and disable it.
        trayAbout = std::make_unique<QAction>(q(core::text::AboutMenu));
    }

    // A question that no test expects is a failure, answered with its cancel
    // button.
    void SetUpQuestionSink() {
        platform::setQuestionSink([this](const platform::AskedQuestion& question) {
            questions.push_back(question);
            if (questionAnswers.empty()) {
                ADD_FAILURE() << "unexpected question: " << question.text.toStdString();
                return question.cancelButton;
            }
            // Answers are used front first, so {Save} answers only the first question. An answer
            // left over shows up as a failure in TearDown.
            const int answer = questionAnswers.front();
            questionAnswers.pop_front();
            return answer;
        });
    }

    void TearDown() override {
        // The editor goes first: its destruction can still write the recovery file or report
        // something, and that must reach the recorders and the test's folder while both still
        // exist.
        editor.reset();
        // Checked after the reset, so that a question asked during destruction still has the
        // chance to use up its answer.
        EXPECT_TRUE(questionAnswers.empty()) << "a question the test answered was not asked";
        platform::setQuestionSink(nullptr);
        platform::setUrlSink(nullptr);
        platform::setMessageSink(nullptr);
        platform::clearFileDialogSeam();
    }

    // make_unique builds the new window before the assignment drops the old one, so for a moment
    // two editors exist; open and several loops reset first for that reason. Files is {dictionary,
    // recovery file, file given to open}, all empty by default.
    DictionaryEditor& create(QAction* tray, DictionaryEditor::Files files = {}) {
        editor = std::make_unique<DictionaryEditor>(tray, nullptr, std::move(files), webSite);
        return *editor;
    }
    DictionaryEditor& create() { return create(trayAbout.get()); }
    // An opening as the tray makes it: the word window's dictionary and the
    // recovery file in this test's folder. The window before it is gone
    // first, as it is before the tray can open another.
    DictionaryEditor& open(const QString& dictionary) {
        editor.reset();
        // The third member is empty: no file was given to the program to open.
        return create(trayAbout.get(), {dictionary, recoveryFile(), {}});
    }
    // Inside the test's own temporary folder, so every test starts without a recovery file.
    QString recoveryFile() const { return path("velix-unsaved.lofw"); }
    // The rows and the dictionary name in the recovery file; no rows when
    // there is no such file.
    core::RecoveredRows recovered() const {
        return valueOr(core::readRecoveryFile(fsName(recoveryFile())));
    }
    // The window closing as the close box closes it: asked, then faded out.
    // True when it closed.
    bool closeByCloseBox() {
        editor->show();
        editor->close();
        // Ticks the fade by hand instead of waiting on the timer. It stops when the window is
        // hidden, when the fade timer is off, or after 100 steps, so a refused close returns false
        // instead of hanging.
        for (int i = 0; i < 100 && editor->isVisible() && form().fadeTimer()->enabled(); ++i)
            form().fadeStep();
        return !editor->isVisible();
    }

    // Shown and active, so that keys and shortcuts reach it as they would a
    // person's.
    void showActive() {
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        // The grid takes the focus first, then the cell editor is opened on the current cell.
        // processEvents lets the focus settle, and many tests then assert that the cell editor
        // holds it.
        grid()->setFocus();
        grid()->ensureEditorOpen();
        QApplication::processEvents();
    }

    // Builds a new access object around the editor at each call; it is only usable while editor is
    // set.
    DictionaryEditorTestAccess form() const { return {*editor}; }
    DictGridView* grid() const { return form().grid(); }
    DictGridModel* model() const { return grid()->gridModel(); }
    const std::vector<core::DictRow>& rows() const { return model()->rows(); }
    // Replaces the model's rows directly, bypassing every command and question, and then places
    // the cursor. The Insert and Delete cases pass -1 as the row together with an empty list.
    void setRows(std::vector<core::DictRow> rows, int cursorRow = 0, int cursorColumn = 0) {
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
    // Writes through the same atomic writer and dictionary builder the program uses; an empty
    // reason is what these tests treat as success. A failure is reported but the path is still
    // returned.
    QString writeDictFile(const char* name, const std::vector<core::DictRow>& content) const {
        const QString file = path(name);
        EXPECT_EQ(reasonOf(core::writeFileAtomically(fsName(file), core::buildDictFile(content))),
                  "");
        return file;
    }

    // Writes a dictionary of `count` numbered rows as current.lofw and opens
    // it through "Открыть", so that it is the current file.
    QString openCurrent(int count) {
        const QString current = writeDictFile("current.lofw", numberedRows(count));
        // The answer is queued before the command, because the dialog seam hands out queued
        // answers in order during the call.
        answer(current);
        form().openDictionary();
        return current;
    }

    // Confirms the next file dialog with this name ("" cancels it).
    static void answer(const QString& fileName) { platform::queueFileDialogAnswer(fileName); }

    // Acts on the next import preview once it is shown, as a person would
    // (by default Enter takes it); previewsShown counts the previews met.
    // The preview may come while the editor is being created (a file given
    // to open), before the test holds it: it is looked for among the windows.
    void onPreview(std::function<void(ImportPreviewDialog&)> act = {}) {
        // A zero-delay timer fires at the next turn of an event loop, which is while the preview
        // is up if the preview runs its own loop. If no visible preview is found at that moment,
        // the action is dropped and previewsShown stays as it was.
        QTimer::singleShot(0, qApp, [this, act] {
            ImportPreviewDialog* preview = nullptr;
            // All top-level widgets are scanned; if more than one preview were visible, the last
            // one found is used.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<ImportPreviewDialog*>(window);
                    shown != nullptr && shown->isVisible())
                    preview = shown;
            }
            // No preview is shown for a file that fails before any choice is offered, as for the
            // damaged KVTML case; then nothing is counted.
            if (preview == nullptr)
                return;
            ++previewsShown;
            if (act) {
                act(*preview);
                return;
            }
            // Enter presses the preview's default button; in the tests whose take button is
            // disabled, it leaves the preview open.
            QTest::keyClick(preview, Qt::Key_Return);
        });
    }
    // Opens a file of another format through "Открыть" and its preview.
    void importFile(const QString& file, std::function<void(ImportPreviewDialog&)> act = {}) {
        // Both the file name and the preview action must be queued before openDictionary, since
        // each is used up inside that one call.
        answer(file);
        onPreview(std::move(act));
        form().openDictionary();
    }
    // Counts every dialog request since the seam was last cleared, cancelled ones included.
    static std::size_t dialogsAsked() { return platform::fileDialogRequests().size(); }

    // What the open and save dialogs offer, the first filter the default.
    static QString openFilters() {
        // Joined with ";;" as a Qt file dialog filter list. The open dialog puts the all-supported
        // filter first, and the save dialog below leaves it out, so its default is the dictionary
        // format.
        return q(core::text::EditorAllSupportedFilter) + ";;" + q(core::text::EditorFileFilter) +
               ";;" + q(core::text::EditorTableFilter) + ";;" + q(core::text::EditorKvtmlFilter);
    }
    static QString saveFilters() {
        return q(core::text::EditorFileFilter) + ";;" + q(core::text::EditorTableFilter) + ";;" +
               q(core::text::EditorKvtmlFilter);
    }

    static QString status(const QString& file, std::string_view outcome) {
        // Builds the expected text with the same formatter the editor uses, passing the path as
        // UTF-8, so paths with Cyrillic or markup characters compare exactly.
        return q(core::text::editorFileStatus(file.toUtf8().toStdString(), outcome));
    }

    // The key goes to whatever has the focus, as a person's would.
    static void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A fatal assertion inside a void helper returns from the helper only; the calling test
        // goes on, with this failure recorded.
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
            // A press and release with Key_unknown and the character as text, so a line edit
            // inserts the character whatever the keyboard layout, Cyrillic included.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }

    // Removed with all its contents when the fixture is destroyed at the end of each test.
    QTemporaryDir dir;
    std::vector<platform::ShownMessage> messages;
    std::vector<std::string> urls;
    std::vector<platform::AskedQuestion> questions;
    // The answers to the next questions, by button number.
    std::deque<int> questionAnswers;
    // The buttons of "Сохранить изменения в …?".
    enum SaveChangesAnswer { Save = 0, DontSave = 1, Cancel = 2 };
    // Owned by the fixture, so it outlives each editor that was given a pointer to it.
    std::unique_ptr<QAction> trayAbout;
    std::unique_ptr<DictionaryEditor> editor;
    // Whose help page "Помощь" opens.
    platform::WebSite webSite;
    // Reset by hand in the tests that count previews, since one fixture may see several imports.
    int previewsShown = 0;
};

// ---- the form ----------------------------------------------------------------

TEST_F(DictEditorTest, FreshWindowIsTheDesignedForm) {
    create();
    // The size is fixed in width: the minimum and maximum are both 450, so only the height can
    // change, and down to no less than 200.
    EXPECT_EQ(editor->windowTitle(), q(core::text::EditorCaption));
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
    // A tolerance of one pixel allows for integer rounding of the two centres on an odd screen
    // size.
    EXPECT_LE(std::abs(editor->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(editor->geometry().center().y() - screen.center().y()), 1);

    // One empty data row, no file, no status.
    EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
    EXPECT_TRUE(form().currentFileName().isEmpty());
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_EQ(grid()->currentRow(), 0);

    // Heights and header widths are only settled once the window is shown and its layout events
    // have been processed.
    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(editor->findChild<QWidget*>("ToolBar")->height(), 26);
    EXPECT_EQ(editor->findChild<QStatusBar*>("StatusBar")->height(), 20);
    EXPECT_EQ(grid()->verticalHeader()->width(), 30);
    EXPECT_EQ(grid()->horizontalHeader()->sectionSize(0), 200);
    EXPECT_EQ(grid()->horizontalHeader()->sectionSize(1), 200);
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal).toString(), q(core::text::EditorWordTitle));
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(),
              q(core::text::EditorTranslationTitle));
    EXPECT_EQ(model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_TRUE(grid()->showGrid());
    EXPECT_EQ(grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The cell editor must be open from the start, so that the first key typed goes into row 1
    // without a click.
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
    // Row counts of one to four digits. Only those whose number needs more than 30 pixels in this
    // font make the header wider.
    for (const int rowCount : {1, 99, 100, 1000, 9999}) {
        SCOPED_TRACE(rowCount);
        setRows(std::vector<core::DictRow>(static_cast<std::size_t>(rowCount)));
        QApplication::processEvents();
        // For example, with a header margin of 3 pixels on each side and "1000" 26 pixels wide,
        // the width needed is 32, so the header must be exactly 32 and not 30.
        const int neededPx = metrics.horizontalAdvance(QString::number(rowCount)) + marginsPx;
        if (neededPx <= 30)
            EXPECT_EQ(numbers->width(), 30);
        else
            EXPECT_EQ(numbers->width(), neededPx) << "wide enough for the number, no wider";
        // The word keeps its 200 pixels; the translation too, unless wider
        // numbers leave it less room, and then it fills the rest.
        EXPECT_EQ(grid()->horizontalHeader()->sectionSize(0), 200);
        // Room left for the translation once the word column has its 200 pixels: a 430-pixel
        // viewport leaves 230, so 200 is kept; a 390-pixel viewport leaves 190, which becomes the
        // width.
        const int restPx = grid()->viewport()->width() - 200;
        EXPECT_EQ(grid()->horizontalHeader()->sectionSize(1), std::min(200, restPx));
        if (numbers->width() == 30) {
            EXPECT_EQ(grid()->horizontalHeader()->sectionSize(1), 200);
        }
        // The cells start where the numbers end, also right after a change.
        EXPECT_EQ(grid()->viewport()->x(), numbers->geometry().right() + 1);
    }
    // Two-digit numbers fit in 30 pixels in any usual font.
    setRows(std::vector<core::DictRow>(99));
    // No processEvents before this check: the header must narrow back to 30 as soon as the rows
    // are set.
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
        {"NewItem", core::text::EditorNewItem, "Ctrl+N"},
        {"OpenItem", core::text::EditorOpenItem, "Ctrl+O"},
        {"SaveItem", core::text::EditorSaveItem, "Ctrl+S"},
        {"SaveAsItem", core::text::EditorSaveAsItem, ""},
        {"ExitItem", core::text::EditorExitItem, ""},
        {"InsertItem", core::text::EditorInsertItem, "Ctrl+I"},
        {"DeleteItem", core::text::EditorDeleteItem, "Ctrl+D"},
        {"HelpContextItem", core::text::EditorHelpItem, "F1"},
        {"AboutItem", core::text::EditorAboutItem, ""},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QAction* action = item(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), q(row.caption));
        // An empty shortcut string gives an empty QKeySequence, so Save As, Exit and About must
        // carry none.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_TRUE(action->isEnabled());
    }
    // The three menus in order, with the separator before Exit.
    const auto titles = editor->findChild<QMenuBar*>("MainMenu")->actions();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0]->text(), q(core::text::EditorFileMenu));
    EXPECT_EQ(titles[1]->text(), q(core::text::EditorEditMenu));
    EXPECT_EQ(titles[2]->text(), q(core::text::EditorHelpMenu));
    const auto file = titles[0]->menu()->actions();
    // New, Open, Save, Save As, the separator and Exit: six entries, with the separator fifth.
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
    // The buttons are 23 pixels wide with no gap, except where a 5-pixel divider sits: 53 + 23 =
    // 76, plus 5 gives 81 for Insert, and 104 + 23 = 127, plus 5 gives 132 for Help.
    const Row table[] = {{"NewButton", 7},     {"OpenButton", 30},    {"SaveButton", 53},
                         {"InsertButton", 81}, {"DeleteButton", 104}, {"HelpButton", 132},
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
        std::vector<core::DictRow> before;
        bool openFileFirst;
    };
    // Three starting points: the untouched grid, a file opened so that it is current, and a model
    // holding no rows at all.
    const Case cases[] = {
        {"fresh window", {core::DictRow{}}, false},
        {"opened file of three rows", numberedRows(3), true},
        {"no data rows", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        if (c.openFileFirst) {
            answer(writeDictFile("new.lofw", c.before));
            form().openDictionary();
            ASSERT_FALSE(form().currentFileName().isEmpty());
        } else {
            setRows(c.before);
        }
        form().newDictionary();
        EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_TRUE(form().currentFileName().isEmpty());
        EXPECT_EQ(form().statusText(), q(core::text::EditorNewStatus));
        EXPECT_TRUE(messages.empty());
        // Nothing current any more: Save asks for a name.
        answer({});
        // The empty answer cancels the dialog; all the check needs is that Save opened a save
        // dialog instead of writing somewhere.
        form().save();
        EXPECT_TRUE(platform::fileDialogRequests().back().save);
        platform::clearFileDialogSeam();
    }
}

// ---- Open ----------------------------------------------------------------------

TEST_F(DictEditorTest, OpenLoadsTheFileAndMakesItCurrent) {
    create();
    const QString file = writeDictFile("words.lofw", numberedRows(3));
    answer(file);
    form().clickOpenButton();

    ASSERT_EQ(dialogsAsked(), 1u);
    const platform::FileDialogRequest& asked = platform::fileDialogRequests().front();
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.filter, openFilters());
    // The dialog is given "lofw" to add to a name typed without an extension.
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("lofw"));

    EXPECT_EQ(rows(), numberedRows(3));
    EXPECT_EQ(form().currentFileName(), file);
    EXPECT_EQ(form().statusText(), status(file, core::text::EditorOpenedStatus));
    // The literal text, so a change in the formatter shows here even though the line above would
    // still pass.
    EXPECT_EQ(form().statusText(), QStringLiteral("Файл \"") + file + QStringLiteral("\" открыт."));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));

    // The status bar's label shows exactly the status text while it fits.
    EXPECT_EQ(editor->findChild<QLabel*>("SimpleText")->text(), form().statusText());

    // A dictionary of only its three header lines has no data rows.
    const QString headerOnly = path("header-only.lofw");
    // Only the three header lines, encoded as the program encodes a dictionary line: a valid file
    // with no entries.
    ASSERT_EQ(reasonOf(core::writeFileAtomically(
                  fsName(headerOnly), core::EncodeDictLine("Velix higher 1.6\n\r\n\r$\n\r"))),
              "");
    answer(headerOnly);
    form().openDictionary();
    EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}}) << "one empty row to type into";
    EXPECT_EQ(grid()->currentRow(), 0);
    // Insert then gives a second empty row.
    form().insertRow();
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{core::DictRow{}, core::DictRow{}}));
}

TEST_F(DictEditorTest, FileNameInTheStatusBarIsPlainText) {
    create();
    showActive();
    // ".../<b>x</b>.lofw": a folder "<b>x<" holding "b>.lofw".
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("<b>x<")));
    // The name holds a slash, so the file goes into the "<b>x<" folder made just before; the next
    // line asserts that the path ended up as intended.
    const QString file = writeDictFile("<b>x</b>.lofw", numberedRows(1));
    ASSERT_TRUE(file.endsWith(QStringLiteral("/<b>x</b>.lofw")));
    answer(file);
    form().openDictionary();
    ASSERT_EQ(form().statusText(), status(file, core::text::EditorOpenedStatus));

    auto* label = editor->findChild<QLabel*>("SimpleText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), form().statusText());
    // The tooltip holds the whole text for a path cut short in the bar; Qt
    // takes a tooltip that looks like markup as rich text, so it must show
    // the name's characters as they are.
    const QString tip = label->toolTip();
    // The tooltip is only set when the bar cannot show the whole text, so it is only checked when
    // present. Either way it must read back as the plain text.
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
    // The 60-character folder name makes the path far wider than the bar at either width tried
    // below.
    ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    const QString file = dir.filePath(folder + QStringLiteral("/words.lofw"));
    ASSERT_EQ(
        reasonOf(core::writeFileAtomically(fsName(file), core::buildDictFile(numberedRows(1)))),
        "");
    // Owner read only, so the later Save fails and the status takes its longest form, with a file
    // name.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    answer(file);
    form().openDictionary();
    form().save(); // the file is read-only: not saved
    ASSERT_EQ(form().statusText(), status(file, core::text::EditorNotSavedStatus));
    // Both widths are narrower than the full text, so the text must be shortened at each.
    for (int width : {450, 300}) {
        SCOPED_TRACE(width);
        editor->resize(width, editor->height());
        QApplication::processEvents();
        const QString shown = form().shownStatusText();
        EXPECT_NE(shown, form().statusText()) << "the text is shortened";
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Файл \""))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\" ") + q(core::text::EditorNotSavedStatus)))
            << shown.toStdString();
        // U+2026 is the ellipsis that marks where the name was cut.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        // Cut in the middle: the start of the path and the end of the name
        // both stay in view.
        const QString name = shown.section(QLatin1Char('"'), 1, 1);
        // The part between the first two quotes is the file name as shown, checked at both of its
        // ends.
        EXPECT_TRUE(name.startsWith(file.left(2))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(file.right(2))) << name.toStdString();
    }
    // Gives the owner write permission back before the temporary folder is removed.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DictEditorTest, ImportStatusFitsTheBarAndTheTooltipHoldsTheWholeAccount) {
    create();
    showActive();
    // With no action given, Enter takes the preview's rows.
    importFile(fixture("table_spreadsheet.csv"));
    QApplication::processEvents();
    // The counts in full at the editor's width; the reasons were in the
    // preview, and are in the tooltip.
    const QString shown = form().shownStatusText();
    EXPECT_EQ(shown,
              QStringLiteral("Импортировано 4 строки из table_spreadsheet.csv; пропущено 2"));
    EXPECT_EQ(shown, form().statusText());
    const auto* label = editor->findChild<QLabel*>("SimpleText");
    // The shown text must fit inside the label's contents area, so nothing is clipped at the edge.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    QTextDocument tip;
    // The tooltip is set as rich text, so it is parsed as HTML and compared as the plain text a
    // person would read.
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
    form().openDictionary();
    EXPECT_EQ(dialogsAsked(), 1u);
    EXPECT_EQ(rows(), numberedRows(2));
    // A cancelled dialog sets no status, so the bar stays empty.
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_TRUE(form().currentFileName().isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, RejectedOpenKeepsTheGridAndTheCurrentFileAndSaysSo) {
    // Made once for the whole test; the FIFO case opens it. The ASSERT ends the test if the system
    // refuses to create it.
    ASSERT_EQ(::mkfifo(fsName(path("pipe.lofw")).c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<QString(const DictEditorTest&)> file;
        std::function<QString(const QString&)> message;
        std::function<QString(const QString&)> status;
    };
    // The file layer's reason, which names the file, as a sentence of its
    // own: in the box under the editor's message, and in the status bar.
    const auto reason = [](const char* why) {
        // Builds the sentence the file layer gives for an unreadable file: quoted path, reason,
        // full stop.
        return [why](const QString& f) {
            return QStringLiteral("Не удалось прочитать \"") + f + QStringLiteral("\": ") +
                   QString::fromUtf8(why) + QLatin1Char('.');
        };
    };
    // The message box carries the editor's own error line above that sentence, separated by a
    // newline.
    const auto boxWith = [](std::function<QString(const QString&)> why) {
        return [why](const QString& f) { return q(core::text::EditorOpenError) + "\n" + why(f); };
    };
    // The first case is a readable file with a header the editor does not take; the others cannot
    // be read as files at all.
    const Case cases[] = {
        {"header of a newer format",
         [](const DictEditorTest& t) { return t.fixture("editor_not_a_dict.lofw"); },
         [](const QString& f) {
             return platform::messageTextForDisplay(
                 core::text::dictHeaderMessage(f.toUtf8().toStdString()));
         },
         [](const QString& f) { return status(f, core::text::EditorNotADictStatus); }},
        {"missing file", [](const DictEditorTest& t) { return t.path("missing.lofw"); },
         boxWith(reason("нет такого файла или папки")), reason("нет такого файла или папки")},
        {"a folder", [](const DictEditorTest& t) { return t.dir.path(); },
         boxWith(reason("это папка")), reason("это папка")},
        {"a FIFO", [](const DictEditorTest& t) { return t.path("pipe.lofw"); },
         boxWith(reason("это не обычный файл")), reason("это не обычный файл")},
        {"/dev/zero", [](const DictEditorTest&) { return QStringLiteral("/dev/zero"); },
         boxWith(reason("это не обычный файл")), reason("это не обычный файл")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        // create does not clear the recorders, so each case starts its count from zero here.
        messages.clear();
        const QString current = openCurrent(2);
        // The grid is made to differ from the file, so the Save further down shows that it writes
        // the grid and not a reload of the file.
        model()->setCell(0, 0, "edited");
        const std::vector<core::DictRow> grid = rows();

        const QString rejected = c.file(*this);
        // Taken before the open attempt, so the check at the end shows the rejected target was
        // left byte for byte as it was.
        const std::string rejectedBytes = fileBytes(rejected);
        answer(rejected);
        form().openDictionary();

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message(rejected));
        EXPECT_EQ(rows(), grid) << "the grid stays as it was";
        EXPECT_EQ(form().statusText(), c.status(rejected));
        EXPECT_FALSE(form().statusText().endsWith(q(core::text::EditorOpenedStatus)));
        // The file that did not load is not current: Save writes the grid to
        // the file it came from and leaves the rejected one alone.
        EXPECT_EQ(form().currentFileName(), current);
        // With a current file, Save asks for no name and writes the grid there.
        form().save();
        // Reading back the current file must give the edited grid, proving that the failed open
        // did not replace the current file.
        EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(current))), grid);
        EXPECT_EQ(fileBytes(rejected), rejectedBytes);
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, AFileBeyondTheSizeLimitIsRefusedBeforeItIsRead) {
    create();
    messages.clear();
    const QString current = openCurrent(2);
    const std::vector<core::DictRow> grid = rows();

    // A valid dictionary made sparse beyond the limit: its size costs nothing
    // on disk, and reading it would cost more than half a gigabyte.
    const QString big = writeDictFile("big.lofw", numberedRows(1));
    // Extends the file to one byte past the editor's limit. Only the size is changed, so the
    // refusal must come from the size check, not from the content.
    std::filesystem::resize_file(fsName(big), core::EditorMaxFileBytes + 1);
    answer(big);
    form().openDictionary();
    ASSERT_EQ(messages.size(), 1u);
    // The box shows the size message passed through the platform's display formatter.
    EXPECT_EQ(messages[0].text, platform::messageTextForDisplay(core::text::EditorTooLargeError));
    EXPECT_EQ(rows(), grid);
    EXPECT_EQ(form().statusText(), status(big, core::text::EditorTooLargeStatus));
    EXPECT_EQ(form().currentFileName(), current);
    platform::clearFileDialogSeam();
}

// ---- Save and Save As ----------------------------------------------------------

TEST_F(DictEditorTest, SaveWithoutACurrentFileAsksEveryTime) {
    create();
    setRows({{"cat", "кошка"}});
    const QString first = path("first.lofw");
    answer(first);
    // With no current file, the Save button asks for a name like Save As.
    form().clickSaveButton();
    ASSERT_EQ(dialogsAsked(), 1u);
    EXPECT_TRUE(platform::fileDialogRequests()[0].save);
    EXPECT_EQ(platform::fileDialogRequests()[0].filter, saveFilters());
    EXPECT_EQ(platform::fileDialogRequests()[0].defaultSuffix, QStringLiteral("lofw"));
    // The file is stored encoded; unscrambled it shows the three header lines and then one entry,
    // word and translation joined by "#", each line ending in \n\r.
    EXPECT_EQ(unscramble(fileBytes(first)),
              std::string("Velix higher 1.6\n\r\n\r$\n\rcat#кошка\n\r"));
    EXPECT_EQ(form().statusText(), status(first, core::text::EditorSavedStatus));
    EXPECT_EQ(form().statusText(),
              QStringLiteral("Файл \"") + first + QStringLiteral("\" сохранен."));
    EXPECT_TRUE(form().currentFileName().isEmpty()) << "Save As keeps the current file";

    const QString second = path("second.lofw");
    answer(second);
    form().save();
    EXPECT_EQ(dialogsAsked(), 2u) << "no current file: asked again";
    // Same grid, same bytes, whichever name it was saved under.
    EXPECT_EQ(fileBytes(second), fileBytes(first));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, SaveAsLeavesTheCurrentFileForSave) {
    create();
    const QString a = writeDictFile("a.lofw", numberedRows(2));
    const std::string aBefore = fileBytes(a);
    answer(a);
    form().openDictionary();
    // A change after opening, so the Save As copy differs from a's bytes on disk.
    model()->setCell(1, 1, "changed");

    const QString b = path("b.lofw");
    answer(b);
    form().saveAs();
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(b))), rows());
    EXPECT_EQ(fileBytes(a), aBefore);
    EXPECT_EQ(form().statusText(), status(b, core::text::EditorSavedStatus));
    EXPECT_EQ(form().currentFileName(), a);

    model()->setCell(0, 0, "again");
    form().save();
    EXPECT_EQ(dialogsAsked(), 2u) << "Save asks nothing when there is a current file";
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(a))), rows());
    // b keeps the rows from before the second change, since Save went to a.
    EXPECT_NE(valueOr(core::parseDictForEditor(fileBytes(b))), rows());
    EXPECT_EQ(form().statusText(), status(a, core::text::EditorSavedStatus));

    // A cancelled Save As writes nothing and leaves the status as it was.
    const QString statusBefore = form().statusText();
    answer({});
    form().saveAs();
    EXPECT_EQ(form().statusText(), statusBefore);
    // The directory field of the dialog request carries the full name last saved to, so the dialog
    // opens with b filled in.
    EXPECT_EQ(platform::fileDialogRequests().back().directory, b)
        << "the save dialog keeps the name it was given last";
    // Only a.lofw and b.lofw: the cancelled Save As wrote nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, SavingWordsThatHoldAHashAsksFirstAndNamesTheirRows) {
    // Rows 1 and 4 hold "#" in the word; row 2 holds one in the translation only, and row 3 is
    // empty, so the question names rows 1 and 4 and no others.
    const std::vector<core::DictRow> hashes = {
        {"C#", "язык"}, {"ok", "перевод # с решёткой"}, {"", ""}, {"a#b", ""}};
    const std::string question =
        "Слова в строках 1 и 4 содержат «#», который в файле словаря отделяет перевод: при "
        "чтении всё, что стоит после «#», станет переводом.\nСохранить всё равно?";
    // Button numbers, in the order checked just below.
    enum { GoBack, SaveAnyway };
    create();
    // The cursor starts at row 2, translation, so the move to the first such word, row 1, word, is
    // visible.
    setRows(hashes, 1, 1);
    showActive();

    // Going back writes nothing and puts the cursor on the first such word.
    const QString file = path("hash.lofw");
    answer(file);
    questionAnswers = {GoBack};
    // With no current file, Ctrl+S would ask for a name; the question about "#" decides whether
    // anything is written at all.
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, QString::fromUtf8(question.c_str()));
    EXPECT_EQ(questions[0].buttons,
              (QStringList{QStringLiteral("Вернуться"), QStringLiteral("Сохранить")}));
    EXPECT_EQ(questions[0].cancelButton, GoBack);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(grid()->currentColumn(), 0);
    // Going back also gives the cell editor the focus, so typing goes on in that word.
    EXPECT_EQ(QApplication::focusWidget(), grid()->cellEditor());

    // Saved all the same, the file holds what the user was warned of.
    answer(file);
    questionAnswers = {SaveAnyway};
    form().saveAs();
    // "#" is written as it stands, so "C#" then "#" gives "C##язык". The empty row is left out,
    // and "a#b" gets its separator with an empty translation.
    EXPECT_EQ(unscramble(fileBytes(file)),
              velix::testing::Preamble + "C##язык\n\rok#перевод # с решёткой\n\ra#b#\n\r");
    EXPECT_EQ(form().statusText(), status(file, core::text::EditorSavedStatus));

    // An export keeps "#" where it stands and asks nothing; nor does a "#"
    // in a translation alone.
    answer(path("hash.csv"));
    // An export to CSV: no question, since "#" is no separator there.
    form().saveAs();
    // "#" in a translation only: no question either, so the count stays at 2.
    setRows({{"ok", "a # b"}});
    answer(file);
    form().saveAs();
    EXPECT_EQ(questions.size(), 2u);

    // One such word, and more than ten.
    setRows({{"x", ""}, {"y#", ""}});
    // A single such word takes the singular wording and names row 2.
    answer(file);
    questionAnswers = {GoBack};
    form().saveAs();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_TRUE(questions[2].text.startsWith(QStringLiteral("Слово в строке 2 содержит «#», ")))
        << questions[2].text.toStdString();
    // Twelve such words: the question names the first ten rows and counts the other 2.
    setRows(std::vector<core::DictRow>(12, core::DictRow{"#", ""}));
    answer(file);
    questionAnswers = {GoBack};
    form().saveAs();
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_TRUE(questions[3].text.startsWith(
        QStringLiteral("Слова в строках 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 и ещё в 2 содержат «#», ")))
        << questions[3].text.toStdString();
    // The dialog answers queued before each GoBack may still be in the queue; they are dropped
    // here.
    platform::clearFileDialogSeam();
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
             // Made read-only only after writing, since the atomic writer refuses a target without
             // a write bit.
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
        // For the missing target and for the folder the read fails; comparing the failure kind and
        // the value covers "still absent" and "unchanged" alike.
        const auto before = core::readWholeFile(fsName(target));
        answer(target);
        form().saveAs();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, q(core::text::EditorSaveError));
        EXPECT_EQ(form().statusText(), status(target, core::text::EditorNotSavedStatus));
        const auto after = core::readWholeFile(fsName(target));
        // The failure kinds must match before and after, so a target that was missing was not
        // created.
        EXPECT_EQ(failureKind(after), failureKind(before));
        EXPECT_EQ(valueOr(after), valueOr(before));
        // No temporary file is left beside it.
        EXPECT_LE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        // Each case queues its own answer; clearing also drops the save dialog request before the
        // next case.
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
    // Also records the status at the moment each box appears, to show which comes first.
    platform::setMessageSink([&](const platform::ShownMessage& message) {
        messages.push_back(message);
        statusAtMessage.push_back(form().statusText());
    });
    messages.clear();
    form().save();
    // The fixture's usual sink comes back, so later steps are recorded the usual way.
    platform::setMessageSink(
        [this](const platform::ShownMessage& message) { messages.push_back(message); });

    EXPECT_EQ(dialogsAsked(), 1u) << "only the open dialog: Save asks for nothing";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, q(core::text::EditorSaveError));
    // While the box is up the bar still says the file was opened; the not-saved status comes only
    // after the box.
    EXPECT_EQ(statusAtMessage[0], status(file, core::text::EditorOpenedStatus))
        << "the message comes before the status text";
    EXPECT_EQ(form().statusText(), status(file, core::text::EditorNotSavedStatus));
    EXPECT_EQ(fileBytes(file), before) << "the file keeps its old bytes";
    EXPECT_EQ(form().currentFileName(), file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left beside it";
    EXPECT_EQ(rows()[0][0], "changed") << "the grid keeps the edit";
}

// ---- unsaved changes -------------------------------------------------------------

TEST_F(DictEditorTest, ClosingWithUnsavedChangesAsksFirst) {
    // Every way of closing is tried against every case: four ways times six cases, each on a fresh
    // editor.
    struct Way {
        const char* name;
        std::function<void(DictEditorTest&)> close;
    };
    const Way ways[] = {
        {"Файл → Выход", [](DictEditorTest& t) { t.item("ExitItem")->trigger(); }},
        {"the Exit button",
         [](DictEditorTest& t) { QTest::mouseClick(t.button("ExitButton"), Qt::LeftButton); }},
        {"the close box (Alt+F4)", [](DictEditorTest& t) { t.editor->close(); }},
        {"Escape", [](DictEditorTest&) { key(Qt::Key_Escape); }},
    };
    struct Case {
        const char* name;
        bool hasFile;
        std::deque<int> answers;
        const char* saveDialogAnswer; // nullptr: no save dialog expected
        bool closes;
        bool written;
        // Only the last case sets this; the others leave it false.
        bool readOnly = false; // the current file cannot be written
    };
    const Case cases[] = {
        {"Отмена keeps the window", true, {Cancel}, nullptr, false, false},
        {"Не сохранять closes, writing nothing", true, {DontSave}, nullptr, true, false},
        {"Сохранить writes the current file and closes", true, {Save}, nullptr, true, true},
        {"Сохранить without a file asks for a name", false, {Save}, "named.lofw", true, true},
        {"and a cancelled save dialog keeps the window", false, {Save}, "", false, false},
        {"a save that fails keeps the window", true, {Save}, nullptr, false, false, true},
    };
    // The loops share the fixture, so the recorders, the question sink and named.lofw are reset at
    // the end of every pass.
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            // Reset first, so that the previous pass's editor is gone before the next one is
            // built.
            editor.reset();
            create();
            const QString current = c.hasFile ? openCurrent(2) : QString();
            const std::string before = c.hasFile ? fileBytes(current) : std::string();
            if (c.readOnly) {
                ASSERT_EQ(::chmod(fsName(current).c_str(), 0444), 0);
            }
            messages.clear();
            showActive();
            // Drops openCurrent's open dialog, so dialogsAsked counts only what the close asks.
            platform::clearFileDialogSeam();
            grid()->setCurrentCell(0, 0);
            // The cell editor opens with its text selected, so typing replaces word1 with "x", and
            // after Tab перевод1 with "y".
            typeText(QStringLiteral("x"));
            key(Qt::Key_Tab);
            typeText(QStringLiteral("y"));
            // On to the next cell: an Escape in a cell just typed into would
            // take the typing back instead.
            key(Qt::Key_Tab);
            // A name means the save dialog is expected and will return it; "" means it is
            // cancelled.
            if (c.saveDialogAnswer != nullptr)
                answer(*c.saveDialogAnswer ? path(c.saveDialogAnswer) : QString());
            // The question comes before the fade-out starts.
            bool fadingAtQuestion = true;
            // This sink stands in for the usual one. It uses the queued answers without checking
            // for an empty queue, and notes whether the fade-out had already begun when the
            // question came.
            questions.clear();
            questionAnswers = c.answers;
            platform::setQuestionSink([&](const platform::AskedQuestion& question) {
                questions.push_back(question);
                // FadeIn still true means the window had not yet started fading out.
                fadingAtQuestion = !editor->fadeState().FadeIn;
                const int chosen = questionAnswers.front();
                questionAnswers.pop_front();
                return chosen;
            });
            way.close(*this);
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_FALSE(fadingAtQuestion);
            EXPECT_EQ(questions[0].text,
                      c.hasFile ? QStringLiteral("Сохранить изменения в \"current.lofw\"?")
                                : QStringLiteral("Сохранить изменения в новом словаре?"));
            EXPECT_EQ(questions[0].buttons,
                      (QStringList{QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"),
                                   QStringLiteral("Отмена")}));
            EXPECT_EQ(questions[0].cancelButton, Cancel);
            EXPECT_EQ(dialogsAsked(), c.saveDialogAnswer != nullptr ? 1u : 0u);
            // Ticks the fade by hand for up to 100 steps; a refused close leaves the window
            // visible.
            for (int i = 0; i < 100 && form().fadeTimer()->enabled(); ++i)
                form().fadeStep();
            EXPECT_EQ(!editor->isVisible(), c.closes);
            const std::vector<core::DictRow> typed = {{"x", "y"}};
            if (c.hasFile) {
                if (c.written) {
                    // Only the first row is compared, since row 2 of the file is still word2.
                    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(current))).front(),
                              typed[0]);
                } else {
                    EXPECT_EQ(fileBytes(current), before);
                }
            } else if (c.written) {
                EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(path("named.lofw")))), typed);
            }
            EXPECT_EQ(rows().front(), typed[0]) << "the grid keeps what was typed";
            EXPECT_EQ(messages.size(), c.readOnly ? 1u : 0u) << "a failed save says so";
            // Write permission comes back so that the next pass's openCurrent can replace
            // current.lofw, which the atomic writer would otherwise refuse.
            if (c.readOnly) {
                ::chmod(fsName(current).c_str(), 0644);
            }
            // Asked once: the fade-out's own close asks nothing.
            EXPECT_EQ(questions.size(), 1u);
            // The pass's own sink is dropped and the fixture's usual one is put back.
            platform::setQuestionSink(nullptr);
            SetUpQuestionSink();
            // Removes the file a save may have made, so the next pass starts without it; remove on
            // a missing file returns false rather than throwing.
            std::filesystem::remove(fsName(path("named.lofw")));
        }
    }
}

TEST_F(DictEditorTest, NothingToSaveClosesWithoutAQuestion) {
    struct Case {
        const char* name;
        std::function<void(DictEditorTest&)> change;
    };
    const Case cases[] = {
        {"a fresh window", [](DictEditorTest&) {}},
        {"a dictionary opened as it is", [](DictEditorTest& t) { t.openCurrent(3); }},
        {"a cell typed and typed back",
         [](DictEditorTest& t) {
             // End keeps "word1", "x" is appended and Backspace takes it away, leaving the cell as
             // it was loaded.
             t.openCurrent(1);
             t.grid()->setCurrentCell(0, 0);
             key(Qt::Key_End);
             typeText(QStringLiteral("x"));
             key(Qt::Key_Backspace);
         }},
        {"only empty rows added",
         [](DictEditorTest& t) {
             t.openCurrent(1);
             // Down on the only row appends an empty row, Tab moves on, and Insert adds another
             // empty one: nothing in them to lose.
             t.grid()->setCurrentCell(0, 1);
             key(Qt::Key_Down);
             key(Qt::Key_Tab);
             t.form().insertRow();
         }},
        {"rows typed, then saved",
         [](DictEditorTest& t) {
             // Typed into the fresh window, then saved under a new name; once written, nothing is
             // left to ask about.
             typeText(QStringLiteral("x"));
             answer(t.path("saved.lofw"));
             key(Qt::Key_S, Qt::ControlModifier);
         }},
        {"rows typed, then Save As of a dictionary",
         [](DictEditorTest& t) {
             // A Save As to a dictionary counts as saved, unlike the CSV export in the test after
             // this one.
             t.openCurrent(1);
             typeText(QStringLiteral("x"));
             answer(t.path("copy.lofw"));
             t.form().saveAs();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.reset();
        create();
        showActive();
        c.change(*this);
        EXPECT_TRUE(closeByCloseBox());
        EXPECT_TRUE(questions.empty());
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, NewOpenAndImportAskBeforeTheGridGoes) {
    // Created once for all three cases; only its rows and name are read.
    const QString other = writeDictFile("other.lofw", {{"other", "другой"}});
    const QString table = fixture("table_plain.tsv");
    struct Case {
        const char* name;
        std::function<void(DictEditorTest&)> command;
        // The grid expected after the command, both after "Сохранить" and after "Не сохранять".
        // fileAfterDontSave is the current file afterwards: the opened dictionary for Open, none
        // for New or an import.
        std::vector<core::DictRow> afterDontSave;
        QString fileAfterDontSave;
    };
    const Case cases[] = {
        {"New", [](DictEditorTest& t) { t.form().newDictionary(); }, {core::DictRow{}}, {}},
        {"Open",
         [&other](DictEditorTest& t) {
             answer(other);
             t.form().openDictionary();
         },
         {{"other", "другой"}},
         other},
        {"Open of a table",
         [&table](DictEditorTest& t) { t.importFile(table); },
         {{"one", "один"}, {"two", "два"}, {"  three ", " три  "}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.reset();
        create();
        const QString current = openCurrent(2);
        model()->setCell(0, 0, "changed");
        const std::vector<core::DictRow> edited = rows();
        const QString status = form().statusText();

        // Отмена: the grid, its file and the status stay.
        questionAnswers = {Cancel};
        // Each answer is used by the single question the command asks.
        c.command(*this);
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(rows(), edited);
        EXPECT_EQ(form().currentFileName(), current);
        EXPECT_EQ(form().statusText(), status);

        // Сохранить: the edit goes to the current file first.
        questionAnswers = {Save};
        // "Сохранить" writes the edit to current.lofw first, then the command goes on and replaces
        // the grid.
        c.command(*this);
        EXPECT_EQ(questions.size(), 2u);
        EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(current))), edited);
        EXPECT_EQ(rows(), c.afterDontSave);

        // Не сохранять: the grid goes, the file keeps what it had.
        editor.reset();
        // A fresh editor and a fresh current.lofw holding numberedRows(2) again, since the Save
        // step above overwrote it.
        create();
        openCurrent(2);
        model()->setCell(0, 0, "again");
        questionAnswers = {DontSave};
        c.command(*this);
        EXPECT_EQ(questions.size(), 3u);
        EXPECT_EQ(rows(), c.afterDontSave);
        EXPECT_EQ(form().currentFileName(), c.fileAfterDontSave);
        // The file still holds what openCurrent wrote, so "Не сохранять" wrote nothing.
        EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(current))), numberedRows(2));
        questions.clear();
        platform::clearFileDialogSeam();
    }
    // A file that does not open leaves the grid: nothing to ask.
    model()->setCell(0, 0, "changed");
    // The grid left by the last case, edited again. An open that fails at reading replaces
    // nothing, so no question is asked.
    answer(path("missing.lofw"));
    form().openDictionary();
    EXPECT_TRUE(questions.empty());
    messages.clear();
}

TEST_F(DictEditorTest, ImportedRowsAreUnsavedUntilSavedAsADictionary) {
    create();
    openCurrent(2);
    importFile(fixture("table_plain.tsv"));
    // openCurrent's grid matched its file, so the import asked nothing.
    ASSERT_TRUE(questions.empty()) << "the dictionary was as saved";
    // An export is no dictionary: the close still asks.
    answer(path("out.csv"));
    // Exported as CSV; the imported rows still count as unsaved.
    form().saveAs();
    questionAnswers = {Cancel};
    EXPECT_FALSE(closeByCloseBox());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, QStringLiteral("Сохранить изменения в новом словаре?"));
    // Saved as a dictionary, they are safe.
    answer(path("imported.lofw"));
    // No current file after an import, so Save asks for a name and gets imported.lofw.
    form().save();
    EXPECT_TRUE(closeByCloseBox());
    EXPECT_EQ(questions.size(), 1u);
}

// ---- the opening: the word window's dictionary, the recovery file ----------------

TEST_F(DictEditorTest, OpensTheWordWindowsDictionaryAsTheCurrentFile) {
    const QString dictionary = writeDictFile("main.lofw", numberedRows(3));
    open(dictionary);
    EXPECT_EQ(rows(), numberedRows(3));
    EXPECT_EQ(grid()->currentRow(), 0);
    ASSERT_EQ(form().currentFileName(), dictionary);
    EXPECT_EQ(form().statusText(), status(dictionary, core::text::EditorOpenedStatus));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(questions.empty());
    // A word added and saved goes into that dictionary, asking for no name.
    showActive();
    grid()->setCurrentCell(2, 0);
    // Down on the last row appends an empty fourth row, and "new" goes into its word.
    key(Qt::Key_Down);
    typeText(QStringLiteral("new"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogsAsked(), 0u);
    std::vector<core::DictRow> expected = numberedRows(3);
    expected.push_back({"new", ""});
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(dictionary))), expected);
}

TEST_F(DictEditorTest, AFileTheProgramWasAskedToOpenComesInsteadOfTheDictionary) {
    const QString dictionary = writeDictFile("main.lofw", numberedRows(3));
    // A dictionary: it is the current file, as one chosen in "Открыть".
    const QString given = writeDictFile("given.lofw", numberedRows(2));
    editor.reset();
    // The third member is the file given to the program; it is opened instead of main.lofw.
    create(trayAbout.get(), {dictionary, recoveryFile(), given});
    EXPECT_EQ(rows(), numberedRows(2));
    EXPECT_EQ(form().currentFileName(), given);
    EXPECT_EQ(form().statusText(), status(given, core::text::EditorOpenedStatus));
    // A file of another format is imported: its rows, no current file.
    const QString table = fixture("table_plain.tsv");
    editor.reset();
    // The counter is reset and the preview action queued before create, because the preview comes
    // up while the constructor is still running.
    previewsShown = 0;
    onPreview();
    create(trayAbout.get(), {dictionary, recoveryFile(), table});
    EXPECT_EQ(previewsShown, 1) << "through the import preview, as from \"Открыть\"";
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{
                          {"one", "один"}, {"two", "два"}, {"  three ", " три  "}}));
    EXPECT_TRUE(form().currentFileName().isEmpty());
    // The tsv has five lines: three are taken and two skipped.
    EXPECT_EQ(form().statusText(), q("Импортировано 3 строки из table_plain.tsv; пропущено 2"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, ADictionaryThatCannotBeReadLeavesTheGridEmptyAndSaysWhy) {
    // A folder whose name looks like a dictionary, for the third case.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lofw")));
    struct Case {
        const char* name;
        QString file;
        QString status;
        // The name the save dialog is expected to offer; it is only checked for the missing
        // dictionary, which offers its own path.
        QString saveOffers;
    };
    const QString missing = path("main.lofw");
    const QString notADict = fixture("editor_not_a_dict.lofw");
    const QString folder = path("folder.lofw");
    const Case cases[] = {
        {"missing", missing,
         QStringLiteral("Не удалось прочитать \"") + missing +
             QStringLiteral("\": нет такого файла или папки."),
         missing},
        {"not a dictionary", notADict, status(notADict, core::text::EditorNotADictStatus), {}},
        {"a folder",
         folder,
         QStringLiteral("Не удалось прочитать \"") + folder + QStringLiteral("\": это папка."),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // open resets the previous case's editor first.
        open(c.file);
        EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
        EXPECT_TRUE(form().currentFileName().isEmpty());
        EXPECT_EQ(form().statusText(), c.status);
        EXPECT_TRUE(messages.empty()) << "the bar says it; no box at opening";
        // Save asks for a name; for a dictionary not made yet, its own.
        answer({});
        form().save();
        ASSERT_EQ(dialogsAsked(), 1u);
        if (!c.saveOffers.isEmpty()) {
            EXPECT_EQ(platform::fileDialogRequests()[0].directory, c.saveOffers);
        }
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, UnsavedRowsAreKeptInTheRecoveryFileAndOfferedAtTheNextOpening) {
    const QString dictionary = writeDictFile("main.lofw", numberedRows(2));
    open(dictionary);
    showActive();
    // Nothing changed: nothing is kept.
    form().keepRecovery();
    // keepRecovery with unchanged rows writes nothing.
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    grid()->setCurrentCell(1, 0);
    key(Qt::Key_Down);
    typeText(QStringLiteral("C#"));
    key(Qt::Key_Tab);
    typeText(QStringLiteral("язык"));
    // A moment after the change the rows are in the file.
    ASSERT_TRUE(form().recoveryTimer()->isActive());
    // The change started the recovery timer with a one-second interval; the test then writes at
    // once with keepRecovery instead of waiting.
    EXPECT_EQ(form().recoveryTimer()->interval(), 1000);
    form().keepRecovery();
    std::vector<core::DictRow> typed = numberedRows(2);
    typed.push_back({"C#", "язык"});
    EXPECT_EQ(recovered().rows, typed);
    // The dictionary's name is stored in its file-system form.
    EXPECT_EQ(recovered().dictionaryName, fsName(dictionary));

    // The program ends without a question: the window is destroyed.
    model()->setCell(0, 0, "last");
    // The rows changed without keepRecovery; destroying the editor must still write the latest
    // rows.
    typed[0][0] = "last";
    editor.reset();
    EXPECT_EQ(recovered().rows, typed);
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(dictionary))), numberedRows(2))
        << "the dictionary itself is untouched";

    // The next opening offers them, before the dictionary.
    enum { Restore, DontRestore };
    // Restore is button 0 and DontRestore button 1, matching the button list checked below.
    questionAnswers = {Restore};
    open(dictionary);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text,
              QStringLiteral("После прошлой работы остались несохранённые изменения словаря \"") +
                  dictionary + QStringLiteral("\": 3 строки.\nВосстановить несохранённые строки?"));
    EXPECT_EQ(questions[0].buttons,
              (QStringList{QStringLiteral("Восстановить"), QStringLiteral("Не восстанавливать")}));
    // The cancel button is "Восстановить", so Escape on this question keeps the rows.
    EXPECT_EQ(questions[0].cancelButton, Restore) << "Escape keeps them";
    EXPECT_EQ(rows(), typed);
    EXPECT_EQ(form().currentFileName(), dictionary);
    EXPECT_EQ(form().statusText(),
              QStringLiteral("Восстановлены несохранённые строки: 3 (словарь \"") + dictionary +
                  QStringLiteral("\")"));
    // Still unsaved: closing asks, and "Не сохранять" lets them go for good.
    questionAnswers = {DontSave};
    // "Не сохранять" at the close removes the recovery file, and destroying the editor does not
    // bring it back.
    EXPECT_TRUE(closeByCloseBox());
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    editor.reset();
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    questions.clear();
    open(dictionary);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(rows(), numberedRows(2));

    // "Не восстанавливать" drops them and opens the dictionary.
    model()->setCell(0, 1, "unsaved");
    // The change was never kept by hand; destruction writes it, giving a file of 2 rows.
    editor.reset();
    ASSERT_EQ(recovered().rows.size(), 2u);
    questionAnswers = {DontRestore};
    open(dictionary);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(rows(), numberedRows(2));
    ASSERT_EQ(form().currentFileName(), dictionary);
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));

    // Saved rows need no keeping: the file goes with the save.
    model()->setCell(0, 1, "saved");
    // Written on purpose, so the save has a file to remove.
    form().keepRecovery();
    ASSERT_TRUE(QFileInfo::exists(recoveryFile()));
    form().save();
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    editor.reset();
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
}

TEST_F(DictEditorTest, RowsOfANewDictionaryComeBackWithoutAFile) {
    open({});
    showActive();
    typeText(QStringLiteral("cat"));
    editor.reset();
    EXPECT_EQ(recovered().rows, (std::vector<core::DictRow>{{"cat", ""}}));
    EXPECT_EQ(recovered().dictionaryName, "");
    // 0 is the first button, "Восстановить".
    questionAnswers = {0};
    open({});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.startsWith(
        QStringLiteral("После прошлой работы остались несохранённые изменения нового словаря: 1 "
                       "строка.")));
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{{"cat", ""}}));
    EXPECT_TRUE(form().currentFileName().isEmpty());
    // Nothing typed, nothing kept: a window that only opened leaves no file.
    questionAnswers = {DontSave};
    // The restored row still counts as unsaved, so New asks; "Не сохранять" leaves an empty grid,
    // and destroying it leaves no recovery file.
    form().newDictionary();
    editor.reset();
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
}

// ---- Import and export ---------------------------------------------------------

TEST_F(DictEditorTest, OpenImportsOtherFormatsIntoTheGridAndNoFileIsCurrent) {
    struct Case {
        const char* file;
        std::vector<core::DictRow> rows;
        const char* status;
    };
    // Each case is one fixture file, the rows the import must give, and the exact status including
    // any skip count.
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
        form().clickOpenButton();
        // Every import goes through the preview, which is taken with Enter.
        EXPECT_EQ(previewsShown, 1) << "every import shows what it will take first";
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_EQ(form().statusText(), QString::fromUtf8(c.status));
        EXPECT_TRUE(form().currentFileName().isEmpty()) << "an imported file is never current";
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(fileBytes(file), before);
        // openCurrent wrote numberedRows(2) with the same builder, so equal bytes mean the current
        // file was neither saved nor touched.
        EXPECT_EQ(fileBytes(current), core::buildDictFile(numberedRows(2))) << "nothing was saved";
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, DamagedOrEmptyImportKeepsTheGridAndTheCurrentFileAndSaysWhy) {
    // A KVTML file that cannot be read offers no choice: said at once.
    create();
    const QString current = openCurrent(2);
    model()->setCell(0, 0, "edited");
    const std::vector<core::DictRow> grid = rows();
    previewsShown = 0;
    importFile(fixture("vocab_broken.kvtml"));
    // A damaged KVTML file gets no preview: nothing in it can be chosen.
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
        // The take button is disabled, so Enter must leave the preview open, and only Escape
        // closes it.
        importFile(fixture(c.file), [&](ImportPreviewDialog& preview) {
            ImportPreviewDialogTestAccess shown{preview};
            EXPECT_EQ(shown.accountLabel()->text(), QString::fromUtf8(c.account));
            EXPECT_FALSE(shown.takeButton()->isEnabled());
            QTest::keyClick(&preview, Qt::Key_Return);
            // Still visible after Enter, so the default button took nothing.
            EXPECT_TRUE(preview.isVisible()) << "Enter takes nothing";
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        EXPECT_EQ(rows(), grid);
        EXPECT_EQ(form().statusText(), before);
        EXPECT_EQ(form().currentFileName(), current);
        EXPECT_TRUE(messages.empty());
        platform::clearFileDialogSeam();
    }
    // A file that cannot be read at all is reported as for a dictionary,
    // with the reason.
    ASSERT_EQ(::mkfifo(fsName(path("pipe.csv")).c_str(), 0600), 0);
    // A missing file and a FIFO, each with the reason the file layer gives.
    const std::pair<const char*, const char*> unreadable[] = {
        {"missing.csv", "нет такого файла или папки"}, {"pipe.csv", "это не обычный файл"}};
    for (const auto& [name, why] : unreadable) {
        SCOPED_TRACE(name);
        create();
        const QString file = path(name);
        answer(file);
        form().openDictionary();
        const QString sentence = QStringLiteral("Не удалось прочитать \"") + file +
                                 QStringLiteral("\": ") + QString::fromUtf8(why) + QLatin1Char('.');
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, q(core::text::EditorOpenError) + "\n" + sentence);
        EXPECT_EQ(form().statusText(), sentence);
        // A fresh editor keeps its one empty row when the open fails.
        EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
        messages.clear();
    }
}

TEST_F(DictEditorTest, SaveAfterImportAsksForANameAndWritesADictionary) {
    create();
    const QString table = fixture("table_plain.tsv");
    const std::string tableBytes = fileBytes(table);
    importFile(table);
    const std::vector<core::DictRow> imported = rows();

    const QString saved = path("saved.lofw");
    answer(saved);
    form().clickSaveButton();
    // Two dialogs: the open of the table and now the save.
    ASSERT_EQ(dialogsAsked(), 2u) << "Save asks for a name";
    const platform::FileDialogRequest& asked = platform::fileDialogRequests().back();
    EXPECT_TRUE(asked.save);
    // The offered name is the table's own name with the dictionary extension, in the table's
    // folder.
    EXPECT_EQ(asked.directory, path("table_plain.lofw"))
        << "a dictionary of the same name beside the imported file";
    EXPECT_TRUE(asked.selectedFilter.isEmpty()) << "the program's own format first";
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(saved))), imported);
    EXPECT_EQ(fileBytes(table), tableBytes);
    EXPECT_EQ(form().statusText(), status(saved, core::text::EditorSavedStatus));
}

TEST_F(DictEditorTest, KvtmlExportKeepsTheLanguagesOfTheImportedFile) {
    create();
    // German as the word, Russian as the translation, chosen in the preview.
    importFile(fixture("vocab_three.kvtml"), [](ImportPreviewDialog& preview) {
        ImportPreviewDialogTestAccess shown{preview};
        // Picks a different word column in the preview before taking it; the rows asserted below
        // show which language became the word.
        shown.wordColumnBox()->setCurrentIndex(2);
        QTest::keyClick(&preview, Qt::Key_Return);
    });
    ASSERT_EQ(rows(), (std::vector<core::DictRow>{{"Haus", "дом"}, {"Katze", "кошка & кот"}}));
    model()->setCell(0, 1, "здание"); // the same grid, edited
    const QString exported = path("out.kvtml");
    answer(exported);
    form().saveAs();
    const auto read = core::readKvtml(fileBytes(exported));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->columnLanguages(),
              (core::ColumnLanguages{core::ColumnLanguage{"Deutsch", "de"},
                                     core::ColumnLanguage{"Русский", "ru"}}));
    EXPECT_EQ(read->rows[0], (core::DictRow{"Haus", "здание"}));

    // Another grid: today's names, and nothing asked for them.
    questionAnswers = {DontSave};
    // The grid was edited, so New asks; "Не сохранять" drops it.
    form().newDictionary();
    answer(exported);
    form().saveAs();
    // Three dialogs: the import's open and the two Save As.
    EXPECT_EQ(dialogsAsked(), 3u);
    EXPECT_EQ(core::readKvtml(fileBytes(exported))->columnLanguages(),
              (core::ColumnLanguages{core::ColumnLanguage{"Слово", ""},
                                     core::ColumnLanguage{"Перевод", ""}}));
    // A table without names gives none either.
    importFile(fixture("table_plain.tsv"));
    // Without language names from an import, the KVTML export falls back to the column titles, as
    // with the new grid before it.
    answer(exported);
    form().saveAs();
    EXPECT_EQ(core::readKvtml(fileBytes(exported))->columnNames,
              (core::DictRow{"Слово", "Перевод"}));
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
    // An extension the editor knows decides the format: out.txt is a tab table even with the KVTML
    // filter, and out.lofw a dictionary even with the table filter. Without an extension the
    // chosen filter decides. Exports report a count; dictionaries get the saved status.
    const Case cases[] = {
        {"out.csv", {}, Written::Comma, "Экспортировано 3 строки в out.csv"},
        {"out.TSV", {}, Written::Tab, "Экспортировано 3 строки в out.TSV"},
        {"out.txt", core::text::EditorKvtmlFilter, Written::Tab,
         "Экспортировано 3 строки в out.txt"},
        {"out.kvtml", {}, Written::Kvtml, "Экспортировано 3 строки в out.kvtml"},
        {"out", core::text::EditorTableFilter, Written::Tab, "Экспортировано 3 строки в out"},
        {"out", core::text::EditorKvtmlFilter, Written::Kvtml, "Экспортировано 3 строки в out"},
        {"out.lofw", core::text::EditorTableFilter, Written::Dict, nullptr},
        {"out.dict", {}, Written::Dict, nullptr},
    };
    const std::vector<core::DictRow> grid = {
        {"apple, green", "яблоко"}, {"say \"hi\"", "tab\there"}, {"<b>", "&amp;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::string(c.filter));
        create();
        const QString current = openCurrent(2);
        setRows(grid);

        const QString target = path(c.name);
        // The second argument is the filter the dialog returns as chosen; empty means the first.
        platform::queueFileDialogAnswer(target, q(c.filter));
        form().saveAs();
        const std::string bytes = fileBytes(target);
        switch (c.written) {
        case Written::Dict:
            EXPECT_EQ(valueOr(core::parseDictForEditor(bytes)), grid);
            break;
        case Written::Comma:
        case Written::Tab: {
            const auto read = core::readTable(bytes);
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read->separator, c.written == Written::Comma ? ',' : '\t');
            EXPECT_EQ(read->rows, grid);
            break;
        }
        case Written::Kvtml: {
            const auto read = core::readKvtml(bytes);
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read->rows, grid);
            // The KVTML title is the file name without its extension.
            EXPECT_NE(bytes.find("<title>out</title>"), std::string::npos);
            break;
        }
        }
        EXPECT_EQ(form().statusText(), c.status ? QString::fromUtf8(c.status)
                                                : status(target, core::text::EditorSavedStatus));
        // The current file stays: Save writes the grid to it, as a dictionary.
        EXPECT_EQ(form().currentFileName(), current);
        form().save();
        EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(current))), grid);
        EXPECT_TRUE(messages.empty());
        // Removed, so the next case's target starts absent.
        std::filesystem::remove(fsName(target));
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, SaveDialogKeepsTheFilterItWasLeftWith) {
    create();
    setRows(numberedRows(1));
    platform::queueFileDialogAnswer(path("out.kvtml"), q(core::text::EditorKvtmlFilter));
    form().saveAs();
    answer({});
    form().saveAs();
    ASSERT_EQ(dialogsAsked(), 2u);
    // The first dialog opens with no filter chosen, so the dictionary format is the default.
    EXPECT_TRUE(platform::fileDialogRequests()[0].selectedFilter.isEmpty());
    EXPECT_EQ(platform::fileDialogRequests()[0].filter, saveFilters());
    // The second dialog opens on the filter and the name it was left with.
    EXPECT_EQ(platform::fileDialogRequests()[1].selectedFilter, q(core::text::EditorKvtmlFilter));
    EXPECT_EQ(platform::fileDialogRequests()[1].directory, path("out.kvtml"));
}

TEST_F(DictEditorTest, FailedExportSaysWhyInTheBarAndInABoxAndLeavesNoFile) {
    create();
    setRows(numberedRows(1));
    const QString target = path("no-such-folder/out.csv");
    answer(target);
    form().saveAs();
    EXPECT_TRUE(
        form().statusText().startsWith(QStringLiteral("Не удалось экспортировать out.csv: ")))
        << form().statusText().toStdString();
    EXPECT_GT(form().statusText().size(),
              QStringLiteral("Не удалось экспортировать out.csv: ").size())
        << "with the reason";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, form().statusText());
    // Neither the export nor any temporary file is left behind: the folder holds no files at all.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// ---- Insert and Delete ----------------------------------------------------------

TEST_F(DictEditorTest, InsertPutsAnEmptyRowAtTheCursor) {
    const core::DictRow empty{};
    const std::vector<core::DictRow> five = numberedRows(5);
    struct Case {
        const char* name;
        std::vector<core::DictRow> before;
        int cursorRow;
        std::vector<core::DictRow> after;
    };
    // Insert puts the empty row at the cursor and pushes the cursor's row down. With no data rows
    // the grid shows one empty row, and Insert adds a second.
    const Case cases[] = {
        {"five rows, cursor on row 3",
         five,
         2,
         {five[0], five[1], empty, five[2], five[3], five[4]}},
        {"cursor on row 1", five, 0, {empty, five[0], five[1], five[2], five[3], five[4]}},
        {"cursor on the last row", five, 4, {five[0], five[1], five[2], five[3], empty, five[4]}},
        {"no data rows: one empty row", {}, -1, {empty, empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(c.before, c.cursorRow, 1);
        form().insertRow();
        EXPECT_EQ(rows(), c.after);
        // The cursor ends on the new row; -1 from the empty case becomes row 0.
        EXPECT_EQ(grid()->currentRow(), std::max(c.cursorRow, 0)) << "the cursor is on the new row";
        EXPECT_NE(grid()->cellEditor(), nullptr);
        // The last row's header number equals the row count, so the numbering grew with the
        // insert.
        EXPECT_EQ(
            model()->headerData(static_cast<int>(c.after.size()) - 1, Qt::Vertical).toString(),
            QString::number(c.after.size()));
    }
}

TEST_F(DictEditorTest, DeleteRemovesTheCursorRow) {
    const std::vector<core::DictRow> five = numberedRows(5);
    struct Case {
        const char* name;
        std::vector<core::DictRow> before;
        int cursorRow;
        std::vector<core::DictRow> after;
        int cursorAfter;
    };
    // The cursor stays at the same index, or moves to the new last row. Deleting the only row
    // leaves one empty row.
    const Case cases[] = {
        {"five rows, cursor on row 3", five, 2, {five[0], five[1], five[3], five[4]}, 2},
        {"cursor on the last row", five, 4, {five[0], five[1], five[2], five[3]}, 3},
        {"the only row", {five[0]}, 0, {core::DictRow{}}, 0},
        {"no data rows: one empty row", {}, -1, {core::DictRow{}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(c.before, c.cursorRow);
        form().deleteRows();
        EXPECT_EQ(rows(), c.after);
        EXPECT_EQ(grid()->currentRow(), c.cursorAfter);
    }
}

TEST_F(DictEditorTest, DeleteTakesEverySelectedRowAndCtrlZBringsThemBack) {
    const std::vector<core::DictRow> five = numberedRows(5);
    create();
    setRows(five, 0, 1);
    showActive();
    // Rows 2 to 4 picked by their numbers: a click, then Shift and a click.
    QHeaderView* numbers = grid()->verticalHeader();
    // The centre of a row's number section, in the header viewport's coordinates.
    const auto numberAt = [numbers](int row) {
        return QPoint(numbers->width() / 2,
                      numbers->sectionViewportPosition(row) + numbers->sectionSize(row) / 2);
    };
    // A click on number 2, then a Shift-click on number 4: rows at index 1 to 3.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier, numberAt(1));
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::ShiftModifier, numberAt(3));
    ASSERT_EQ(grid()->selectionModel()->selectedRows().size(), 3);
    // The header click took the focus; Ctrl+D must reach the grid.
    grid()->setFocus();
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{five[0], five[4]}));
    EXPECT_EQ(grid()->currentRow(), 1) << "the cursor on the first deleted row's number";
    ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());

    // Ctrl+Z takes back what was typed into the cell first, then the delete.
    typeText(QStringLiteral("x"));
    // The "x" replaces word5 in what is now row 2.
    EXPECT_EQ(rows()[1][0], "x");
    // The first Ctrl+Z takes back only the typing in the cell, restoring word5.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows()[1][0], "word5");
    // The second one restores the three deleted rows, with the cursor back at row 2.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), five);
    EXPECT_EQ(grid()->currentRow(), 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), five) << "one delete, one undo";

    // A range of cells deletes the rows it touches.
    grid()->selectionModel()->select(QItemSelection(model()->index(2, 1), model()->index(3, 1)),
                                     QItemSelectionModel::ClearAndSelect);
    // Cells at index 2 and 3 in the translation column: the restored rows 3 and 4 go, leaving
    // word1, word2 and word5.
    form().deleteRows();
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{five[0], five[1], five[4]}));

    // Every row: the grid offers one empty row, and the undo leaves no empty
    // row behind.
    setRows(five);
    // Every row selected: the delete leaves one empty row, and the undo below gives back exactly
    // five, without that empty row.
    grid()->selectAll();
    form().clickDeleteButton();
    EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), five);

    // Once the grid has gained or lost a row otherwise, the deleted rows stay
    // deleted.
    grid()->setCurrentCell(0, 0);
    // Delete then Insert: the row count changed by another command, so the following Ctrl+Z
    // restores nothing.
    form().deleteRows();
    form().insertRow();
    key(Qt::Key_Z, Qt::ControlModifier);
    // Row 1 is the inserted empty row, and word1 stays deleted.
    EXPECT_EQ(rows(),
              (std::vector<core::DictRow>{core::DictRow{}, five[1], five[2], five[3], five[4]}));
}

TEST_F(DictEditorTest, AGridWithoutEntriesStillTakesTyping) {
    const QString headerOnly = path("header-only.lofw");
    ASSERT_EQ(reasonOf(core::writeFileAtomically(
                  fsName(headerOnly), core::EncodeDictLine("Velix higher 1.6\n\r\n\r$\n\r"))),
              "");
    struct Case {
        const char* name;
        std::function<void(DictEditorTest&)> empty;
    };
    // Three ways to an empty grid. The last one opens a file with no entries, and "Не сохранять"
    // answers the question about the "only" row.
    const Case cases[] = {
        {"the only row deleted", [](DictEditorTest&) { key(Qt::Key_D, Qt::ControlModifier); }},
        {"the last of two rows deleted, then the other",
         [](DictEditorTest& t) {
             t.grid()->setCurrentCell(0, 0);
             t.form().insertRow();
             t.form().deleteRows();
             t.form().clickDeleteButton();
         }},
        {"a dictionary without entries opened",
         [&headerOnly](DictEditorTest& t) {
             // Queued before Ctrl+O, because the dialog and the question both come during the
             // shortcut.
             answer(headerOnly);
             t.questionAnswers = {DontSave};
             key(Qt::Key_O, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows({{"only", "один"}});
        showActive();
        c.empty(*this);
        QApplication::processEvents();
        EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}})
            << "one empty row to type into";
        EXPECT_EQ(grid()->currentRow(), 0);
        ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
        typeText(QStringLiteral("cat"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("кошка"));
        key(Qt::Key_Down);
        typeText(QStringLiteral("dog"));
        // Tab moved to the translation, and Down from the only row appended a row and kept the
        // column, so "dog" landed in row 2's translation.
        EXPECT_EQ(rows(), (std::vector<core::DictRow>{{"cat", "кошка"}, {"", "dog"}}));
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, DeleteFromTheTranslationColumnAddsNoRowBack) {
    // The cell editor has the focus, in the translation column of the last
    // row: removing the row hides it, and no Tab may come of that.
    const core::DictRow one{"w1", "t1"}, two{"w2", "t2"};
    struct Case {
        const char* name;
        std::vector<core::DictRow> before;
        int cursorRow;
        int key; // 0: the tool button
        std::vector<core::DictRow> after;
    };
    const Case cases[] = {
        {"last row, Ctrl+D", {one, two}, 1, Qt::Key_D, {one}},
        {"last row, tool button", {one, two}, 1, 0, {one}},
        {"the only row, Ctrl+D", {one}, 0, Qt::Key_D, {core::DictRow{}}},
        {"the only row, tool button", {one}, 0, 0, {core::DictRow{}}},
        {"first of two rows, Ctrl+D", {one, two}, 0, Qt::Key_D, {two}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        // The cursor is placed in the translation column, where a removed row could make focus
        // moves produce a Tab.
        setRows(c.before, c.cursorRow, DictGridModel::TranslationColumn);
        showActive();
        ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
        // Either the shortcut, with Control, or a click on the tool button.
        if (c.key != 0)
            key(c.key, Qt::ControlModifier);
        else
            QTest::mouseClick(button("DeleteButton"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(rows(), c.after);
        EXPECT_NE(grid()->cellEditor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), grid()->cellEditor())
            << "typing goes on in the cell under the cursor";
        const QString file = path("deleted.lofw");
        answer(file);
        form().saveAs();
        EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(file))), c.after);
    }
}

TEST_F(DictEditorTest, HighlightedCellIsTheEditedOneAfterInsertAndOpen) {
    const QString file = writeDictFile("words.lofw", numberedRows(3));
    struct Case {
        const char* name;
        int key;
    };
    // Insert, Open and New each leave the cursor on a cell of a changed grid.
    const Case cases[] = {{"Ctrl+I", Qt::Key_I}, {"Ctrl+O", Qt::Key_O}, {"Ctrl+N", Qt::Key_N}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(numberedRows(3), 1, DictGridModel::TranslationColumn);
        showActive();
        answer(file);
        // Open and New ask about the rows set here; they go.
        if (c.key != Qt::Key_I)
            questionAnswers = {DontSave};
        key(c.key, Qt::ControlModifier);
        QApplication::processEvents();
        platform::clearFileDialogSeam();
        const QModelIndex current = grid()->currentIndex();
        ASSERT_TRUE(current.isValid());
        // Only the current cell is selected, so the highlight and the open editor are on the same
        // cell.
        EXPECT_EQ(grid()->selectionModel()->selectedIndexes(), QModelIndexList{current});
        ASSERT_NE(grid()->cellEditor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), grid()->cellEditor());
    }
}

TEST_F(DictEditorTest, RowsWithBothCellsEmptyAreNeitherSavedNorExported) {
    create();
    setRows({{"cat", "кошка"}, {"", ""}, {"dog", ""}});
    showActive();
    // Down on the last row and Tab from the last cell leave empty rows behind.
    grid()->setCurrentCell(2, 1);
    // From row 3's translation, Down appends row 4, Tab from the last cell appends row 5, and the
    // second Tab moves to its translation: five rows.
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(rows().size(), 5u);
    const std::vector<core::DictRow> entries = {{"cat", "кошка"}, {"dog", ""}};

    const QString saved = path("saved.lofw");
    answer(saved);
    form().saveAs();
    // The empty rows are left out, and "dog" keeps its separator with an empty translation.
    EXPECT_EQ(unscramble(fileBytes(saved)), velix::testing::Preamble + "cat#кошка\n\rdog#\n\r");

    const QString exported = path("exported.csv");
    answer(exported);
    form().saveAs();
    const auto table = core::readTable(fileBytes(exported));
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->rows, entries);
    // No line was skipped on reading back, so none was written empty.
    EXPECT_EQ(table->skippedTotal(), 0u) << "no blank line was written";
    EXPECT_EQ(form().statusText(), QStringLiteral("Экспортировано 2 строки в exported.csv"));

    const QString kvtml = path("exported.kvtml");
    answer(kvtml);
    form().saveAs();
    const auto vocabulary = core::readKvtml(fileBytes(kvtml));
    ASSERT_TRUE(vocabulary.ok()) << vocabulary.error();
    EXPECT_EQ(vocabulary->rows, entries);
    EXPECT_EQ(vocabulary->skippedTotal(), 0u) << "no empty entry was written";
    EXPECT_EQ(rows().size(), 5u) << "the grid keeps its rows";
}

TEST_F(DictEditorTest, DeletingTheOnlyRowSavesOneEmptyEntryLine) {
    create();
    setRows({{"only", "один"}});
    form().clickDeleteButton();
    ASSERT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
    const QString file = path("nothing.lofw");
    answer(file);
    form().saveAs();
    // The header lines followed by one empty entry line, unlike the header-only file, which ends
    // after its header.
    EXPECT_EQ(unscramble(fileBytes(file)), std::string("Velix higher 1.6\n\r\n\r$\n\r\n\r"));
    // Read back, that empty line is one empty row.
    answer(file);
    // Read back, that line is one empty row, the same grid as the header-only file gives.
    form().openDictionary();
    EXPECT_EQ(rows(), std::vector<core::DictRow>{core::DictRow{}});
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
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{{"cat", "кошка"}}));
    const QString file = path("typed.lofw");
    answer(file);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(file))),
              (std::vector<core::DictRow>{{"cat", "кошка"}}));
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
    // Each step gives the key and the cursor and row count expected after it, from two rows at row
    // 1, word.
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
    EXPECT_EQ(rows()[4], core::DictRow{});
    // Shift+Tab from the first cell stays there.
    grid()->setCurrentCell(0, 0);
    // Shift+Tab at the first cell has nowhere to go and stays put.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(grid()->currentColumn(), 0);
}

TEST_F(DictEditorTest, PastedLineBreaksDoNotSplitTheEntry) {
    create();
    setRows({{"", ""}, {"next", "следующий"}});
    showActive();
    // A CRLF, an LF and a CR: each becomes one space in the pasted cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("two\r\nlines\nand\rmore"));
    key(Qt::Key_V, Qt::ControlModifier);
    // The line breaks are gone, so the saved file still reads back as two entries.
    EXPECT_EQ(rows()[0][0], "two lines and more");
    const QString file = path("pasted.lofw");
    answer(file);
    form().saveAs();
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(file))), rows()) << "still two entries";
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
    // FadeIn still true: this Escape only undid the typing.
    EXPECT_TRUE(editor->fadeState().FadeIn) << "this Escape is no close request";

    // With nothing typed to take back, Escape reaches the window and closes
    // it like the close box, asking first about the rows set here.
    EXPECT_TRUE(questions.empty());
    questionAnswers = {DontSave};
    key(Qt::Key_Escape);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(editor->fadeState().FadeIn) << "the fade-out runs";
    // The fade-out starts from 250.
    EXPECT_EQ(editor->fadeState().FadeAlpha, 250);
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
    // Each case selects the rectangle between the first and the last cell of the path: for
    // "upwards", from (3,1) to (1,1), rows 1 to 3 of one column.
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

        // The top-left corner of the expected rectangle, whichever way the drag went.
        const int top = std::min(c.path[0].row, c.path[2].row);
        const int left = std::min(c.path[0].column, c.path[2].column);
        std::vector<std::pair<int, int>> expected;
        for (int r = top; r < top + c.rowCount; ++r)
            for (int col = left; col < left + c.columnCount; ++col)
                expected.emplace_back(r, col);
        std::vector<std::pair<int, int>> selected;
        for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
            selected.emplace_back(index.row(), index.column());
        // selectedIndexes gives no fixed order, so both lists are sorted pairs before comparing.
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
    // Row counts after the command from three rows: New 1, a cancelled Open or Save 3, Insert 4,
    // Delete 2, Help 3. Only New sets a status.
    const Case cases[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, nullptr, 1, 0, false,
         core::text::EditorNewStatus},
        {"NewButton", 0, Qt::NoModifier, "NewButton", 1, 0, false, core::text::EditorNewStatus},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, nullptr, 3, 1, false, {}},
        {"OpenButton", 0, Qt::NoModifier, "OpenButton", 3, 1, false, {}},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, nullptr, 3, 1, true, {}},
        {"SaveButton", 0, Qt::NoModifier, "SaveButton", 3, 1, true, {}},
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, nullptr, 4, 0, false, {}},
        {"InsertButton", 0, Qt::NoModifier, "InsertButton", 4, 0, false, {}},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, nullptr, 2, 0, false, {}},
        {"DeleteButton", 0, Qt::NoModifier, "DeleteButton", 2, 0, false, {}},
        {"F1: the help page, rows unchanged", Qt::Key_F1, Qt::NoModifier, nullptr, 3, 0, false, {}},
        {"HelpButton: the help page, rows unchanged",
         0,
         Qt::NoModifier,
         "HelpButton",
         3,
         0,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        setRows(numberedRows(3), 1, 0);
        showActive();
        ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
        platform::clearFileDialogSeam();
        // If a dialog opens, it is cancelled, so the rows stay as set.
        answer({}); // a dialog, if one opens, is cancelled
        // New asks about the rows set here; they go.
        if (c.status == core::text::EditorNewStatus)
            questionAnswers = {DontSave};
        // Either the shortcut or a click on the named button.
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
        // Commands that keep three rows and open no dialog must also keep their content.
        if (c.rowCount == 3 && c.dialogs == 0) {
            EXPECT_EQ(rows(), numberedRows(3));
        }
        platform::clearFileDialogSeam();
    }
}

TEST_F(DictEditorTest, HelpOpensTheOnlineHelpPageAsTheTrayDoes) {
    // A local host name as the site; the editor is created after it, since create passes it along.
    webSite = platform::WebSite("127.0.0.1:8099");
    create();
    showActive();
    // The help page address built on that host.
    const std::string page = "http://127.0.0.1:8099/velix17help.html";
    key(Qt::Key_F1);
    item("HelpContextItem")->trigger();
    QTest::mouseClick(button("HelpButton"), Qt::LeftButton);
    // F1, the menu item and the button each open the same page once.
    EXPECT_EQ(urls, (std::vector<std::string>{page, page, page}));
    EXPECT_EQ(button("HelpButton")->toolTip(), QStringLiteral("Помощь (F1)"));
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(DictEditorTest, F10OpensTheFileMenuAndTheArrowsGoOn) {
    create();
    setRows(numberedRows(3), 1, 0);
    showActive();
    auto* bar = editor->findChild<QMenuBar*>(QStringLiteral("MainMenu"));
    ASSERT_NE(bar, nullptr);
    // F10 activates the menu bar with the File menu open.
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
        // Set before create, since the About item follows the tray item only at creation.
        trayAbout->setEnabled(c.trayEnabled);
        create(c.hasTrayItem ? trayAbout.get() : nullptr);
        EXPECT_EQ(item("AboutItem")->isEnabled(), c.aboutEnabled);
        // It stays so for the window's life, whatever the tray does later.
        trayAbout->setEnabled(true);
        // After the tray item is enabled again and events are processed, the About item keeps the
        // state it had.
        QApplication::processEvents();
        EXPECT_EQ(item("AboutItem")->isEnabled(), c.aboutEnabled);
    }
}

TEST_F(DictEditorTest, AboutRunsTheGivenCommandAndGreysTheTrayItemMeanwhile) {
    std::vector<QWidget*> owners;
    bool trayEnabledMeanwhile = true;
    // The second argument is the About command, given the editor as owner. It records what it sees
    // and then throws, to exercise the error path.
    editor = std::make_unique<DictionaryEditor>(trayAbout.get(), [&](QWidget* owner) {
        owners.push_back(owner);
        trayEnabledMeanwhile = trayAbout->isEnabled();
        // The tray item is re-enabled and one error box recorded even though the command threw.
        throw std::runtime_error("the box failed");
    });
    item("AboutItem")->trigger();
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], editor.get()) << "the box belongs to the editor";
    EXPECT_FALSE(trayEnabledMeanwhile);
    EXPECT_TRUE(trayAbout->isEnabled()) << "enabled again afterwards, even after an error";
    EXPECT_EQ(messages.size(), 1u) << "the error is shown in the standard error box";
    EXPECT_TRUE(item("AboutItem")->isEnabled());

    // With a null command, triggering About does nothing and the tray item stays enabled.
    editor = std::make_unique<DictionaryEditor>(trayAbout.get(), nullptr);
    item("AboutItem")->trigger(); // no command: nothing happens
    EXPECT_TRUE(trayAbout->isEnabled());
}

// ---- bytes and round trips ------------------------------------------------------------

TEST_F(DictEditorTest, CellsNotEditedKeepTheirBytes) {
    create();
    showActive();
    const QString source = fixture("editor_bytes.lofw");
    answer(source);
    form().openDictionary();
    ASSERT_EQ(rows().size(), 5u);
    // The byte E9 alone is not valid UTF-8; the grid must keep it as it is.
    EXPECT_EQ(rows()[1][0], "caf\xe9");
    EXPECT_EQ(rows()[2][0].size(), 1000u);
    // Walk through every cell with the editor open on each.
    grid()->setCurrentCell(0, 0);
    // Five rows of two cells: nine Tabs reach the last cell, and the tenth appends a row.
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Tab);
    // Removes that appended row, so the grid is the file's five rows again.
    form().deleteRows(); // the row that Tab appended at the end
    ASSERT_EQ(rows().size(), 5u);
    const QString copy = path("copy.lofw");
    answer(copy);
    form().saveAs();
    EXPECT_EQ(fileBytes(copy), fileBytes(source)) << "byte for byte, invalid UTF-8 included";

    // Editing one cell converts only that cell.
    grid()->setCurrentCell(1, 1);
    key(Qt::Key_End);
    typeText(QStringLiteral("!"));
    // The edited cell is decoded from UTF-8, given "!", and encoded again; every other cell keeps
    // the source bytes.
    std::vector<core::DictRow> expected = valueOr(core::parseDictForEditor(fileBytes(source)));
    expected[1][1] =
        QString::fromUtf8(expected[1][1].data()).append(QLatin1Char('!')).toUtf8().toStdString();
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(rows()[1][0], "caf\xe9");
}

TEST_F(DictEditorTest, LongCellSurvivesItsEditor) {
    create();
    showActive();
    // 100000 characters, longer than any cell that may be edited.
    const std::string longCell(100000, 'w');
    setRows({{longCell, "x"}, {"a", "b"}});
    // Longer than a cell can be: no editor opens on it.
    EXPECT_EQ(grid()->cellEditor(), nullptr);
    // Away with Down, a "c" typed in row 2, then back up and down again: the long cell must come
    // through untouched.
    key(Qt::Key_Down);
    typeText(QStringLiteral("c"));
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(rows()[0][0], longCell);
}

TEST_F(DictEditorTest, ACellLongerThanTheLimitIsShownCutAndSavedAsItIs) {
    // 1000 characters is the limit; a file written elsewhere holds longer
    // cells, one of them of a million characters.
    const std::string atLimit(1000, 'a');
    std::string overLimit;
    // 1001 "ж": 1001 characters, 2002 bytes, one character over the limit.
    for (int i = 0; i < 1001; ++i)
        overLimit += "ж";
    const std::string huge(1000000, 'h');
    const std::vector<core::DictRow> content = {
        {"short", atLimit}, {overLimit, "перевод"}, {"x", huge}, {"last", "последний"}};
    const QString file = writeDictFile("long.lofw", content);
    create();
    showActive();
    answer(file);
    form().openDictionary();
    ASSERT_EQ(rows(), content);
    QApplication::processEvents();

    // A cut cell shows its first 1000 characters and an ellipsis.
    const QString cut = QString(1000, QChar(0x436)) + QChar(0x2026);
    EXPECT_EQ(model()->index(1, 0).data(Qt::DisplayRole).toString(), cut);
    // The million-character cell shows 1000 characters plus the ellipsis, 1001 in all.
    EXPECT_EQ(model()->index(2, 1).data(Qt::DisplayRole).toString().size(), 1001);
    EXPECT_EQ(model()->index(1, 0).data(Qt::ToolTipRole).toString(),
              q(core::text::EditorLongCellHint));
    EXPECT_EQ(model()->index(0, 1).data(Qt::DisplayRole).toString().size(), 1000)
        << "a cell at the limit is shown whole";
    EXPECT_TRUE(model()->flags(model()->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model()->flags(model()->index(1, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model()->flags(model()->index(2, 1)).testFlag(Qt::ItemIsEditable));

    // Walking over the cells opens no editor on the long ones; the others
    // are edited as ever.
    grid()->setCurrentCell(0, 0);
    // Four rows of two cells: seven Tabs go from (0,0) to (3,1) without appending a row.
    for (int i = 0; i < 7; ++i) {
        key(Qt::Key_Tab);
        const bool isLong = (grid()->currentRow() == 1 && grid()->currentColumn() == 0) ||
                            (grid()->currentRow() == 2 && grid()->currentColumn() == 1);
        EXPECT_EQ(grid()->cellEditor() == nullptr, isLong)
            << grid()->currentRow() << "," << grid()->currentColumn();
    }
    ASSERT_EQ(grid()->currentRow(), 3);
    ASSERT_EQ(grid()->currentColumn(), 1);
    key(Qt::Key_End);
    typeText(QStringLiteral("!"));

    // Saved, the long cells are whole, byte for byte.
    const QString copy = path("copy.lofw");
    answer(copy);
    form().saveAs();
    std::vector<core::DictRow> expected = content;
    expected[3][1] += "!";
    EXPECT_EQ(valueOr(core::parseDictForEditor(fileBytes(copy))), expected);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DictEditorTest, GridWrittenAndReadBackGivesTheSameRows) {
    create();
    // 100 000 rows, every hundredth with cells of 1 000 bytes.
    std::vector<core::DictRow> big;
    big.reserve(100000);
    // Every hundredth row has a 1000-letter word and a translation of 998 "z" plus "ё" (2 bytes):
    // 1000 bytes each.
    for (int i = 0; i < 100000; ++i) {
        if (i % 100 == 0)
            big.push_back(
                {std::string(1000, static_cast<char>('a' + i % 26)), std::string(998, 'z') + "ё"});
        else
            big.push_back({"слово" + std::to_string(i), "word " + std::to_string(i)});
    }
    // Both cells empty: the only row left out of the file.
    big.push_back({"", ""});
    big.push_back({"", "translation only"});
    setRows(big);
    const QString file = path("big.lofw");
    // Writes straight to the file, without dialogs or questions.
    ASSERT_EQ(reasonOf(form().saveDictionaryFile(file)), "");
    // The row with both cells empty is the one not written.
    const std::vector<core::DictRow> entries = core::entriesOf(big);
    ASSERT_EQ(entries.size(), big.size() - 1);
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a mismatch fails without printing 100000 rows.
    EXPECT_TRUE(valueOr(core::readDictForEditor(fsName(file))) == entries);

    form().newDictionary();
    ASSERT_EQ(reasonOf(form().openDictionaryFile(file)), "");
    EXPECT_TRUE(rows() == entries) << "every row and every byte, no cap and no cut";
    // 100001 rows in all: index 100000 shows number 100001.
    EXPECT_EQ(model()->headerData(100000, Qt::Vertical).toString(), QStringLiteral("100001"));
    EXPECT_GT(grid()->verticalHeader()->width(), 30) << "six-digit row numbers fit";
    EXPECT_TRUE(messages.empty());
}

// ---- fade --------------------------------------------------------------------------------

TEST_F(DictEditorTest, FadesInAtCreationAndOutOnClose) {
    create();
    // Opacity starts at 5/255 when the window is created.
    EXPECT_NEAR(editor->windowOpacity(), 5.0 / 255.0, 0.01);
    EXPECT_TRUE(form().fadeTimer()->enabled());
    EXPECT_FALSE(editor->fadeState().CloseAllowed);
    editor->show();
    // The timer is stopped, so only fadeStep advances the fade.
    form().fadeTimer()->setEnabled(false); // the test ticks by hand

    // Exit asks the window to close; the close is refused and fades out from 250.
    form().clickExitButton();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->fadeState().FadeIn);
    EXPECT_EQ(editor->fadeState().FadeAlpha, 250);
    // The close started the timer again; it is stopped once more.
    form().fadeTimer()->setEnabled(false);
    int writingTicks = 0;
    double lastOpacity = 1.0;
    while (editor->isVisible() && writingTicks < 40) {
        form().fadeStep();
        if (editor->isVisible()) {
            ++writingTicks;
            lastOpacity = editor->windowOpacity();
        }
    }
    EXPECT_FALSE(editor->isVisible());
    // These expectations fit an opacity going from 250/255 down to 10/255 in steps of 10: (250 -
    // 10) / 10 + 1 = 25 visible steps, after which the window hides.
    EXPECT_EQ(writingTicks, 25);
    EXPECT_NEAR(lastOpacity, 10.0 / 255.0, 0.01);
}

TEST_F(DictEditorTest, NoCellEditorOpensOnceTheWindowHasClosed) {
    create();
    showActive();
    typeText(QStringLiteral("abc"));
    ASSERT_EQ(QApplication::focusWidget(), grid()->cellEditor());
    questionAnswers = {DontSave};
    item("ExitItem")->trigger();
    // The loop ends as soon as the window hides, or after 100 steps.
    for (int i = 0; i < 100 && editor->isVisible(); ++i)
        form().fadeStep();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(rows(), (std::vector<core::DictRow>{{"abc", ""}})) << "the edited text stays";
    EXPECT_EQ(grid()->cellEditor(), nullptr);
    // Focus moving about (a popup menu closing) opens no editor in a window
    // on its way out, nor does the window's destruction.
    grid()->setFocus();
    // processEvents lets the focus change be handled; no editor may open in the closed window.
    QApplication::processEvents();
    EXPECT_EQ(grid()->cellEditor(), nullptr);
    editor.reset();
    QApplication::processEvents();
}

TEST_F(DictEditorTest, ModalRunEndsAfterTheExitCommandsFade) {
    create();
    bool exited = false;
    // Exit is triggered 50 ms into the modal run.
    QTimer::singleShot(50, [&] { item("ExitItem")->trigger(); });
    // After 10 seconds the run is ended by hand if it is still going, so a stuck fade does not
    // hang the test.
    QTimer::singleShot(10000, [&] {
        if (!exited)
            editor->done(QDialog::Rejected);
    });
    editor->exec();
    exited = true;
    // CloseAllowed set means the fade-out closed the window, not the 10-second timer.
    EXPECT_TRUE(editor->fadeState().CloseAllowed)
        << "closed by its fade-out, not by the safety timer";
    EXPECT_FALSE(editor->isVisible());
}

} // namespace
} // namespace velix::dict
