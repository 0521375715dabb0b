#pragma once
// What learning adds to the word window's showings, owned by the word
// window. With Beep and Blink off and no [Learn] section every step
// leaves the word cycle as it was: the next slot is the cycle's own, the
// line comes whole, nothing blinks, speaks, or is skipped but for a
// full-screen window (QuietOnFullScreen, on by default).
#include "core/EntryKey.h"
#include "core/LearnSettings.h"

#include <QObject>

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
    // settingsPath: the settings file the word window reads; line: the word
    // window's label, whose colours a blink swaps.
    Learning(std::string settingsPath, QLabel* line, QObject* parent = nullptr);
    ~Learning() override;

    // From the settings file: [Learn], and Beep and Blink of [TextOut]. The
    // learned entries are worked out again at the next showing.
    void loadSettings();
    // The word window has (re)loaded the dictionary under this name.
    void dictionaryLoaded(const std::string& fileName);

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

    std::string settingsPath_;
    QLabel* line_;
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
};

} // namespace velix::learn
