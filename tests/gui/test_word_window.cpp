// The word window on the offscreen platform: settings applied, one full
// cycle, the dialog command steps, the place stored at the end.
#include "app/WordWindow.h"

#include "about/AboutDialog.h"
#include "core/Cycle.h"
#include "core/DictFormat.h"
#include "core/DictRecovery.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "desktop/StorageMode.h"
#include "dict/DictGridView.h"
#include "dict/DictionaryEditor.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "platform/WebSite.h"
#include "support/FormTestAccess.h"
#include "support/Outcome.h"
#include "support/ProgramEnd.h"
#include "support/WordWindowTestAccess.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

using namespace velix;
using namespace velix::core;
using namespace velix::platform;
using app::TrayController;
using app::TrayControllerTestAccess;
using app::WordWindow;
using app::WordWindowTestAccess;
using core::FirstStartFirstLineMs;

namespace {

std::string readFile(const std::string& path) {
    return velix::testing::valueOr(readWholeFile(path));
}

// A port on the loopback address that nobody listens on: the about box's
// update check fails there at once and says nothing.
std::string unusedLoopbackHost() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return "127.0.0.1:9";
    const quint16 port = probe.serverPort();
    probe.close();
    return "127.0.0.1:" + std::to_string(port);
}

class WordWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        iniPath = path("velix.ini");
        platform::setMessageSink(
            [this](const platform::ShownMessage& m) { messages.push_back(m); });
        writeDict("words.lofw", {{"hello", "привет"}, {"cat", "кошка"}, {"<b>dog</b>", "собака"}});
    }
    void TearDown() override {
        tray.reset();
        platform::setMessageSink(nullptr);
        platform::setUrlSink(nullptr);
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    void writeIni(const std::string& text) {
        ASSERT_EQ(velix::testing::reasonOf(writeFileAtomically(iniPath, text)), "");
    }
    void writeDict(const char* name, const std::vector<DictRow>& rows) {
        ASSERT_EQ(velix::testing::reasonOf(writeFileAtomically(path(name), buildDictFile(rows))),
                  "");
    }
    void create() {
        tray =
            std::make_unique<TrayController>(TrayController::Setup{iniPath, firstStart, webSite});
    }
    TrayControllerTestAccess form() const { return {*tray}; }
    WordWindowTestAccess words() const { return form().wordWindow(); }
    WordWindow* window() const { return form().window(); }

    QTemporaryDir dir;
    std::string iniPath;
    bool firstStart = false;
    platform::WebSite webSite;
    std::vector<platform::ShownMessage> messages;
    std::unique_ptr<TrayController> tray;
};

} // namespace

TEST_F(WordWindowTest, AppliesEverySettingUnchanged) {
    writeIni("[General]\r\nDic=" + path("words.lofw") +
             "\r\n[TextOut]\r\nFont=DejaVu Serif\r\nSize=20\r\nColor=clRed\r\nBgColor=$00C08000\r\n"
             "Position=12\r\nAlpha=50\r\nInterval=7\r\nDelay=3\r\nStyle=3\r\n[Status]\r\nWordCount="
             "3\r\n");
    create();

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(words().wordList().top, 4);
    EXPECT_EQ(words().wordList().slot(2), " hello - привет ");
    const QFont font = words().lineLabel()->font();
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(words().lineLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(words().lineLabel()->palette().color(QPalette::Window), QColor(0, 128, 192));
    EXPECT_EQ(words().showPosition(), 12);
    EXPECT_EQ(words().currentWordIndex(), 3);
    EXPECT_NEAR(window()->windowOpacity(), 128 / 255.0, 0.002);
    EXPECT_EQ(words().nextLineTimer()->interval(), 7 * 60000);
    EXPECT_EQ(words().hideTimer()->interval(), 3000);
    EXPECT_TRUE(words().nextLineTimer()->enabled());
    EXPECT_FALSE(words().hideTimer()->enabled());
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(WordWindowTest, MissingSettingsFileShowsTheMessageAndUsesTheDefaults) {
    create();
    ASSERT_EQ(messages.size(), 2u); // the settings message, then main.lofw cannot be opened
    EXPECT_EQ(messages[0].text.toStdString(),
              "Файл настроек не найден.\nЗайдите в настройки программы и нажмите \"Сохранить\" "
              "для создания нового файла настроек.\nЛибо переустановите программу.");
    EXPECT_EQ(messages[0].text.count(QLatin1Char('\n')), 2);
    EXPECT_EQ(messages[1].text.toStdString(), core::text::DictOpenError);
    EXPECT_EQ(words().wordList().top, 0);
    EXPECT_EQ(words().lineLabel()->font().pointSize(), 16);
    EXPECT_EQ(words().lineLabel()->font().family(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(words().lineLabel()->font().italic());
    EXPECT_FALSE(words().lineLabel()->font().bold());
    EXPECT_EQ(words().lineLabel()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(words().nextLineTimer()->interval(), 5 * 60000);
    EXPECT_EQ(words().hideTimer()->interval(), 1000);
    EXPECT_EQ(words().showPosition(), 3);
    EXPECT_EQ(words().currentWordIndex(), 2);
    EXPECT_DOUBLE_EQ(window()->windowOpacity(), 1.0);
}

TEST_F(WordWindowTest, ASettingsFileThatCannotBeReadSaysWhyNotThatItIsMissing) {
    // A regular file whose read fails, even for root.
    iniPath = "/proc/self/mem";
    create();
    ASSERT_EQ(messages.size(), 2u); // then main.lofw cannot be opened
    EXPECT_EQ(messages[0].kind, platform::BoxKind::Error);
    EXPECT_EQ(messages[0].text.toStdString(),
              "Файл настроек недоступен: не удалось прочитать \"/proc/self/mem\": ошибка "
              "ввода-вывода.\nПрограмма работает с настройками по умолчанию и не изменит этот "
              "файл.");
    EXPECT_EQ(words().lineLabel()->font().pointSize(), 16);
    EXPECT_EQ(words().nextLineTimer()->interval(), 5 * 60000);
}

TEST_F(WordWindowTest, StyleOutsideTheListKeepsTheStyleBefore) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nStyle=4\r\n");
    create();
    EXPECT_FALSE(words().lineLabel()->font().bold());
    EXPECT_FALSE(words().lineLabel()->font().italic());

    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nStyle=2\r\n");
    words().applySettings();
    EXPECT_TRUE(words().lineLabel()->font().bold());
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nStyle=-1\r\n");
    words().applySettings();
    EXPECT_TRUE(words().lineLabel()->font().bold());
}

TEST_F(WordWindowTest, HandEditedTimesNeverFireContinuouslyOrWrap) {
    struct Case {
        const char* interval;
        const char* delay;
        bool mainArmed;
        int mainMs;
        int hideMs;
    } cases[] = {
        {"0", "0", false, 0, 0},
        {"-5", "-1", false, 0, 0},
        {"40000", "3000000", true, platform::Timer::MaxIntervalMs, platform::Timer::MaxIntervalMs},
        {"2147483647", "2147483647", true, platform::Timer::MaxIntervalMs,
         platform::Timer::MaxIntervalMs},
    };
    for (const Case& c : cases) {
        writeIni("[General]\r\nDic=" + path("words.lofw") +
                 "\r\n[TextOut]\r\nInterval=" + c.interval + "\r\nDelay=" + c.delay + "\r\n");
        tray.reset();
        create();
        EXPECT_EQ(words().nextLineTimer()->armed(), c.mainArmed) << c.interval;
        EXPECT_EQ(words().nextLineTimer()->effectiveIntervalMs(), c.mainMs) << c.interval;
        EXPECT_EQ(words().hideTimer()->effectiveIntervalMs(), c.hideMs) << c.delay;
    }
}

TEST_F(WordWindowTest, OneFullCycleShowsPlacesAndHidesTheLine) {
    writeIni("[General]\r\nDic=" + path("words.lofw") +
             "\r\n[TextOut]\r\nPosition=9\r\nDelay=2\r\n[Status]\r\nWordCount=4\r\n");
    create();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    words().showNextLine();
    EXPECT_TRUE(window()->isVisible());
    // Markup in a dictionary line is shown as the characters it is made of.
    EXPECT_EQ(words().lineLabel()->text(), QStringLiteral(" <b>dog</b> - собака "));
    EXPECT_EQ(words().lineLabel()->textFormat(), Qt::PlainText);
    const QSize label = words().lineLabel()->size();
    EXPECT_EQ(label, words().lineLabel()->sizeHint());
    EXPECT_EQ(window()->size(), label);
    EXPECT_EQ(window()->pos(),
              QPoint(screen.width() - label.width(), screen.height() - label.height()));
    EXPECT_FALSE(words().nextLineTimer()->enabled());
    EXPECT_TRUE(words().hideTimer()->enabled());
    EXPECT_EQ(words().currentWordIndex(), 5);

    words().hideLine();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(words().nextLineTimer()->enabled());
    EXPECT_FALSE(words().hideTimer()->enabled());

    // Past the end the cycle starts over with the first entry.
    words().showNextLine();
    EXPECT_EQ(words().lineLabel()->text(), QStringLiteral(" hello - привет "));
    EXPECT_EQ(words().currentWordIndex(), 3);
}

TEST_F(WordWindowTest, ALineThatDoesNotFitTheScreenIsDrawnSmallerForThatShowing) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const std::string wide(38, 'W'); // a 38-character line, wider than the screen at 72 points
    writeDict("long.lofw", {{wide, "перевод"}, {"cat", "кот"}});
    struct Case {
        const char* name;
        int size;     // Size in points
        int position; // 3: top right
    };
    for (const Case& c : {Case{"size 72, wider than the screen", 72, 3},
                          Case{"size 1000, taller and wider", 1000, 5}}) {
        SCOPED_TRACE(c.name);
        writeIni("[General]\r\nDic=" + path("long.lofw") +
                 "\r\n[TextOut]\r\nSize=" + std::to_string(c.size) +
                 "\r\nPosition=" + std::to_string(c.position) + "\r\n[Status]\r\nWordCount=2\r\n");
        tray.reset();
        create();
        words().showNextLine();
        const QRect shown = window()->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_LT(words().lineLabel()->font().pointSizeF(), c.size);
        EXPECT_EQ(window()->size(), words().lineLabel()->size());
        // Still where the formula puts a line of that size.
        const WindowPlace place =
            placeForPosition(static_cast<std::uint8_t>(c.position), screen.width(), screen.height(),
                             shown.width(), shown.height(), {-1, -1});
        EXPECT_EQ(shown.topLeft(), QPoint(place.left, place.top));
        words().hideLine();

        // The next line starts from the set size again.
        writeIni("[General]\r\nDic=" + path("words.lofw") +
                 "\r\n[TextOut]\r\nSize=" + std::to_string(c.size) + "\r\n");
        words().showNextLine();
        if (c.size == 72) {
            EXPECT_EQ(words().lineLabel()->font().pointSize(), 72) << "\" cat - кот \" fits";
            EXPECT_EQ(window()->pos(), QPoint(screen.width() - words().lineLabel()->width(), 0));
        }
        words().hideLine();
    }
}

TEST_F(WordWindowTest, PositionCodesOutsideTheGridKeepThePlaceButFitTheSize) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nPosition=1\r\n");
    create();
    words().showNextLine();
    EXPECT_EQ(window()->pos(), QPoint(0, 0));
    words().hideLine();
    window()->move(40, 50);
    words().showPosition() = 10;
    words().showNextLine();
    EXPECT_EQ(window()->pos(), QPoint(40, 50));
    EXPECT_EQ(window()->size(), words().lineLabel()->size());
    words().hideLine();
    words().showPosition() = 257; // acts as code 1
    words().showNextLine();
    EXPECT_EQ(window()->pos(), QPoint(0, 0));
}

TEST_F(WordWindowTest, WithoutADictionaryTheEmptyLineIsShown) {
    writeIni("[General]\r\nDic=" + path("missing.lofw") + "\r\n[Status]\r\nWordCount=9\r\n");
    create();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.toStdString(), core::text::DictOpenError);
    words().showNextLine();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(words().lineLabel()->text(), QString());
    EXPECT_EQ(words().currentWordIndex(), 2);
}

TEST_F(WordWindowTest, DialogCommandPausesTheCycleAndGreysOutOnlyItsItem) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    create();
    words().showNextLine(); // a line is on screen
    ASSERT_TRUE(window()->isVisible());

    bool ran = false;
    form().runDialogCommand(
        form().aboutAction(),
        [&] {
            ran = true;
            EXPECT_FALSE(window()->isVisible());
            EXPECT_FALSE(words().nextLineTimer()->enabled());
            EXPECT_FALSE(words().hideTimer()->enabled());
            EXPECT_FALSE(form().aboutAction()->isEnabled());
            EXPECT_TRUE(form().dictionaryAction()->isEnabled());
            EXPECT_TRUE(form().settingsAction()->isEnabled());
            // A small dialog, shown modally and closed by a timer of its own.
            QDialog dialog;
            QTimer::singleShot(0, &dialog, [&] {
                // Another command opens its dialog on top meanwhile.
                form().runDialogCommand(
                    form().dictionaryAction(),
                    [&] {
                        EXPECT_FALSE(form().dictionaryAction()->isEnabled());
                        EXPECT_FALSE(form().aboutAction()->isEnabled());
                    },
                    false);
                EXPECT_TRUE(form().dictionaryAction()->isEnabled());
                dialog.accept();
            });
            platform::execModal(&dialog);
        },
        false);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(form().aboutAction()->isEnabled());
    EXPECT_TRUE(words().nextLineTimer()->enabled());
    EXPECT_FALSE(words().hideTimer()->enabled());
    EXPECT_EQ(words().currentWordIndex(), 3); // not reloaded
}

TEST_F(WordWindowTest, TheCycleStaysPausedUntilTheLastDialogHasClosed) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    create();
    // Each command opened on top of another one's dialog, which stays open
    // when the inner one ends: the settings over the editor, the about box
    // over the settings.
    struct Case {
        const char* name;
        QAction* outer;
        QAction* inner;
        bool innerReloads;
    };
    const Case cases[] = {
        {"settings over the editor", form().dictionaryAction(), form().settingsAction(), true},
        {"about box over the editor", form().dictionaryAction(), form().aboutAction(), false},
        {"editor over the settings", form().settingsAction(), form().dictionaryAction(), false},
    };
    for (const Case& c : cases) {
        bool checked = false;
        form().runDialogCommand(
            c.outer,
            [&] {
                form().runDialogCommand(
                    c.inner, [] {}, c.innerReloads);
                EXPECT_FALSE(words().nextLineTimer()->enabled()) << c.name;
                EXPECT_FALSE(words().hideTimer()->enabled()) << c.name;
                EXPECT_FALSE(window()->isVisible()) << c.name;
                EXPECT_TRUE(c.inner->isEnabled()) << c.name;
                checked = true;
            },
            false);
        EXPECT_TRUE(checked) << c.name;
        EXPECT_TRUE(words().nextLineTimer()->enabled()) << c.name;
        EXPECT_TRUE(c.outer->isEnabled()) << c.name;
    }
}

TEST_F(WordWindowTest, SettingsCommandReloadsAndGoesBackToTheStoredPlace) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    create();
    words().showNextLine();
    words().hideLine();
    EXPECT_EQ(words().currentWordIndex(), 3);
    writeDict("small.lofw", {{"one", "один"}});
    writeIni("[General]\r\nDic=" + path("small.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    form().runDialogCommand(
        form().settingsAction(), [] {}, true);
    EXPECT_EQ(words().currentWordIndex(), 2);
    EXPECT_EQ(words().wordList().top, 2);
    EXPECT_TRUE(form().settingsAction()->isEnabled());
}

TEST_F(WordWindowTest, TheSettingsDialogKeepsThePlaceReachedUnlessItNamesAnotherDictionary) {
    writeDict("other.lofw", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    ASSERT_EQ(::symlink(path("words.lofw").c_str(), path("link.lofw").c_str()), 0);
    struct Case {
        const char* name;
        std::string dicAfter; // what the settings name when the dialog has closed
        std::int32_t index;   // the slot shown next afterwards
    };
    const Case cases[] = {
        {"the same dictionary", path("words.lofw"), 4},
        {"the same file through a link", path("link.lofw"), 4},
        {"another dictionary: the stored place", path("other.lofw"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tray.reset(); // stores its place: the file is written afterwards
        writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
        create();
        for (int shown = 0; shown < 2; ++shown) {
            words().showNextLine();
            words().hideLine();
        }
        ASSERT_EQ(words().currentWordIndex(), 4);
        form().runDialogCommand(
            form().settingsAction(),
            [&] { writeIni("[General]\r\nDic=" + c.dicAfter + "\r\n[Status]\r\nWordCount=3\r\n"); },
            true);
        EXPECT_EQ(words().currentWordIndex(), c.index);
    }
}

TEST_F(WordWindowTest, ADictionarySavedWhileADialogWasOpenIsReloadedKeepingThePlace) {
    ASSERT_EQ(::symlink(path("words.lofw").c_str(), path("link.lofw").c_str()), 0);
    writeIni("[General]\r\nDic=" + path("link.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    create();
    words().showNextLine();
    words().hideLine();
    ASSERT_EQ(words().currentWordIndex(), 3);
    // The editor saves the file the link names, replacing it.
    form().runDialogCommand(
        form().dictionaryAction(),
        [&] {
            writeDict("words.lofw", {{"new", "новое"}, {"cat", "кошка"}});
        },
        false);
    EXPECT_EQ(words().wordList().top, 3);
    EXPECT_EQ(words().wordList().slot(2), " new - новое ");
    EXPECT_EQ(words().currentWordIndex(), 3) << "the place is kept";
    words().showNextLine();
    EXPECT_EQ(words().lineLabel()->text(), QStringLiteral(" cat - кошка "));
}

TEST_F(WordWindowTest, ADictionaryThatIsStillMissingAfterADialogIsNotLoadedAgain) {
    writeIni("[General]\r\nDic=" + path("new.lofw") + "\r\n");
    create();
    ASSERT_EQ(messages.size(), 1u);
    form().runDialogCommand(
        form().dictionaryAction(), [] {}, false);
    EXPECT_EQ(messages.size(), 1u) << "no second message for the same missing file";
    // Saved in the editor at last: it is read.
    form().runDialogCommand(
        form().dictionaryAction(),
        [&] {
            writeDict("new.lofw", {{"one", "один"}});
        },
        false);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(words().wordList().top, 2);
}

TEST_F(WordWindowTest, TheVeryFirstStartOfAnInstalledProgramShowsALineWithinSeconds) {
    // An installed program's first start: its folders, settings and starter
    // dictionary are made (and its data folder becomes the current one).
    namespace fs = std::filesystem;
    const fs::path root = path("installed");
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/velix");
    ASSERT_EQ(velix::testing::reasonOf(
                  writeFileAtomically((root / "usr/share/velix/main.lofw").string(),
                                      buildDictFile({{"hello", "привет"}, {"cat", "кошка"}}))),
              "");
    const desktop::StorageLayout layout = desktop::chooseStorage(
        {false, false}, (root / "usr/bin").string(), (root / "home/.config").string(),
        (root / "home/.local/share").string());
    const fs::path previous = fs::current_path();
    struct Back {
        const fs::path& to;
        ~Back() { fs::current_path(to); }
    } back{previous};
    const desktop::PreparedStorage prepared = desktop::prepareInstalledStorage(layout);
    ASSERT_EQ(velix::testing::reasonOf(prepared.status), "");
    ASSERT_TRUE(prepared.settingsCreated);
    iniPath = layout.settingsPath;
    firstStart = prepared.settingsCreated;

    QElapsedTimer clock;
    clock.start();
    create();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->isVisible(); }, 20000));
    const qint64 shownAfterMs = clock.elapsed();
    EXPECT_GE(shownAfterMs, FirstStartFirstLineMs - 500);
    EXPECT_LE(shownAfterMs, FirstStartFirstLineMs + 5000);
    EXPECT_EQ(words().lineLabel()->text(), QStringLiteral(" hello - привет "));
    // From then on the period as set: five minutes by default.
    words().hideLine();
    EXPECT_TRUE(words().nextLineTimer()->enabled());
    EXPECT_EQ(words().nextLineTimer()->interval(), 5 * 60000);
    tray.reset();

    // The next start is not the first.
    const desktop::PreparedStorage again = desktop::prepareInstalledStorage(layout);
    ASSERT_EQ(velix::testing::reasonOf(again.status), "");
    EXPECT_FALSE(again.settingsCreated);
}

TEST_F(WordWindowTest, DestroyingTheWindowStoresThePlaceReached) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=3\r\n");
    create();
    words().showNextLine(); // shows slot 3, next is 4
    tray.reset();
    EXPECT_EQ(readFile(iniPath),
              "[General]\r\nDic=" + path("words.lofw") + "\r\n\r\n[Status]\r\nWordCount=4\r\n");
}

TEST_F(WordWindowTest, WithoutASettingsFileTheEndLeavesOnlyTheStatusSection) {
    create();
    tray.reset();
    EXPECT_EQ(readFile(iniPath), "[Status]\r\nWordCount=2\r\n");
}

TEST_F(WordWindowTest, APlaceThatCannotBeStoredIsReportedInRussian) {
    // The settings file's folder does not exist: the write at the end fails.
    iniPath = path("gone/velix.ini");
    create();
    ::testing::internal::CaptureStderr();
    tray.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Velix: место в словаре не сохранено: не удалось создать временный файл "
                    "рядом с \"" +
                        iniPath + "\": нет такого файла или папки\n");
}

TEST_F(WordWindowTest, TrayShowsTheHintAndTheMenuInItsOrder) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n");
    create();
    EXPECT_EQ(form().trayIcon()->toolTip().toStdString(), core::text::TrayHint);
    EXPECT_EQ(form().trayIcon()->contextMenu(), form().menu());
    const QList<QAction*> actions = form().menu()->actions();
    const std::vector<QAction*> expected = {form().testAction(),        form().statisticsAction(),
                                            form().learningSeparator(), form().dictionaryAction(),
                                            form().settingsAction(),    form().helpSeparator(),
                                            form().helpAction(),        form().aboutAction(),
                                            form().exitSeparator(),     form().exitAction()};
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    QStringList visible;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)], expected[i]) << i;
        if (expected[i]->isVisible())
            visible << (expected[i]->isSeparator() ? QStringLiteral("-") : expected[i]->text());
    }
    EXPECT_EQ(visible.join(QLatin1Char('|')).toStdString(),
              "Проверка|Статистика|-|Мой словарь|Настройки|-|Онлайн помощь|О программе ...|-|"
              "Выход");
    for (QAction* item : {form().dictionaryAction(), form().settingsAction(), form().helpAction(),
                          form().aboutAction(), form().exitAction()}) {
        EXPECT_FALSE(item->icon().isNull());
        EXPECT_TRUE(item->shortcut().isEmpty());
        EXPECT_EQ(item->icon().pixmap(16, 16).size(), QSize(16, 16));
    }
    EXPECT_EQ(form().trayIcon()->icon().availableSizes().value(0), QSize(64, 64));
}

TEST_F(WordWindowTest, HelpOpensTheOnlineHelpPage) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n");
    webSite = platform::WebSite("127.0.0.1:8099");
    create();
    std::vector<std::string> urls;
    platform::setUrlSink([&](const std::string& url) { urls.push_back(url); });
    form().openHelp();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "http://127.0.0.1:8099/velix17help.html");
    EXPECT_TRUE(words().nextLineTimer()->enabled()); // the cycle is not paused for it
}

TEST_F(WordWindowTest, WithoutTheMakersSiteHelpOpensTheHelpPageInstalledWithTheProgram) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n");
    webSite = platform::WebSite("velix.invalid");
    create();
    std::vector<std::string> urls;
    platform::setUrlSink([&](const std::string& url) { urls.push_back(url); });
    form().openHelp();
    // The test runs from the build tree, which holds the page in share/velix/help.
    ASSERT_EQ(urls.size(), 1u);
    const QUrl url(QString::fromStdString(urls[0]));
    EXPECT_TRUE(url.isLocalFile()) << urls[0];
    EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/share/velix/help/index.html")))
        << urls[0];
    const std::string page = readFile(url.toLocalFile().toStdString());
    EXPECT_NE(page.find("<html lang=\"ru\">"), std::string::npos);
    EXPECT_TRUE(messages.empty());
}

namespace {

// The working folder is dir while it lives, as installed mode makes it.
class WorkingFolder {
  public:
    explicit WorkingFolder(const QString& folder) : before_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(before_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    QString before_;
};

} // namespace

TEST_F(WordWindowTest, TheEditorOpensTheDictionaryAndKeepsUnsavedRowsWhenTheProgramEnds) {
    // A relative name, as the default main.lofw: taken in the working folder.
    writeIni("[General]\r\nDic=words.lofw\r\n");
    const WorkingFolder working(dir.path());
    create();
    std::vector<DictRow> opened;
    QString currentFile;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form().editor() == nullptr || !form().editor()->isVisible() || seen)
            return;
        seen = true;
        const dict::DictionaryEditorTestAccess editor{*form().editor()};
        opened = editor.grid()->gridModel()->rows();
        currentFile = editor.currentFileName();
        editor.grid()->gridModel()->setCell(0, 1, "здравствуй");
        // The tray's "Выход" (or SIGTERM) while the rows are unsaved.
        tray->requestExit();
    });
    poll.start();
    QTimer::singleShot(20000, tray.get(), [this] {
        if (form().editor() != nullptr)
            form().editor()->done(QDialog::Rejected);
    });
    form().dictionaryAction()->trigger();
    poll.stop();
    velix::testing::clearProgramEnd();
    ASSERT_TRUE(seen);
    EXPECT_EQ(opened, (std::vector<DictRow>{
                          {"hello", "привет"}, {"cat", "кошка"}, {"<b>dog</b>", "собака"}}));
    EXPECT_EQ(currentFile, dir.filePath(QStringLiteral("words.lofw")));
    EXPECT_EQ(form().editor(), nullptr);
    // Nothing asked (nobody is there to answer): the rows are in the working
    // folder's recovery file, with the name of their dictionary.
    const auto kept = readRecoveryFile(path("velix-unsaved.lofw"));
    ASSERT_TRUE(kept.ok()) << kept.error().reason;
    EXPECT_EQ(kept->rows,
              (std::vector<DictRow>{
                  {"hello", "здравствуй"}, {"cat", "кошка"}, {"<b>dog</b>", "собака"}}));
    EXPECT_EQ(kept->dictionaryName, path("words.lofw"));
    EXPECT_EQ(readFile(path("words.lofw")),
              buildDictFile({{"hello", "привет"}, {"cat", "кошка"}, {"<b>dog</b>", "собака"}}));
}

TEST_F(WordWindowTest, AnEndRequestedDuringTheEditorsRecoveryQuestionEndsTheCommand) {
    writeIni("[General]\r\nDic=words.lofw\r\n");
    const WorkingFolder working(dir.path());
    ASSERT_TRUE(writeRecoveryFile(path("velix-unsaved.lofw"), {{"kept", "сохранено"}}, "").ok());
    create();
    int asked = 0;
    platform::setQuestionSink([&](const platform::AskedQuestion& question) {
        ++asked;
        tray->requestExit();
        return question.cancelButton;
    });
    bool editorShown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form().editor() != nullptr && form().editor()->isVisible()) {
            editorShown = true;
            form().editor()->done(QDialog::Rejected);
        }
    });
    poll.start();
    form().dictionaryAction()->trigger();
    poll.stop();
    velix::testing::clearProgramEnd();
    platform::setQuestionSink(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(editorShown) << "no modal run starts once the program is ending";
    EXPECT_EQ(form().editor(), nullptr);
    const auto kept = readRecoveryFile(path("velix-unsaved.lofw"));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->rows, (std::vector<DictRow>{{"kept", "сохранено"}}));
}

TEST_F(WordWindowTest, TheEditorsAboutOpensTheAboutBoxInsideTheEditor) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n");
    webSite = platform::WebSite(unusedLoopbackHost());
    create();
    bool shown = false;
    bool ownerIsEditor = false;
    bool trayAboutEnabled = true;
    bool askedForAbout = false;
    bool ownTaskBarButton = true;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form().aboutDialog() != nullptr && form().aboutDialog()->isVisible()) {
            shown = true;
            ownerIsEditor = form().aboutDialog()->parentWidget() == form().editor();
            ownTaskBarButton =
                about::AboutDialogTestAccess{*form().aboutDialog()}.ownTaskBarButton();
            trayAboutEnabled = form().aboutAction()->isEnabled();
            form().aboutDialog()->done(QDialog::Rejected);
        } else if (form().editor() != nullptr && form().editor()->isVisible() && !askedForAbout) {
            askedForAbout = true;
            // Out of this handler, so that the polling goes on meanwhile.
            QTimer::singleShot(0, form().editor()->findChild<QAction*>("AboutItem"),
                               &QAction::trigger);
        } else if (form().editor() != nullptr && shown && form().aboutDialog() == nullptr) {
            form().editor()->done(QDialog::Rejected);
        }
    });
    poll.start();
    QTimer::singleShot(20000, tray.get(), [this] {
        if (form().aboutDialog() != nullptr)
            form().aboutDialog()->done(QDialog::Rejected);
        if (form().editor() != nullptr)
            form().editor()->done(QDialog::Rejected);
    });
    form().dictionaryAction()->trigger();
    poll.stop();
    ASSERT_TRUE(shown) << "the about box was shown";
    EXPECT_TRUE(ownerIsEditor) << "the box belongs to the editor";
    EXPECT_FALSE(ownTaskBarButton) << "out of the task bar";
    EXPECT_FALSE(trayAboutEnabled) << "the tray's About is greyed out meanwhile";
    EXPECT_TRUE(form().aboutAction()->isEnabled());
    EXPECT_EQ(form().aboutDialog(), nullptr);
    EXPECT_EQ(form().editor(), nullptr);
}
