#include "app/MainUnit.h"

#include "core/Cycle.h"
#include "core/FileIO.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "desktop/StorageMode.h"
#include "dict/DictUnit.h"
#include "platform/Colour.h"
#include "platform/Dialogs.h"
#include "platform/Icon.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/WebSite.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

// The icons are compiled into a static library: make sure they are linked in.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velix::app {

TEn* En = nullptr;

namespace {

using platform::fromBytes;
using platform::toBytes;

dict::WordListState wordList;
std::int32_t currentWordIndex = 0;
std::int32_t showPosition = 0;
bool exiting = false;
// Dialog commands whose dialog is open: one opened from the tray over another
// runs inside the other's modal run.
int openDialogCommands = 0;
// The dictionary last loaded, as the settings name it, and what stood under
// that name just before it was read.
std::string dictionaryName;
std::optional<platform::FileStamp> dictionaryStamp;

constexpr int AlreadyRunningBalloonMs = 5000;

} // namespace

dict::WordListState& WordList() {
    return wordList;
}
std::int32_t& CurrentWordIndex() {
    return currentWordIndex;
}
std::int32_t& ShowPosition() {
    return showPosition;
}
bool exitRequested() {
    return exiting;
}

void resetModuleStateForTesting() {
    wordList = dict::WordListState{};
    currentWordIndex = 0;
    showPosition = 0;
    exiting = false;
    openDialogCommands = 0;
    dictionaryName.clear();
    dictionaryStamp.reset();
}

TEn::TEn(QWidget* parent) : QWidget(parent) {
    initResources();
    // Design values of the form.
    platform::applyWordWindowStyle(this);
    setWindowTitle(QStringLiteral("En"));
    resize(216, 110);

    TextLabel = new QLabel(QStringLiteral("TextLabel"), this);
    TextLabel->setTextFormat(Qt::PlainText);
    TextLabel->setAutoFillBackground(true);
    TextLabel->move(0, 0);
    QFont font = TextLabel->font();
    font.setPixelSize(21);
    font.setStyleStrategy(QFont::PreferAntialias);
    TextLabel->setFont(font);
    lineFont_ = font;
    QPalette palette = TextLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    TextLabel->setPalette(palette);
    // The label takes the size of its text each time a line is shown
    // (MainTimerTimer); measuring it here would load the fonts at start.

    MainTimer = new platform::Timer(5000, true, this);
    MainTimer->OnTimer = [this] { platform::runGuarded(nullptr, [this] { MainTimerTimer(); }); };
    HideTimer = new platform::Timer(3000, false, this);
    HideTimer->OnTimer = [this] { platform::runGuarded(nullptr, [this] { HideTimerTimer(); }); };

    buildMenu();
    TrayIcon = new QSystemTrayIcon(platform::pngIcon(QStringLiteral(":/icons/velix64.png")), this);
    TrayIcon->setContextMenu(MainMenu);
    TrayIcon->show();

    // An error in the creation handler is reported, and the window is still created.
    platform::runGuarded(nullptr, [this] { FormCreate(); });
}

TEn::~TEn() {
    FormDestroy();
    delete MainMenu;
}

void TEn::buildMenu() {
    MainMenu = new QMenu();
    auto command = [this](std::string_view caption, const char* icon, void (TEn::*handler)()) {
        QAction* item =
            MainMenu->addAction(platform::pngIcon(QString::fromLatin1(icon)), fromBytes(caption));
        connect(item, &QAction::triggered, this, [this, handler] {
            platform::runGuarded(nullptr, [this, handler] { (this->*handler)(); });
        });
        return item;
    };
    auto hidden = [this](std::string_view caption) {
        QAction* item = MainMenu->addAction(fromBytes(caption));
        item->setVisible(false);
        return item;
    };

    TestMenu = hidden(text::TestMenu);
    StatisticMenu = hidden(text::StatisticMenu);
    ZeroMenu1 = MainMenu->addSeparator();
    ZeroMenu1->setVisible(false);
    DicMenu = command(text::DicMenu, ":/icons/dictionary16.png", &TEn::DicMenuClick);
    OptionsMenu = command(text::OptionsMenu, ":/icons/settings16.png", &TEn::OptionsMenuClick);
    ZeroMenu2 = MainMenu->addSeparator();
    HelpMenu = command(text::HelpMenu, ":/icons/help16.png", &TEn::HelpMenuClick);
    AboutMenu = command(text::AboutMenu, ":/icons/about16.png", &TEn::AboutMenuClick);
    ZeroMenu = MainMenu->addSeparator();
    MenuExit = command(text::MenuExit, ":/icons/exit16.png", &TEn::MenuExitClick);
}

void TEn::FormCreate() {
    TrayIcon->setToolTip(fromBytes(text::TrayHint));
    LoadINIOptions();
    if (settings::settingsCreatedAtStart())
        QTimer::singleShot(FirstStartFirstLineMs, this, [this] {
            platform::runGuarded(nullptr, [this] { showFirstLineEarly(); });
        });
}

void TEn::showFirstLineEarly() {
    // Only while the cycle waits for its first period: a dialog opened
    // meanwhile (MainTimer off) starts a full period when it closes.
    if (!exiting && MainTimer->enabled() && !HideTimer->enabled() && !isVisible())
        MainTimerTimer();
}

void TEn::FormDestroy() {
    const std::string path = settings::SettingsFile();
    if (const auto stored = settings::storeWordCount(path, CurrentWordIndex()); !stored)
        std::fprintf(stderr, "Velix: место в словаре не сохранено: %s\n", stored.error().c_str());
}

void TEn::LoadINIOptions() {
    const settings::WordWindowSettings values =
        settings::readWordWindowSettings(settings::SettingsFile());
    if (!values.unreadable.empty())
        platform::showMessage(nullptr, text::settingsUnreadable(values.unreadable),
                              platform::BoxKind::Error);
    else if (!values.fileFound)
        platform::showMessage(nullptr, text::SettingsMissing);

    LoadWordFromDic(values.dic);

    QFont font = lineFont_;
    // A size of 0 or less has no meaning for the label: the size stays as it was.
    if (values.size > 0)
        font.setPointSize(values.size);
    ShowPosition() = values.position;
    QPalette palette = TextLabel->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(values.color));
    palette.setColor(QPalette::Window, platform::toQColor(values.bgColor));
    TextLabel->setPalette(palette);
    font.setFamily(fromBytes(values.font));
    CurrentWordIndex() = values.wordCount;
    setWindowOpacity(alphaBlendValue(values.alpha) / 255.0);
    MainTimer->setInterval(mainTimerIntervalMs(values.interval));
    HideTimer->setInterval(hideTimerIntervalMs(values.delay));
    if (values.style >= 0 && values.style <= 3) {
        font.setItalic(values.style == 1 || values.style == 3);
        font.setBold(values.style == 2 || values.style == 3);
    }
    lineFont_ = font;
    TextLabel->setFont(font);
}

void TEn::LoadWordFromDic(const std::string& FileName) {
    // Taken before the file is read: a save while it is read shows as a
    // change at the next look.
    dictionaryName = FileName;
    dictionaryStamp = platform::fileStamp(FileName);
    const dict::WordListLoad loaded = dict::loadWordList(FileName, WordList());
    if (loaded)
        return;
    switch (loaded.error().kind) {
    case dict::DictFailure::BadHeader:
        platform::showMessage(nullptr, text::dictHeaderMessage(FileName));
        break;
    case dict::DictFailure::OpenFailed:
    case dict::DictFailure::TooLarge:
        platform::showMessage(nullptr, text::DictOpenError);
        break;
    }
}

void TEn::MainTimerTimer() {
    MainTimer->setEnabled(false);
    CurrentWordIndex() = chooseSlot(CurrentWordIndex(), WordList().top);
    TextLabel->setFont(lineFont_);
    TextLabel->setText(fromBytes(WordList().slot(CurrentWordIndex())));
    TextLabel->adjustSize();
    fitLineToScreen(platform::primaryScreenSize());
    // Never a task-bar button, not even for the moment a line is on screen.
    platform::keepOutOfTaskBar(this);
    show();
    // No window manager keeps an unmanaged window on top: windows raised
    // since the last showing would cover it.
    raise();
    CoordOutText(static_cast<std::uint8_t>(ShowPosition() & 0xFF));
    HideTimer->setEnabled(true);
    CurrentWordIndex() += 1;
}

void TEn::HideTimerTimer() {
    hide();
    HideTimer->setEnabled(false);
    MainTimer->setEnabled(true);
}

void TEn::fitLineToScreen(QSize screen) {
    if (screen.isEmpty())
        return;
    QFont font = TextLabel->font();
    for (;;) {
        const QSize line = TextLabel->size();
        if (line.width() <= screen.width() && line.height() <= screen.height())
            return;
        // Text grows about in proportion to its size, not exactly (hinting,
        // rounding): scale by the overshoot, then measure again.
        const double scale = std::min(double(screen.width()) / line.width(),
                                      double(screen.height()) / line.height());
        if (font.pixelSize() > 0) {
            const int size = font.pixelSize();
            const int smaller = std::max(1, std::min(size - 1, static_cast<int>(size * scale)));
            if (smaller >= size)
                return; // the smallest size: nothing more to give
            font.setPixelSize(smaller);
        } else {
            const double size = font.pointSizeF();
            const double smaller = std::max(1.0, std::min(size - 0.5, std::floor(size * scale)));
            if (smaller >= size)
                return;
            font.setPointSizeF(smaller);
        }
        TextLabel->setFont(font);
        TextLabel->adjustSize();
    }
}

void TEn::CoordOutText(std::uint8_t Position) {
    const QSize screen = platform::primaryScreenSize();
    const int labelWidth = TextLabel->width();
    const int labelHeight = TextLabel->height();
    const WindowPlace place = placeForPosition(Position, screen.width(), screen.height(),
                                               labelWidth, labelHeight, {x(), y()});
    move(place.left, place.top);
    resize(labelWidth, labelHeight);
}

void TEn::runDialogCommand(QAction* item, const std::function<void()>& runDialog,
                           bool reloadSettings) {
    MainTimer->setEnabled(false);
    // A line on screen would otherwise end its showing during the dialog and
    // start a new period there.
    HideTimer->setEnabled(false);
    if (isVisible())
        hide();
    item->setEnabled(false);
    ++openDialogCommands;
    platform::runGuarded(nullptr, runDialog);
    --openDialogCommands;
    if (exiting)
        return;
    if (reloadSettings)
        platform::runGuarded(nullptr, [this] { applySettingsKeepingPlace(); });
    else
        platform::runGuarded(nullptr, [this] { reloadChangedDictionary(); });
    // No line over a dialog that is still open: the cycle goes on, with a
    // full period, once the last of them has closed.
    if (openDialogCommands == 0)
        MainTimer->setEnabled(true);
    item->setEnabled(true);
}

void TEn::openFilesFromCommandLine(const QStringList& files) {
    if (files.isEmpty()) {
        platform::showTrayBalloon(TrayIcon, fromBytes(text::AlreadyRunningTitle),
                                  fromBytes(text::AlreadyRunningText), AlreadyRunningBalloonMs);
        return;
    }
    // An open editor comes to the front and opens the file as its "Открыть"
    // would, asking first about changes it holds; else the editor opens on
    // the file. Only the first file is opened: the editor holds one.
    const QString& file = files.first();
    if (dict::Dict != nullptr) {
        dict::Dict->raise();
        dict::Dict->activateWindow();
        platform::runGuarded(dict::Dict, [&file] { dict::Dict->openFile(file); });
        return;
    }
    platform::runGuarded(nullptr, [this, &file] { openEditor(file); });
}

void TEn::applySettingsKeepingPlace() {
    const std::int32_t reached = CurrentWordIndex();
    const std::string before = dictionaryName;
    const std::optional<platform::FileStamp> beforeStamp = dictionaryStamp;
    LoadINIOptions();
    // The same dictionary, under its name or another one (a link, a full
    // path chosen for a relative one), goes on where it was; another one
    // starts from the stored place.
    const bool sameDictionary =
        dictionaryName == before ||
        (beforeStamp && dictionaryStamp && beforeStamp->sameFile(*dictionaryStamp));
    if (sameDictionary)
        CurrentWordIndex() = reached;
}

void TEn::reloadChangedDictionary() {
    if (platform::fileStamp(dictionaryName) != dictionaryStamp)
        LoadWordFromDic(dictionaryName);
}

void TEn::HelpMenuClick() {
    openHelpPage();
}

void requestProgramExit() {
    exiting = true;
    // Leaves every running loop, the modal runs of open dialogs included; the
    // word window is destroyed after the main loop and stores the place reached.
    QCoreApplication::exit(0);
}

void TEn::MenuExitClick() {
    requestProgramExit();
}

} // namespace velix::app
