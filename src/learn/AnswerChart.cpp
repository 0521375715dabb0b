#include "learn/AnswerChart.h"

#include "core/Messages.h"
#include "platform/Text.h"

#include <QPainter>

#include <algorithm>

namespace velix::learn {

namespace {

const QColor RightColour(0x3c, 0xa0, 0x3c);
const QColor WrongColour(0xd0, 0x50, 0x40);

// A round step for the scale: 1, 2, 5, 10, 20, 50, ...
std::uint64_t niceStep(std::uint64_t maximum) {
    std::uint64_t step = 1;
    for (;;) {
        for (const std::uint64_t factor : {1u, 2u, 5u})
            if (step * factor * 4 >= maximum)
                return step * factor;
        step *= 10;
    }
}

} // namespace

AnswerChart::AnswerChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("answerChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AnswerChart::setDays(const std::array<core::AnswerDay, core::StatisticsDays>& days) {
    days_ = days;
    update();
}

void AnswerChart::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();

    std::uint64_t maximum = 1;
    for (const core::AnswerDay& day : days_)
        maximum = std::max<std::uint64_t>(maximum, day.answers);
    const std::uint64_t step = niceStep(maximum);
    const std::uint64_t top = (maximum + step - 1) / step * step;

    const int left = metrics.horizontalAdvance(QString::number(top)) + 8;
    const QRect plot(left, lineHeight / 2, width() - left - 4, height() - lineHeight * 3);
    if (plot.width() < static_cast<int>(core::StatisticsDays) || plot.height() < 10)
        return;

    // The scale: lines at each step, the numbers to the left.
    painter.setPen(palette().color(QPalette::Mid));
    for (std::uint64_t value = 0; value <= top; value += step) {
        const int y = plot.bottom() - static_cast<int>(plot.height() * value / top);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, y - lineHeight / 2, left - 4, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
        painter.setPen(palette().color(QPalette::Mid));
    }

    const double slot = double(plot.width()) / core::StatisticsDays;
    const int barWidth = std::max(2, static_cast<int>(slot * 0.7));
    for (std::size_t i = 0; i < core::StatisticsDays; ++i) {
        const core::AnswerDay& day = days_[i];
        if (day.answers == 0)
            continue;
        const int x =
            plot.left() + static_cast<int>(slot * static_cast<double>(i) + (slot - barWidth) / 2);
        const auto height = static_cast<std::uint64_t>(plot.height());
        const int all = static_cast<int>(height * day.answers / top);
        const int right = static_cast<int>(height * day.right / top);
        painter.fillRect(x, plot.bottom() - all + 1, barWidth, all - right, WrongColour);
        painter.fillRect(x, plot.bottom() - right + 1, barWidth, right, RightColour);
    }

    // The first day and today under the axis, and the legend.
    painter.setPen(palette().color(QPalette::WindowText));
    const int axisY = plot.bottom() + 2;
    const QRect under(plot.left(), axisY, plot.width(), lineHeight);
    const core::CivilDate first = core::dateFromDay(days_.front().day);
    painter.drawText(under, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("%1.%2")
                         .arg(first.day, 2, 10, QLatin1Char('0'))
                         .arg(first.month, 2, 10, QLatin1Char('0')));
    painter.drawText(under, Qt::AlignRight | Qt::AlignTop,
                     platform::fromBytes(core::text::ChartToday));
    int x = plot.left();
    const int legendY = axisY + lineHeight + 2;
    for (const auto& [colour, caption] : {std::pair{RightColour, core::text::ChartRight},
                                          std::pair{WrongColour, core::text::ChartWrong}}) {
        painter.fillRect(x, legendY + lineHeight / 4, lineHeight / 2, lineHeight / 2, colour);
        x += lineHeight / 2 + 4;
        const QString label = platform::fromBytes(caption);
        painter.drawText(QRect(x, legendY, metrics.horizontalAdvance(label) + 2, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
        x += metrics.horizontalAdvance(label) + 16;
    }
}

} // namespace velix::learn
