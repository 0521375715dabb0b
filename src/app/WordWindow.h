#pragma once
// The word window: hidden between two words, shown borderless and on top for
// one line of the dictionary at a time. It owns the dictionary's lines, the
// place reached in them and the two timers of the display cycle.
#include "core/FileIO.h"
#include "core/WordList.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;

namespace velix::learn {
class Learning;
}
namespace velix::platform {
class Timer;
}

namespace velix::app {

class WordWindow : public QWidget {
    Q_OBJECT
  public:
    // When the first line comes: a period after start, or, at the very first
    // start of an installed program (its settings file was created now),
    // soon after it (FirstStartFirstLineMs), the set period following.
    enum class FirstLine { AfterAPeriod, Soon };

    // Created hidden; applies the settings of the file at settingsPath and
    // arms the cycle.
    explicit WordWindow(std::string settingsPath, FirstLine firstLine = FirstLine::AfterAPeriod,
                        QWidget* parent = nullptr);
    // Stores the place reached in the settings file.
    ~WordWindow() override;

    // Reads the settings file and applies every value, the dictionary
    // included (loaded again, from the stored place).
    void applySettings();
    // After the settings dialog: applySettings, keeping the place reached
    // unless the settings now name another dictionary.
    void applySettingsKeepingPlace();
    // Loads the dictionary again, keeping the place, when what stands under
    // its name is no longer what was read.
    void reloadChangedDictionary();

    // A dialog opens: no line is shown and none is due until resumeCycle.
    void pauseCycle();
    // The cycle goes on with a full period.
    void resumeCycle();
    // The program is ending: the early first line, still due, is not shown.
    void endCycle() { ending_ = true; }

    // The dictionary last loaded, as the settings name it.
    const std::string& dictionaryName() const { return dictionaryName_; }
    // After "Проверка": [Learn] may have changed, and the answers may have
    // learned or unlearned entries that the cycle passes over.
    void applyLearning();

  private:
    // Tests reach the window's controls and steps through this seam
    // (defined with the tests).
    friend struct WordWindowTestAccess;

    // One tick of the period: the next line, shown until hideLine.
    void showNextLine();
    // The end of a showing: the window hides, the next period starts.
    void hideLine();
    // Sets the line's text, fits it to the screen and, while the window is
    // up, places it again.
    void setLine(const std::string& line);
    // Moves the window to the place the position code names (1..9; any
    // other code keeps it where it is).
    void placeLine(std::uint8_t position);
    void loadDictionary(const std::string& fileName);
    void storePlace();

    // FirstLine::Soon: the first line, shown early.
    void showFirstLineEarly();

    // A line wider or taller than the screen is drawn in a smaller size of
    // its font, for this showing only, until all of it is on the screen.
    void fitLineToScreen(QSize screen);

    std::string settingsPath_;
    QLabel* lineLabel_;
    platform::Timer* nextLineTimer_;
    platform::Timer* hideTimer_;
    // The font the settings give the line; a showing may draw a line that
    // does not fit the screen smaller, the next one starts from this again.
    QFont lineFont_;
    // Each showing's learning steps: learned entries passed over, active
    // recall, "Цвет", "Звук" and quiet over a full-screen window.
    learn::Learning* learning_;

    core::WordListState wordList_;
    // The slot shown next (before chooseSlot puts it in range).
    std::int32_t currentWordIndex_ = 0;
    // The position code the settings give.
    std::int32_t showPosition_ = 0;
    // The dictionary last loaded, as the settings name it, and what stood
    // under that name just before it was read.
    std::string dictionaryName_;
    std::optional<core::FileStamp> dictionaryStamp_;
    bool ending_ = false;
};

} // namespace velix::app
