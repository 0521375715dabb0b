#include "app/WordWindow.h"

#include "core/Cycle.h"
#include "core/Messages.h"
#include "core/SettingsFile.h"
#include "learn/Learning.h"
#include "platform/Colour.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace velix::app {

using platform::fromBytes;

WordWindow::WordWindow(std::string settingsPath, FirstLine firstLine, QWidget* parent)
    : QWidget(parent), settingsPath_(std::move(settingsPath)) {
    platform::applyWordWindowStyle(this);
    setWindowTitle(QStringLiteral("En"));
    resize(216, 110);

    lineLabel_ = new QLabel(QStringLiteral("TextLabel"), this);
    lineLabel_->setTextFormat(Qt::PlainText);
    lineLabel_->setAutoFillBackground(true);
    lineLabel_->move(0, 0);
    QFont font = lineLabel_->font();
    font.setPixelSize(21);
    font.setStyleStrategy(QFont::PreferAntialias);
    lineLabel_->setFont(font);
    lineFont_ = font;
    QPalette palette = lineLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    lineLabel_->setPalette(palette);
    // The label takes the size of its text each time a line is shown
    // (showNextLine); measuring it here would load the fonts at start.
    learning_ = new learn::Learning(settingsPath_, lineLabel_, this);

    nextLineTimer_ = new platform::Timer(5000, true, this);
    nextLineTimer_->OnTimer = [this] { platform::runGuarded(nullptr, [this] { showNextLine(); }); };
    hideTimer_ = new platform::Timer(3000, false, this);
    hideTimer_->OnTimer = [this] { platform::runGuarded(nullptr, [this] { hideLine(); }); };

    // An error while the settings are applied is reported, and the window is
    // still created.
    platform::runGuarded(nullptr, [this, firstLine] {
        applySettings();
        if (firstLine == FirstLine::Soon)
            QTimer::singleShot(core::FirstStartFirstLineMs, this, [this] {
                platform::runGuarded(nullptr, [this] { showFirstLineEarly(); });
            });
    });
}

WordWindow::~WordWindow() {
    storePlace();
}

void WordWindow::showFirstLineEarly() {
    // Only while the cycle waits for its first period: a dialog opened
    // meanwhile (the timer off) starts a full period when it closes.
    if (!ending_ && nextLineTimer_->enabled() && !hideTimer_->enabled() && !isVisible())
        showNextLine();
}

void WordWindow::storePlace() {
    if (const auto stored = core::storeWordCount(settingsPath_, currentWordIndex_); !stored)
        std::fprintf(stderr, "%s\n", core::text::placeNotStored(stored.error()).c_str());
}

void WordWindow::applySettings() {
    const core::WordWindowSettings values = core::readWordWindowSettings(settingsPath_);
    if (!values.unreadable.empty())
        platform::showMessage(nullptr, core::text::settingsUnreadable(values.unreadable),
                              platform::BoxKind::Error);
    else if (!values.fileFound)
        platform::showMessage(nullptr, core::text::SettingsMissing);

    loadDictionary(values.dic);

    QFont font = lineFont_;
    // A size of 0 or less has no meaning for the label: the size stays as it was.
    if (values.size > 0)
        font.setPointSize(values.size);
    showPosition_ = values.position;
    QPalette palette = lineLabel_->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(values.color));
    palette.setColor(QPalette::Window, platform::toQColor(values.bgColor));
    lineLabel_->setPalette(palette);
    font.setFamily(fromBytes(values.font));
    currentWordIndex_ = values.wordCount;
    setWindowOpacity(core::alphaBlendValue(values.alpha) / 255.0);
    nextLineTimer_->setInterval(core::mainTimerIntervalMs(values.interval));
    hideTimer_->setInterval(core::hideTimerIntervalMs(values.delay));
    if (values.style >= 0 && values.style <= 3) {
        font.setItalic(values.style == 1 || values.style == 3);
        font.setBold(values.style == 2 || values.style == 3);
    }
    lineFont_ = font;
    lineLabel_->setFont(font);
    learning_->loadSettings();
}

void WordWindow::applyLearning() {
    learning_->loadSettings();
}

void WordWindow::loadDictionary(const std::string& fileName) {
    // Taken before the file is read: a save while it is read shows as a
    // change at the next look.
    dictionaryName_ = fileName;
    dictionaryStamp_ = core::fileStamp(fileName);
    learning_->dictionaryLoaded(fileName);
    const core::WordListLoad loaded = core::loadWordList(fileName, wordList_);
    if (loaded)
        return;
    switch (loaded.error().kind) {
    case core::DictFailure::BadHeader:
        platform::showMessage(nullptr, core::text::dictHeaderMessage(fileName));
        break;
    case core::DictFailure::OpenFailed:
    case core::DictFailure::TooLarge:
        platform::showMessage(nullptr, core::text::DictOpenError);
        break;
    }
}

void WordWindow::showNextLine() {
    nextLineTimer_->setEnabled(false);
    currentWordIndex_ = learning_->chooseSlot(currentWordIndex_, wordList_.top);
    // Nothing over a full-screen window: the period runs as if the line had
    // been shown, and the cycle goes on.
    if (learning_->keepQuiet()) {
        hideTimer_->setEnabled(true);
        currentWordIndex_ += 1;
        return;
    }
    const std::string line(wordList_.slot(currentWordIndex_));
    setLine(learning_->firstLine(currentWordIndex_, line));
    // Never a task-bar button, not even for the moment a line is on screen.
    platform::keepOutOfTaskBar(this);
    show();
    // No window manager keeps an unmanaged window on top: windows raised
    // since the last showing would cover it.
    raise();
    placeLine(static_cast<std::uint8_t>(showPosition_ & 0xFF));
    // Under active recall the display time starts with the whole line.
    if (!learning_->lineShown(currentWordIndex_, line, [this, line] {
            setLine(line);
            hideTimer_->setEnabled(true);
        }))
        hideTimer_->setEnabled(true);
    currentWordIndex_ += 1;
}

void WordWindow::setLine(const std::string& line) {
    lineLabel_->setFont(lineFont_);
    lineLabel_->setText(fromBytes(line));
    lineLabel_->adjustSize();
    fitLineToScreen(platform::primaryScreenSize());
    if (isVisible())
        placeLine(static_cast<std::uint8_t>(showPosition_ & 0xFF));
}

void WordWindow::hideLine() {
    learning_->stopShowing();
    hide();
    hideTimer_->setEnabled(false);
    nextLineTimer_->setEnabled(true);
}

void WordWindow::fitLineToScreen(QSize screen) {
    if (screen.isEmpty())
        return;
    QFont font = lineLabel_->font();
    for (;;) {
        const QSize line = lineLabel_->size();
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
        lineLabel_->setFont(font);
        lineLabel_->adjustSize();
    }
}

void WordWindow::placeLine(std::uint8_t position) {
    const QSize screen = platform::primaryScreenSize();
    const int labelWidth = lineLabel_->width();
    const int labelHeight = lineLabel_->height();
    const core::WindowPlace place = core::placeForPosition(
        position, screen.width(), screen.height(), labelWidth, labelHeight, {x(), y()});
    move(place.left, place.top);
    resize(labelWidth, labelHeight);
}

void WordWindow::pauseCycle() {
    nextLineTimer_->setEnabled(false);
    // A line on screen would otherwise end its showing during the dialog and
    // start a new period there.
    hideTimer_->setEnabled(false);
    learning_->stopShowing();
    if (isVisible())
        hide();
}

void WordWindow::resumeCycle() {
    nextLineTimer_->setEnabled(true);
}

void WordWindow::applySettingsKeepingPlace() {
    const std::int32_t reached = currentWordIndex_;
    const std::string before = dictionaryName_;
    const std::optional<core::FileStamp> beforeStamp = dictionaryStamp_;
    applySettings();
    // The same dictionary, under its name or another one (a link, a full
    // path chosen for a relative one), goes on where it was; another one
    // starts from the stored place.
    const bool sameDictionary =
        dictionaryName_ == before ||
        (beforeStamp && dictionaryStamp_ && beforeStamp->sameFile(*dictionaryStamp_));
    if (sameDictionary)
        currentWordIndex_ = reached;
}

void WordWindow::reloadChangedDictionary() {
    if (core::fileStamp(dictionaryName_) != dictionaryStamp_)
        loadDictionary(dictionaryName_);
}

} // namespace velix::app
