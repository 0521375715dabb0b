#pragma once
// The answers of the last 30 days as a bar chart: one bar per day, its height
// the day's answers, the right ones in green at its foot and the wrong ones
// above them; today is the last bar. Painted with QPainter, so nothing beyond
// Qt Widgets is needed.
#include "core/LearningStatistics.h"

#include <QWidget>

namespace velix::learn {

class AnswerChart : public QWidget {
    Q_OBJECT
  public:
    explicit AnswerChart(QWidget* parent = nullptr);

    void setDays(const std::array<core::AnswerDay, core::StatisticsDays>& days);

    QSize sizeHint() const override { return {480, 200}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<core::AnswerDay, core::StatisticsDays> days_{};
};

} // namespace velix::learn
