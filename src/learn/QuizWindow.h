#pragma once
// "Проверка": a self-test of the active dictionary, a round at a time.
//
// Each question shows an entry's word (or its translation, as [Learn]
// Direction says). The learner types the answer and presses Enter, which
// checks it and shows the difference, and Enter again goes on; or Enter on
// an empty answer (or "Показать ответ") shows the answer, and the learner
// grades themself: "Знаю" (1 or Left) or "Не знаю" (2 or Right). Every answer
// goes into the progress at once and is saved atomically, so a round that is
// broken off keeps what was answered. Esc closes; the window fades in and
// out like the other dialogs.
//
// The "Параметры" tab holds the [Learn] settings; they are written when the
// window closes, and only when one of them changed.
#include "core/LearnSettings.h"
#include "core/Round.h"
#include "fade/FadingDialog.h"
#include "learn/DeckStore.h"
#include "learn/NoticeMemory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace velix::learn {

class QuizWindow : public fade::FadingDialog {
    Q_OBJECT
  public:
    QuizWindow(const std::string& dictionaryName, const std::string& settingsPath,
               const std::string& progressFolder, NoticeMemory& notices, QWidget* parent = nullptr);
    ~QuizWindow() override;

    static constexpr std::int32_t ButtonFadeOutStart = 250;
    static constexpr std::int32_t FormCloseFadeOutStart = 255;

    // The settings as the window closes them (for the word window).
    const core::LearnSettings& learnSettings() const { return settings_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Stage { Asking, Checked, Revealed, Finished, Unavailable };

    void buildAskTab(QWidget* tab);
    void buildOptionsTab(QWidget* tab);
    void startRound();
    void askQuestion();
    void checkTypedAnswer();
    void revealAnswer();
    void grade(core::Grade grade);
    void goOn();
    void finishRound();
    void showUnavailable(const std::string& message);
    void record(core::Grade grade);
    void loadOptions();
    void takeOptions();
    void storeOptionsIfChanged();
    void tellNotices();
    void setStage(Stage stage);
    // 1 or Left: "Знаю", 2 or Right: "Не знаю", once the answer is shown.
    bool gradeByKey(QKeyEvent* event);

    std::string settingsPath_;
    NoticeMemory& notices_;
    std::optional<OpenDeck> open_;
    std::string openError_;
    core::LearnSettings settings_;
    core::LearnSettings storedSettings_;
    core::Round round_;
    std::size_t current_ = 0;
    std::size_t right_ = 0;
    std::size_t dueAsked_ = 0;
    bool saveErrorShown_ = false;
    Stage stage_ = Stage::Asking;

    QTabWidget* tabs_;
    QLabel* infoLabel_;
    QLabel* counterLabel_;
    QLabel* promptLabel_;
    QLineEdit* answerEdit_;
    QLabel* verdictLabel_;
    QLabel* expectedLabel_;
    QLabel* differenceLabel_;
    QLabel* resultLabel_;
    QPushButton* checkButton_;
    QPushButton* showButton_;
    QPushButton* knowButton_;
    QPushButton* dontKnowButton_;
    QPushButton* nextButton_;
    QPushButton* againButton_;
    QPushButton* closeButton_;
    QSpinBox* roundSizeBox_;
    QComboBox* directionBox_;
    QCheckBox* hideLearnedBox_;
    QSpinBox* recallDelayBox_;
    QLineEdit* voiceEdit_;
    QCheckBox* quietBox_;
};

// The difference of a typed answer from the expected one as plain text:
// what is missing in [brackets], what is too much in {braces}.
std::string differenceText(std::string_view typed, std::string_view expected);

} // namespace velix::learn
