#pragma once
// "Статистика": how the learning of the active dictionary goes. The words
// and where they stand (new, learning, learned), what is due today, and the
// answers of the last 30 days as a chart with the share of right ones. With
// nothing to show it says what to do instead.
#include "fade/FadingDialog.h"
#include "learn/NoticeMemory.h"

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace velix::learn {

class AnswerChart;

class StatisticsWindow : public fade::FadingDialog {
    Q_OBJECT
  public:
    StatisticsWindow(const std::string& dictionaryName, const std::string& progressFolder,
                     NoticeMemory& notices, QWidget* parent = nullptr);
    ~StatisticsWindow() override;

    static constexpr std::int32_t ButtonFadeOutStart = 250;
    static constexpr std::int32_t FormCloseFadeOutStart = 255;

  private:
    QLabel* wordsLabel_;
    QLabel* boxesLabel_;
    QLabel* dueLabel_;
    QLabel* orphansLabel_;
    QLabel* answersLabel_;
    AnswerChart* chart_;
    QPushButton* closeButton_;
};

} // namespace velix::learn
