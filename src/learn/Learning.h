#pragma once
// What learning adds to the word window and the tray menu, owned by the
// word window: the "Проверка" and "Статистика" windows, and each showing's
// learning steps. With Beep and Blink off and no [Learn] section every step
// leaves the word cycle as it was: the next slot is the cycle's own, the
// line comes whole, nothing blinks, speaks, or is skipped but for a
// full-screen window (QuietOnFullScreen, on by default).
#include "core/EntryKey.h"
#include "core/LearnSettings.h"
#include "learn/NoticeMemory.h"
#include "learn/QuizWindow.h"
#include "learn/StatisticsWindow.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTimer;

namespace velix::learn {

class Speaker;

class Learning : public QObject {
    Q_OBJECT
  public:
    // line: the word window's label, whose colours a blink swaps.
    explicit Learning(QLabel* line, QObject* parent = nullptr);
    ~Learning() override;

    // From the settings file: [Learn], and Beep and Blink of [TextOut].
    void loadSettings(const std::string& settingsPath);
    // The word window has (re)loaded the dictionary under this name.
    void dictionaryLoaded(const std::string& fileName);

    // The two tray commands: the window, created, run modally and freed.
    void runQuiz();
    void runStatistics();
    QuizWindow* quizWindow() const { return quiz_; }
    StatisticsWindow* statisticsWindow() const { return statistics_; }

    // The slot a showing displays: the cycle's own choice, passing over
    // learned entries when HideLearned is on.
    std::int32_t chooseSlot(std::int32_t currentWordIndex, std::int32_t wordListTop);
    // No showing now: a full-screen window is active (QuietOnFullScreen).
    bool keepQuiet() const;
    // What the window shows first of line: under active recall the word
    // alone, else the line.
    std::string firstLine(std::int32_t slot, const std::string& line);
    // The window has just shown a line: blink, speak, and under active
    // recall call reveal once the delay is over. True when reveal is still to
    // come (the display time then starts at reveal).
    bool lineShown(std::int32_t slot, const std::string& line, std::function<void()> reveal);
    // The showing ends early (a dialog opens): no reveal, no more blinking.
    void stopShowing();

  private:
    void refreshHidden();
    // The entry shown in slot (entry slot - 2 of the dictionary), read once
    // per load; null when there is none.
    const core::EntryKey* entryOf(std::int32_t slot);
    void blinkStep();

    QLabel* line_;
    NoticeMemory notices_;
    std::string settingsPath_;
    core::LearnSettings settings_;
    bool beep_ = false;
    bool blink_ = false;
    std::string dictionaryName_;

    // The skip rule's flags, for the dictionary and day they were worked out.
    std::vector<std::uint8_t> hidden_;
    std::vector<core::EntryKey> entries_;
    bool entriesStale_ = true;
    bool hiddenStale_ = true;
    std::int64_t hiddenDay_ = 0;

    QTimer* revealTimer_;
    std::function<void()> reveal_;
    QTimer* blinkTimer_;
    int blinkSteps_ = 0;
    std::unique_ptr<Speaker> speaker_;

    QPointer<QuizWindow> quiz_;
    QPointer<StatisticsWindow> statistics_;
};

} // namespace velix::learn
