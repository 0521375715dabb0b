/*
 * Builds the statistics dialog and fills it once, in the constructor: a column of plain-text
 * labels, the answer chart and a Close button. It then opens the dictionary's deck and computes
 * core::learningStatistics for today. Nothing is refreshed afterwards. Labels that have nothing to
 * say are hidden rather than left blank. A notice about the progress file is shown at most once
 * per file path, after the constructor returns.
 */
#include "learn/StatisticsWindow.h"

#include "core/LearningStatistics.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "learn/AnswerChart.h"
#include "learn/DeckStore.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velix::learn {

namespace {

using platform::fromBytes;

} // namespace

StatisticsWindow::StatisticsWindow(const std::string& dictionaryName,
                                   const std::string& progressFolder, NoticeMemory& notices,
                                   QWidget* parent)
    : fade::FadingDialog(parent, FormCloseFadeOutStart, EscapeKey::ClosesLikeTheCloseBox) {
    fade_->fadeIn();
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(fromBytes(std::string(core::text::ApplicationTitle) + " " +
                             core::ProgramVersion + " - " +
                             std::string(core::text::StatisticMenu)));
    resize(560, 420);

    auto* layout = new QVBoxLayout(this);
    // Each call appends to the layout, so the order of the calls below is the top-to-bottom order
    // of the window.
    auto label = [this, layout](const char* name) {
        auto* result = new QLabel(this);
        result->setObjectName(QString::fromLatin1(name));
        result->setTextFormat(Qt::PlainText);
        result->setWordWrap(true);
        layout->addWidget(result);
        return result;
    };
    wordsLabel_ = label("wordsLabel");
    QFont bold = wordsLabel_->font();
    bold.setBold(true);
    wordsLabel_->setFont(bold);
    boxesLabel_ = label("boxesLabel");
    dueLabel_ = label("dueLabel");
    orphansLabel_ = label("orphansLabel");
    answersLabel_ = label("answersLabel");
    chart_ = new AnswerChart(this);
    layout->addWidget(chart_, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    closeButton_ = new QPushButton(fromBytes(core::text::CloseButton), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAutoDefault(false);
    bottom->addWidget(closeButton_);
    layout->addLayout(bottom);
    connect(closeButton_, &QPushButton::clicked, this,
            [this] { fade_->fadeOut(ButtonFadeOutStart); });
    closeButton_->setFocus();

    const core::LocalTime now = localNow();
    auto opened = openDeck(dictionaryName, progressFolder, now);
    // When the deck cannot be opened, the error text takes the first label and every other figure
    // widget is hidden; only the Close button stays usable.
    if (!opened) {
        wordsLabel_->setText(platform::messageTextForDisplay(opened.error()));
        for (QWidget* other : {static_cast<QWidget*>(boxesLabel_), static_cast<QWidget*>(dueLabel_),
                               static_cast<QWidget*>(orphansLabel_),
                               static_cast<QWidget*>(answersLabel_), static_cast<QWidget*>(chart_)})
            other->hide();
        return;
    }
    // The same now is used for openDeck and for the day, so the deck and the figures refer to one
    // moment.
    const core::LearningStatistics figures = core::learningStatistics(opened->deck, dayOf(now));
    // With no words the box and due lines are hidden, but the orphans and answers below are still
    // checked.
    if (figures.words == 0) {
        wordsLabel_->setText(fromBytes(core::text::StatisticsNoWords));
        boxesLabel_->hide();
        dueLabel_->hide();
    } else {
        wordsLabel_->setText(fromBytes(core::text::statisticsWords(figures.words)));
        boxesLabel_->setText(fromBytes(
            core::text::statisticsBoxes(figures.newWords, figures.learning, figures.learned)));
        dueLabel_->setText(fromBytes(core::text::statisticsDueToday(figures.dueToday)));
    }
    if (figures.orphans > 0)
        orphansLabel_->setText(fromBytes(core::text::statisticsOrphans(figures.orphans)));
    else
        orphansLabel_->hide();
    if (figures.anyAnswers()) {
        answersLabel_->setText(fromBytes(core::text::statisticsAnswers(
            figures.answers, core::rightPercent(figures.right, figures.answers))));
        chart_->setDays(figures.days);
    } else {
        // Nothing to draw: what to do instead, where the chart would be.
        answersLabel_->setText(fromBytes(core::text::StatisticsNoAnswers));
        chart_->hide();
        // The stretch goes where the chart was, with the same factor of 1, so the labels stay at
        // the top and the button at the bottom.
        layout->insertStretch(layout->indexOf(chart_), 1);
    }

    // What the progress file's state is worth telling, over the window.
    std::string notice = opened->file.takeNotice();
    // A missing progress file gives no box. firstTime limits the notice to once per path. The
    // singleShot(0) defers the box until the event loop runs, so the constructor does not block in
    // a modal box.
    const bool missing = opened->file.state() == core::ProgressFileState::Missing;
    if (!notice.empty() && !missing && notices.firstTime(opened->file.path()))
        QTimer::singleShot(
            0, this, [this, notice = std::move(notice)] { platform::showMessage(this, notice); });
}

StatisticsWindow::~StatisticsWindow() = default;

} // namespace velix::learn
