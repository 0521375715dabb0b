// The word window on the offscreen platform: settings applied, one full
// cycle, the dialog command steps, the place stored at the end.
#include "app/MainUnit.h"
#include "core/Cycle.h"
#include "core/DictFormat.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "platform/WebSite.h"
#include "support/Outcome.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace velix;
using app::TEn;

namespace {

std::string readFile(const std::string& path) {
    return velix::testing::valueOr(platform::readWholeFile(path));
}

class WordWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app::resetModuleStateForTesting();
        iniPath = path("velix.ini");
        settings::setSettingsFileForTesting(iniPath);
        platform::setMessageSink(
            [this](const platform::ShownMessage& m) { messages.push_back(m); });
        writeDict("words.lofw", {{"hello", "привет"}, {"cat", "кошка"}, {"<b>dog</b>", "собака"}});
    }
    void TearDown() override {
        window.reset();
        settings::setSettingsFileForTesting(std::nullopt);
        platform::setMessageSink(nullptr);
        platform::setUrlSink(nullptr);
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    void writeIni(const std::string& text) {
        ASSERT_EQ(velix::testing::reasonOf(platform::writeFileAtomically(iniPath, text)), "");
    }
    void writeDict(const char* name, const std::vector<dict::DictRow>& rows) {
        ASSERT_EQ(velix::testing::reasonOf(
                      platform::writeFileAtomically(path(name), dict::buildDictFile(rows))),
                  "");
    }
    void create() { window = std::make_unique<TEn>(); }

    QTemporaryDir dir;
    std::string iniPath;
    std::vector<platform::ShownMessage> messages;
    std::unique_ptr<TEn> window;
};

} // namespace

TEST_F(WordWindowTest, AppliesEverySettingUnchanged) {
    writeIni("[General]\r\nDic=" + path("words.lofw") +
             "\r\n[TextOut]\r\nFont=DejaVu Serif\r\nSize=20\r\nColor=clRed\r\nBgColor=$00C08000\r\n"
             "Position=12\r\nAlpha=50\r\nInterval=7\r\nDelay=3\r\nStyle=3\r\n[Status]\r\nWordCount="
             "3\r\n");
    create();

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(app::WordList().top, 4);
    EXPECT_EQ(app::WordList().slot(2), " hello - привет ");
    const QFont font = window->TextLabel->font();
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(window->TextLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(window->TextLabel->palette().color(QPalette::Window), QColor(0, 128, 192));
    EXPECT_EQ(app::ShowPosition(), 12);
    EXPECT_EQ(app::CurrentWordIndex(), 3);
    EXPECT_NEAR(window->windowOpacity(), 128 / 255.0, 0.002);
    EXPECT_EQ(window->MainTimer->interval(), 7 * 60000);
    EXPECT_EQ(window->HideTimer->interval(), 3000);
    EXPECT_TRUE(window->MainTimer->enabled());
    EXPECT_FALSE(window->HideTimer->enabled());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WordWindowTest, MissingSettingsFileShowsTheMessageAndUsesTheDefaults) {
    create();
    ASSERT_EQ(messages.size(), 2u); // the settings message, then main.lofw cannot be opened
    EXPECT_EQ(messages[0].text.toStdString(),
              "Файл настроек не найден.\nЗайдите в настройки программы и нажмите \"Сохранить\" "
              "для создания нового файла настроек.\nЛибо переустановите программу.");
    EXPECT_EQ(messages[0].text.count(QLatin1Char('\n')), 2);
    EXPECT_EQ(messages[1].text.toStdString(), text::DictOpenError);
    EXPECT_EQ(app::WordList().top, 0);
    EXPECT_EQ(window->TextLabel->font().pointSize(), 16);
    EXPECT_EQ(window->TextLabel->font().family(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(window->TextLabel->font().italic());
    EXPECT_FALSE(window->TextLabel->font().bold());
    EXPECT_EQ(window->TextLabel->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(window->MainTimer->interval(), 5 * 60000);
    EXPECT_EQ(window->HideTimer->interval(), 1000);
    EXPECT_EQ(app::ShowPosition(), 3);
    EXPECT_EQ(app::CurrentWordIndex(), 2);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
}

TEST_F(WordWindowTest, StyleOutsideTheListKeepsTheStyleBefore) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nStyle=4\r\n");
    create();
    EXPECT_FALSE(window->TextLabel->font().bold());
    EXPECT_FALSE(window->TextLabel->font().italic());

    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nStyle=2\r\n");
    window->LoadINIOptions();
    EXPECT_TRUE(window->TextLabel->font().bold());
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nStyle=-1\r\n");
    window->LoadINIOptions();
    EXPECT_TRUE(window->TextLabel->font().bold());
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
        window.reset();
        create();
        EXPECT_EQ(window->MainTimer->armed(), c.mainArmed) << c.interval;
        EXPECT_EQ(window->MainTimer->effectiveIntervalMs(), c.mainMs) << c.interval;
        EXPECT_EQ(window->HideTimer->effectiveIntervalMs(), c.hideMs) << c.delay;
    }
}

TEST_F(WordWindowTest, OneFullCycleShowsPlacesAndHidesTheLine) {
    writeIni("[General]\r\nDic=" + path("words.lofw") +
             "\r\n[TextOut]\r\nPosition=9\r\nDelay=2\r\n[Status]\r\nWordCount=4\r\n");
    create();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    window->MainTimerTimer();
    EXPECT_TRUE(window->isVisible());
    // Markup in a dictionary line is shown as the characters it is made of.
    EXPECT_EQ(window->TextLabel->text(), QStringLiteral(" <b>dog</b> - собака "));
    EXPECT_EQ(window->TextLabel->textFormat(), Qt::PlainText);
    const QSize label = window->TextLabel->size();
    EXPECT_EQ(label, window->TextLabel->sizeHint());
    EXPECT_EQ(window->size(), label);
    EXPECT_EQ(window->pos(),
              QPoint(screen.width() - label.width(), screen.height() - label.height()));
    EXPECT_FALSE(window->MainTimer->enabled());
    EXPECT_TRUE(window->HideTimer->enabled());
    EXPECT_EQ(app::CurrentWordIndex(), 5);

    window->HideTimerTimer();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->MainTimer->enabled());
    EXPECT_FALSE(window->HideTimer->enabled());

    // Past the end the cycle starts over with the first entry.
    window->MainTimerTimer();
    EXPECT_EQ(window->TextLabel->text(), QStringLiteral(" hello - привет "));
    EXPECT_EQ(app::CurrentWordIndex(), 3);
}

TEST_F(WordWindowTest, PositionCodesOutsideTheGridKeepThePlaceButFitTheSize) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[TextOut]\r\nPosition=1\r\n");
    create();
    window->MainTimerTimer();
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    window->HideTimerTimer();
    window->move(40, 50);
    app::ShowPosition() = 10;
    window->MainTimerTimer();
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_EQ(window->size(), window->TextLabel->size());
    window->HideTimerTimer();
    app::ShowPosition() = 257; // acts as code 1
    window->MainTimerTimer();
    EXPECT_EQ(window->pos(), QPoint(0, 0));
}

TEST_F(WordWindowTest, WithoutADictionaryTheEmptyLineIsShown) {
    writeIni("[General]\r\nDic=" + path("missing.lofw") + "\r\n[Status]\r\nWordCount=9\r\n");
    create();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.toStdString(), text::DictOpenError);
    window->MainTimerTimer();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TextLabel->text(), QString());
    EXPECT_EQ(app::CurrentWordIndex(), 2);
}

TEST_F(WordWindowTest, DialogCommandPausesTheCycleAndGreysOutOnlyItsItem) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    create();
    window->MainTimerTimer(); // a line is on screen
    ASSERT_TRUE(window->isVisible());

    bool ran = false;
    window->runDialogCommand(
        window->AboutMenu,
        [&] {
            ran = true;
            EXPECT_FALSE(window->isVisible());
            EXPECT_FALSE(window->MainTimer->enabled());
            EXPECT_FALSE(window->HideTimer->enabled());
            EXPECT_FALSE(window->AboutMenu->isEnabled());
            EXPECT_TRUE(window->DicMenu->isEnabled());
            EXPECT_TRUE(window->OptionsMenu->isEnabled());
            // A small dialog, shown modally and closed by a timer of its own.
            QDialog dialog;
            QTimer::singleShot(0, &dialog, [&] {
                // Another command opens its dialog on top meanwhile.
                window->runDialogCommand(
                    window->DicMenu,
                    [&] {
                        EXPECT_FALSE(window->DicMenu->isEnabled());
                        EXPECT_FALSE(window->AboutMenu->isEnabled());
                    },
                    false);
                EXPECT_TRUE(window->DicMenu->isEnabled());
                dialog.accept();
            });
            platform::execModal(&dialog);
        },
        false);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(window->AboutMenu->isEnabled());
    EXPECT_TRUE(window->MainTimer->enabled());
    EXPECT_FALSE(window->HideTimer->enabled());
    EXPECT_EQ(app::CurrentWordIndex(), 3); // not reloaded
}

TEST_F(WordWindowTest, SettingsCommandReloadsAndGoesBackToTheStoredPlace) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    create();
    window->MainTimerTimer();
    window->HideTimerTimer();
    EXPECT_EQ(app::CurrentWordIndex(), 3);
    writeDict("small.lofw", {{"one", "один"}});
    writeIni("[General]\r\nDic=" + path("small.lofw") + "\r\n[Status]\r\nWordCount=2\r\n");
    window->runDialogCommand(
        window->OptionsMenu, [] {}, true);
    EXPECT_EQ(app::CurrentWordIndex(), 2);
    EXPECT_EQ(app::WordList().top, 2);
    EXPECT_TRUE(window->OptionsMenu->isEnabled());
}

TEST_F(WordWindowTest, DestroyingTheWindowStoresThePlaceReached) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n[Status]\r\nWordCount=3\r\n");
    create();
    window->MainTimerTimer(); // shows slot 3, next is 4
    window.reset();
    EXPECT_EQ(readFile(iniPath),
              "[General]\r\nDic=" + path("words.lofw") + "\r\n\r\n[Status]\r\nWordCount=4\r\n");
}

TEST_F(WordWindowTest, WithoutASettingsFileTheEndLeavesOnlyTheStatusSection) {
    create();
    window.reset();
    EXPECT_EQ(readFile(iniPath), "[Status]\r\nWordCount=2\r\n");
}

TEST_F(WordWindowTest, APlaceThatCannotBeStoredIsReportedInRussian) {
    // The settings file's folder does not exist: the write at the end fails.
    iniPath = path("gone/velix.ini");
    settings::setSettingsFileForTesting(iniPath);
    create();
    ::testing::internal::CaptureStderr();
    window.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Velix: место в словаре не сохранено: не удалось создать временный файл "
                    "рядом с \"" +
                        iniPath + "\": нет такого файла или папки\n");
}

TEST_F(WordWindowTest, TrayShowsTheHintAndTheMenuInItsOrder) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n");
    create();
    EXPECT_EQ(window->TrayIcon->toolTip().toStdString(), text::TrayHint);
    EXPECT_EQ(window->TrayIcon->contextMenu(), window->MainMenu);
    const QList<QAction*> actions = window->MainMenu->actions();
    const std::vector<QAction*> expected = {
        window->TestMenu,    window->StatisticMenu, window->ZeroMenu1, window->DicMenu,
        window->OptionsMenu, window->ZeroMenu2,     window->HelpMenu,  window->AboutMenu,
        window->ZeroMenu,    window->MenuExit};
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    QStringList visible;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)], expected[i]) << i;
        if (expected[i]->isVisible())
            visible << (expected[i]->isSeparator() ? QStringLiteral("-") : expected[i]->text());
    }
    EXPECT_EQ(visible.join(QLatin1Char('|')).toStdString(),
              "Мой словарь|Настройки|-|Онлайн помощь|О программе ...|-|Выход");
    for (QAction* item : {window->DicMenu, window->OptionsMenu, window->HelpMenu, window->AboutMenu,
                          window->MenuExit}) {
        EXPECT_FALSE(item->icon().isNull());
        EXPECT_TRUE(item->shortcut().isEmpty());
        EXPECT_EQ(item->icon().pixmap(16, 16).size(), QSize(16, 16));
    }
    EXPECT_EQ(window->TrayIcon->icon().availableSizes().value(0), QSize(64, 64));
}

TEST_F(WordWindowTest, HelpOpensTheOnlineHelpPage) {
    writeIni("[General]\r\nDic=" + path("words.lofw") + "\r\n");
    create();
    std::vector<std::string> urls;
    platform::setUrlSink([&](const std::string& url) { urls.push_back(url); });
    setWebSiteHostForTesting("127.0.0.1:8099");
    window->HelpMenuClick();
    setWebSiteHostForTesting(DefaultWebSiteHost);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "http://127.0.0.1:8099/velix17help.html");
    EXPECT_TRUE(window->MainTimer->enabled()); // the cycle is not paused for it
}
