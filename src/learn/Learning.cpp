/*
 * Hooks learning into the word window's showings. chooseSlot may pass over learned entries, and
 * firstLine with lineShown holds back the rest of a line for a recall delay. Each showing can also
 * blink the label and speak the word. loadSettings and dictionaryLoaded mark the cached hidden
 * flags stale, and the entry keys are cached until the next dictionary load. Two precise timers
 * drive the delayed reveal and the blink, and stopShowing cancels both and puts the label's
 * colours back.
 */
#include "learn/Learning.h"

#include "core/Cycle.h"
#include "core/EntryKey.h"
#include "core/FileIO.h"
#include "core/LearnCycle.h"
#include "core/SettingsFile.h"
#include "learn/DeckStore.h"
#include "learn/Speaker.h"
#include "platform/ActiveWindow.h"
#include "platform/Dialogs.h"

#include <QLabel>
#include <QTimer>

#include <utility>

namespace velix::learn {

namespace {

// Three swaps of text and background colours and back within the first
// second: six steps.
constexpr int BlinkSteps = 6;
// Integer division gives 1000 / 6 = 166 ms per step, so the six steps end at 996 ms.
constexpr int BlinkStepMs = 1000 / BlinkSteps;

} // namespace

Learning::Learning(std::string settingsPath, QLabel* line, QObject* parent)
    : QObject(parent), settingsPath_(std::move(settingsPath)), line_(line),
      revealTimer_(new QTimer(this)), blinkTimer_(new QTimer(this)) {
    revealTimer_->setSingleShot(true);
    revealTimer_->setTimerType(Qt::PreciseTimer);
    connect(revealTimer_, &QTimer::timeout, this, [this] {
        // reveal_ is taken out before the call, so a further timeout, or a new showing started
        // inside reveal, finds nothing left to run.
        auto reveal = std::exchange(reveal_, nullptr);
        if (reveal)
            platform::runGuarded(nullptr, reveal);
    });
    blinkTimer_->setTimerType(Qt::PreciseTimer);
    blinkTimer_->setInterval(BlinkStepMs);
    connect(blinkTimer_, &QTimer::timeout, this, [this] { blinkStep(); });
}

Learning::~Learning() = default;

void Learning::loadSettings() {
    settings_ = core::readLearnSettings(settingsPath_);
    const core::DialogSettings signals = core::readDialogSettings(settingsPath_);
    beep_ = signals.beep;
    blink_ = signals.blink;
    hiddenStale_ = true;
}

void Learning::dictionaryLoaded(const std::string& fileName) {
    dictionaryName_ = fileName;
    hiddenStale_ = true;
    entriesStale_ = true;
}

void Learning::refreshHidden() {
    const core::LocalTime now = localNow();
    const core::Day today = dayOf(now);
    // The flags are rebuilt only after a settings or dictionary change, or when the day has turned
    // since they were worked out.
    if (!hiddenStale_ && hiddenDay_ == today)
        return;
    hiddenStale_ = false;
    hiddenDay_ = today;
    // The flags are cleared first, so each early return below leaves no entry hidden.
    hidden_.clear();
    // The progress is only read, never set aside or written from here: a
    // file in trouble is the learning windows' to tell about.
    auto entries = core::readEntryKeys(dictionaryName_);
    if (!entries)
        return;
    const std::string dictionary = core::canonicalDictionaryPath(dictionaryName_);
    const std::string path = core::progressFilePath(progressFolder(settingsPath_), dictionary);
    const auto bytes = core::readWholeFile(path, core::ProgressMaxFileBytes);
    if (!bytes)
        return;
    auto progress = core::parseProgress(*bytes, dictionary);
    if (!progress)
        return;
    const core::LearningDeck deck(std::move(*entries), std::move(*progress), today);
    hidden_ = core::hiddenSlots(deck, today);
}

std::int32_t Learning::chooseSlot(std::int32_t currentWordIndex, std::int32_t wordListTop) {
    if (!settings_.hideLearned)
        return core::chooseSlot(currentWordIndex, wordListTop);
    refreshHidden();
    return core::nextShownSlot(currentWordIndex, wordListTop, hidden_);
}

bool Learning::keepQuiet() const {
    return settings_.quietOnFullScreen && platform::activeWindowIsFullScreen();
}

const core::EntryKey* Learning::entryOf(std::int32_t slot) {
    if (entriesStale_) {
        entriesStale_ = false;
        auto entries = core::readEntryKeys(dictionaryName_);
        entries_ = entries ? std::move(*entries) : std::vector<core::EntryKey>{};
    }
    // Slot 2 is the first entry, so slot 5 maps to entries_[3]; slots below 2 or past the end give
    // null.
    if (slot < 2 || static_cast<std::size_t>(slot - 2) >= entries_.size())
        return nullptr;
    return &entries_[static_cast<std::size_t>(slot - 2)];
}

std::string Learning::firstLine(std::int32_t slot, const std::string& line) {
    if (settings_.recallDelaySeconds <= 0)
        return line;
    const core::EntryKey* entry = entryOf(slot);
    return entry != nullptr ? core::recallFirstLine(*entry) : line;
}

bool Learning::lineShown(std::int32_t slot, const std::string& line, std::function<void()> reveal) {
    stopShowing();
    if (blink_) {
        blinkSteps_ = 0;
        blinkStep();
        blinkTimer_->start();
    }
    if (beep_) {
        if (!speaker_)
            speaker_ = std::make_unique<Speaker>();
        if (const core::EntryKey* entry = entryOf(slot); entry != nullptr)
            speaker_->say(entry->word, settings_.voice);
    }
    // No reveal is pending when recall is off, or when firstLine gives the line back unchanged, as
    // it does for a slot with no entry.
    if (settings_.recallDelaySeconds <= 0 || firstLine(slot, line) == line)
        return false;
    reveal_ = std::move(reveal);
    // The delay in seconds becomes milliseconds: a delay of 3 starts a 3000 ms single shot.
    revealTimer_->start(settings_.recallDelaySeconds * 1000);
    return true;
}

void Learning::blinkStep() {
    QPalette palette = line_->palette();
    // Each step swaps the label's text and background colours, so an even number of steps leaves
    // them as they were.
    const QColor text = palette.color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Window));
    palette.setColor(QPalette::Window, text);
    line_->setPalette(palette);
    if (++blinkSteps_ >= BlinkSteps)
        blinkTimer_->stop();
}

void Learning::stopShowing() {
    revealTimer_->stop();
    reveal_ = nullptr;
    if (blinkTimer_->isActive()) {
        blinkTimer_->stop();
        // An odd number of swaps leaves the colours crossed: put them back.
        if (blinkSteps_ % 2 != 0) {
            // The count is set to 5 so that one more swap reaches 6. For example, stopped after 3
            // swaps, a 4th swap restores the colours.
            blinkSteps_ = BlinkSteps - 1;
            blinkStep();
        }
    }
}

} // namespace velix::learn
