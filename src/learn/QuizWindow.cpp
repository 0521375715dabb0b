/*
 * Runs a quiz over one dictionary in a fading dialog with an Ask tab and an Options tab. The
 * constructor reads the learn settings, opens the deck through openDeck and starts a round. Each
 * question moves from Asking to Checked or Revealed, then to the next question or to Finished, and
 * setStage decides which widgets are visible and focused. Every graded answer goes into the deck
 * and is saved at once through saveDeck. Option edits change the working settings immediately, but
 * they reach the settings file only when the dialog finishes and they differ from what was read.
 */
#include "learn/QuizWindow.h"

#include "core/AnswerCheck.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velix::learn {

namespace {

using platform::fromBytes;
using platform::toBytes;

// Plain text format keeps dictionary text from being taken as rich text markup.
QLabel* plainLabel(QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QPushButton* button(std::string_view caption, QWidget* parent) {
    auto* result = new QPushButton(fromBytes(caption), parent);
    // Enter is the window's own key (keyPressEvent), never a default button's.
    result->setAutoDefault(false);
    return result;
}

} // namespace

// Builds the marked-up difference from answerDifference's segments: text missing from the typed
// answer goes in square brackets, extra typed text in braces. For example, the segments Same
// "hou", Missing "s", Same "e" give "hou[s]e".
std::string differenceText(std::string_view typed, std::string_view expected) {
    std::string text;
    for (const core::DiffSegment& segment : core::answerDifference(typed, expected)) {
        switch (segment.kind) {
        case core::DiffKind::Same:
            text += segment.text;
            break;
        case core::DiffKind::Missing:
            text += "[" + segment.text + "]";
            break;
        case core::DiffKind::Extra:
            text += "{" + segment.text + "}";
            break;
        }
    }
    return text;
}

QuizWindow::QuizWindow(const std::string& dictionaryName, const std::string& settingsPath,
                       const std::string& progressFolder, NoticeMemory& notices, QWidget* parent)
    : fade::FadingDialog(parent, FormCloseFadeOutStart, EscapeKey::ClosesLikeTheCloseBox),
      settingsPath_(settingsPath), notices_(notices) {
    fade_->fadeIn();
    setObjectName(QStringLiteral("QuizWindow"));
    setWindowTitle(fromBytes(std::string(core::text::ApplicationTitle) + " " +
                             core::ProgramVersion + " - " + std::string(core::text::TestMenu)));
    resize(520, 400);

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    auto* askTab = new QWidget(tabs_);
    auto* optionsTab = new QWidget(tabs_);
    buildAskTab(askTab);
    buildOptionsTab(optionsTab);
    tabs_->addTab(askTab, fromBytes(core::text::QuizTabAsk));
    tabs_->addTab(optionsTab, fromBytes(core::text::QuizTabOptions));
    layout->addWidget(tabs_);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    closeButton_ = button(core::text::CloseButton, this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    bottom->addWidget(closeButton_);
    layout->addLayout(bottom);
    connect(closeButton_, &QPushButton::clicked, this,
            [this] { fade_->fadeOut(ButtonFadeOutStart); });
    // The options are written once, when the dialog has finished, not on every edit.
    connect(this, &QDialog::finished, this,
            [this] { platform::runGuarded(this, [this] { storeOptionsIfChanged(); }); });

    loadOptions();
    // A deck that cannot be opened leaves open_ empty and keeps the message, which startRound
    // shows in place of a question.
    auto opened = openDeck(dictionaryName, progressFolder, localNow());
    if (opened)
        open_.emplace(std::move(*opened));
    else
        openError_ = opened.error();
    startRound();
    // Notices come over the window, once it is on screen.
    QTimer::singleShot(0, this, [this] { platform::runGuarded(this, [this] { tellNotices(); }); });
}

QuizWindow::~QuizWindow() = default;

void QuizWindow::buildAskTab(QWidget* tab) {
    auto* layout = new QVBoxLayout(tab);
    infoLabel_ = plainLabel(tab);
    infoLabel_->setObjectName(QStringLiteral("infoLabel"));
    counterLabel_ = plainLabel(tab);
    counterLabel_->setObjectName(QStringLiteral("counterLabel"));
    promptLabel_ = plainLabel(tab);
    promptLabel_->setObjectName(QStringLiteral("promptLabel"));
    promptLabel_->setAlignment(Qt::AlignCenter);
    promptLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = promptLabel_->font();
    // The prompt uses the default font at 1.8 times its size, in bold; the round result reuses
    // this font.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    promptLabel_->setFont(big);
    answerEdit_ = new QLineEdit(tab);
    answerEdit_->setObjectName(QStringLiteral("answerEdit"));
    answerEdit_->setPlaceholderText(fromBytes(core::text::QuizAnswerPlaceholder));
    verdictLabel_ = plainLabel(tab);
    verdictLabel_->setObjectName(QStringLiteral("verdictLabel"));
    QFont bold = verdictLabel_->font();
    bold.setBold(true);
    verdictLabel_->setFont(bold);
    expectedLabel_ = plainLabel(tab);
    expectedLabel_->setObjectName(QStringLiteral("expectedLabel"));
    expectedLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    differenceLabel_ = plainLabel(tab);
    differenceLabel_->setObjectName(QStringLiteral("differenceLabel"));
    resultLabel_ = plainLabel(tab);
    resultLabel_->setObjectName(QStringLiteral("resultLabel"));
    resultLabel_->setAlignment(Qt::AlignCenter);
    resultLabel_->setFont(big);

    checkButton_ = button(core::text::QuizCheckButton, tab);
    showButton_ = button(core::text::QuizShowButton, tab);
    knowButton_ = button(core::text::QuizKnowButton, tab);
    dontKnowButton_ = button(core::text::QuizDontKnowButton, tab);
    nextButton_ = button(core::text::QuizNextButton, tab);
    againButton_ = button(core::text::QuizAgainButton, tab);
    knowButton_->setObjectName(QStringLiteral("knowButton"));
    // Both grading buttons use this window as their event filter, so 1, 2 and the arrow keys grade
    // even while a button has the focus.
    knowButton_->installEventFilter(this);
    dontKnowButton_->installEventFilter(this);
    dontKnowButton_->setObjectName(QStringLiteral("dontKnowButton"));
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    againButton_->setObjectName(QStringLiteral("againButton"));
    auto* buttons = new QHBoxLayout();
    for (QPushButton* each :
         {checkButton_, showButton_, knowButton_, dontKnowButton_, nextButton_, againButton_})
        buttons->addWidget(each);
    buttons->addStretch();

    auto* hint = plainLabel(tab);
    hint->setText(fromBytes(core::text::QuizKeysHint));
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    hint->setPalette(grey);

    layout->addWidget(infoLabel_);
    layout->addWidget(counterLabel_);
    layout->addStretch();
    layout->addWidget(promptLabel_);
    layout->addWidget(answerEdit_);
    layout->addWidget(verdictLabel_);
    layout->addWidget(expectedLabel_);
    layout->addWidget(differenceLabel_);
    layout->addWidget(resultLabel_);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(hint);

    // Wraps a member function pointer into a slot that runs it under runGuarded, so each button's
    // step goes through the same guard.
    auto guarded = [this](auto step) {
        return [this, step] { platform::runGuarded(this, [this, step] { (this->*step)(); }); };
    };
    connect(checkButton_, &QPushButton::clicked, this, guarded(&QuizWindow::checkTypedAnswer));
    connect(showButton_, &QPushButton::clicked, this, guarded(&QuizWindow::revealAnswer));
    connect(nextButton_, &QPushButton::clicked, this, guarded(&QuizWindow::goOn));
    connect(againButton_, &QPushButton::clicked, this, guarded(&QuizWindow::startRound));
    connect(knowButton_, &QPushButton::clicked, this,
            [this] { platform::runGuarded(this, [this] { grade(core::Grade::Right); }); });
    connect(dontKnowButton_, &QPushButton::clicked, this,
            [this] { platform::runGuarded(this, [this] { grade(core::Grade::Wrong); }); });
}

void QuizWindow::buildOptionsTab(QWidget* tab) {
    auto* form = new QFormLayout(tab);
    roundSizeBox_ = new QSpinBox(tab);
    roundSizeBox_->setObjectName(QStringLiteral("roundSizeBox"));
    // Round size runs from 1 to 500. The recall delay runs from 0, which turns active recall off,
    // to 60 seconds.
    roundSizeBox_->setRange(1, 500);
    directionBox_ = new QComboBox(tab);
    directionBox_->setObjectName(QStringLiteral("directionBox"));
    directionBox_->addItem(fromBytes(core::text::DirectionWordToTranslation));
    directionBox_->addItem(fromBytes(core::text::DirectionTranslationToWord));
    directionBox_->addItem(fromBytes(core::text::DirectionMixed));
    hideLearnedBox_ = new QCheckBox(fromBytes(core::text::OptionHideLearned), tab);
    hideLearnedBox_->setObjectName(QStringLiteral("hideLearnedBox"));
    recallDelayBox_ = new QSpinBox(tab);
    recallDelayBox_->setObjectName(QStringLiteral("recallDelayBox"));
    recallDelayBox_->setRange(0, 60);
    voiceEdit_ = new QLineEdit(tab);
    voiceEdit_->setObjectName(QStringLiteral("voiceEdit"));
    // The validator takes a letter followed by up to 34 letters, digits, underscores or hyphens,
    // which matches the 35-character limit. Incomplete text can still be typed, and takeOptions
    // checks it again.
    voiceEdit_->setMaxLength(35);
    voiceEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9_-]{0,34}")), voiceEdit_));
    quietBox_ = new QCheckBox(fromBytes(core::text::OptionQuietOnFullScreen), tab);
    quietBox_->setObjectName(QStringLiteral("quietBox"));
    auto* note = plainLabel(tab);
    note->setText(fromBytes(core::text::OptionsApplyNote));

    auto caption = [tab](std::string_view text, QWidget* buddy) {
        QLabel* label = plainLabel(tab, false);
        label->setText(fromBytes(text));
        label->setBuddy(buddy);
        return label;
    };
    form->addRow(caption(core::text::OptionRoundSize, roundSizeBox_), roundSizeBox_);
    form->addRow(caption(core::text::OptionDirection, directionBox_), directionBox_);
    form->addRow(hideLearnedBox_);
    form->addRow(caption(core::text::OptionRecallDelay, recallDelayBox_), recallDelayBox_);
    form->addRow(caption(core::text::OptionVoice, voiceEdit_), voiceEdit_);
    form->addRow(quietBox_);
    form->addRow(note);

    // A round's size and direction count from the next round.
    auto changed = [this] { platform::runGuarded(this, [this] { takeOptions(); }); };
    // Each control on the form calls takeOptions when it changes.
    connect(roundSizeBox_, &QSpinBox::valueChanged, this, changed);
    connect(directionBox_, &QComboBox::currentIndexChanged, this, changed);
    connect(hideLearnedBox_, &QCheckBox::toggled, this, changed);
    connect(recallDelayBox_, &QSpinBox::valueChanged, this, changed);
    connect(voiceEdit_, &QLineEdit::textChanged, this, changed);
    connect(quietBox_, &QCheckBox::toggled, this, changed);
}

void QuizWindow::loadOptions() {
    storedSettings_ = core::readLearnSettings(settingsPath_);
    settings_ = storedSettings_;
    // Signals are blocked while the form is filled, so takeOptions does not run on half-set
    // controls and overwrite settings_.
    const QSignalBlocker a(roundSizeBox_), b(directionBox_), c(hideLearnedBox_), d(recallDelayBox_),
        e(voiceEdit_), f(quietBox_);
    roundSizeBox_->setValue(settings_.roundSize);
    // The combo's item order follows the Direction values: index 0 is word to translation, 1 is
    // translation to word, 2 is mixed.
    directionBox_->setCurrentIndex(static_cast<int>(settings_.direction));
    hideLearnedBox_->setChecked(settings_.hideLearned);
    recallDelayBox_->setValue(settings_.recallDelaySeconds);
    voiceEdit_->setText(fromBytes(settings_.voice));
    quietBox_->setChecked(settings_.quietOnFullScreen);
}

void QuizWindow::takeOptions() {
    settings_.roundSize = roundSizeBox_->value();
    settings_.direction = static_cast<core::Direction>(directionBox_->currentIndex());
    settings_.hideLearned = hideLearnedBox_->isChecked();
    settings_.recallDelaySeconds = recallDelayBox_->value();
    // A language half typed keeps the one before.
    const std::string voice = toBytes(voiceEdit_->text());
    if (core::isVoiceLanguage(voice))
        settings_.voice = voice;
    settings_.quietOnFullScreen = quietBox_->isChecked();
}

void QuizWindow::storeOptionsIfChanged() {
    // Nothing is written when no option differs from what was read or last stored.
    if (settings_ == storedSettings_)
        return;
    if (const core::Status written = core::writeLearnSettings(settingsPath_, settings_); !written) {
        platform::showMessage(this,
                              std::string(core::text::LearnSettingsNotSaved) + written.error(),
                              platform::BoxKind::Error);
        // On failure storedSettings_ keeps its old values, so a later finish tries the write
        // again.
        return;
    }
    storedSettings_ = settings_;
}

// Shows the progress file's notice at most once per file path during the program's run, through
// the NoticeMemory it shares with other windows.
void QuizWindow::tellNotices() {
    if (!open_)
        return;
    // takeNotice runs before the first-time check, so the notice is taken from the file even when
    // it is not shown.
    const std::string notice = open_->file.takeNotice();
    if (notice.empty() || !notices_.firstTime(open_->file.path()))
        return;
    // No file yet is no trouble: said in the window, not in a box.
    if (open_->file.state() == core::ProgressFileState::Missing)
        infoLabel_->setText(fromBytes(notice));
    else
        platform::showMessage(this, notice);
}

void QuizWindow::setStage(Stage stage) {
    stage_ = stage;
    const bool asking = stage == Stage::Asking;
    // question covers the three stages in which a question is on screen.
    const bool question =
        stage == Stage::Asking || stage == Stage::Checked || stage == Stage::Revealed;
    counterLabel_->setVisible(question);
    promptLabel_->setVisible(question || stage == Stage::Unavailable);
    answerEdit_->setVisible(question);
    // After checking or revealing, the answer stays visible but read-only, so the typed text can
    // be compared with the expected one.
    answerEdit_->setReadOnly(!asking);
    checkButton_->setVisible(asking);
    showButton_->setVisible(asking);
    knowButton_->setVisible(stage == Stage::Revealed);
    dontKnowButton_->setVisible(stage == Stage::Revealed);
    nextButton_->setVisible(stage == Stage::Checked);
    againButton_->setVisible(stage == Stage::Finished);
    verdictLabel_->setVisible(stage == Stage::Checked || stage == Stage::Revealed);
    expectedLabel_->setVisible(stage == Stage::Checked || stage == Stage::Revealed);
    // The difference appears only after a wrong typed answer, because checkTypedAnswer fills it
    // only then and askQuestion clears it.
    differenceLabel_->setVisible(stage == Stage::Checked && !differenceLabel_->text().isEmpty());
    resultLabel_->setVisible(stage == Stage::Finished);
    // Each stage puts the focus on the control its next key press or Enter is meant for.
    switch (stage) {
    case Stage::Asking:
        answerEdit_->setFocus();
        break;
    case Stage::Checked:
        nextButton_->setFocus();
        break;
    case Stage::Revealed:
        knowButton_->setFocus();
        break;
    case Stage::Finished:
        againButton_->setFocus();
        break;
    case Stage::Unavailable:
        closeButton_->setFocus();
        break;
    }
}

void QuizWindow::showUnavailable(const std::string& message) {
    promptLabel_->setText(platform::messageTextForDisplay(message));
    // The window's normal font replaces the big bold prompt font for a message.
    QFont normal = font();
    promptLabel_->setFont(normal);
    setStage(Stage::Unavailable);
}

void QuizWindow::startRound() {
    if (!open_) {
        showUnavailable(openError_);
        return;
    }
    const core::Day today = dayOf(localNow());
    // The current time in milliseconds gives each round its own seed for chooseRound.
    const auto seed = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    round_ = core::chooseRound(open_->deck, today, static_cast<std::size_t>(settings_.roundSize),
                               settings_.direction, seed);
    switch (round_.start) {
    case core::RoundStart::EmptyDictionary:
        showUnavailable(std::string(core::text::TestEmptyDictionary));
        return;
    case core::RoundStart::NothingDue:
        showUnavailable(core::text::testNothingDue(
            static_cast<std::size_t>(std::max<core::Day>(1, round_.nextDue - today))));
        return;
    case core::RoundStart::Ready:
        break;
    }
    current_ = 0;
    right_ = 0;
    // dueCount is kept so the result can separate due questions from the rest: 10 asked with 7 due
    // reads as 7 and 3.
    dueAsked_ = round_.dueCount;
    askQuestion();
}

void QuizWindow::askQuestion() {
    // current_ moves on only in goOn, and only while another question is left.
    const core::Question& question = round_.questions[current_];
    counterLabel_->setText(
        fromBytes(core::text::quizQuestionNumber(current_ + 1, round_.questions.size())));
    promptLabel_->setText(fromBytes(core::promptOf(open_->deck, question)));
    // All feedback from the previous question is cleared before Asking, so setStage's check on the
    // difference text finds it empty.
    answerEdit_->clear();
    verdictLabel_->clear();
    expectedLabel_->clear();
    differenceLabel_->clear();
    setStage(Stage::Asking);
}

void QuizWindow::checkTypedAnswer() {
    if (stage_ != Stage::Asking)
        return;
    const std::string typed = toBytes(answerEdit_->text());
    // An answer with nothing comparable in it, such as an empty one, counts as asking to see the
    // answer and leads to self-grading.
    if (core::comparableAnswer(typed).empty()) {
        revealAnswer();
        return;
    }
    const core::Question& question = round_.questions[current_];
    const std::string_view expected = core::expectedOf(open_->deck, question);
    // answerMatches decides the verdict; differenceText builds its marks from answerDifference on
    // the same two texts.
    const bool matches = core::answerMatches(typed, expected);
    verdictLabel_->setText(fromBytes(matches ? core::text::QuizRight : core::text::QuizWrong));
    expectedLabel_->setText(
        fromBytes(std::string(core::text::QuizExpected) + std::string(expected)));
    if (!matches)
        differenceLabel_->setText(fromBytes(std::string(core::text::QuizYourAnswer) + typed + "\n" +
                                            std::string(core::text::QuizDifference) +
                                            differenceText(typed, expected) + "\n" +
                                            std::string(core::text::QuizDifferenceLegend)));
    // A typed answer is graded at once and recorded before the stage moves to Checked.
    record(matches ? core::Grade::Right : core::Grade::Wrong);
    setStage(Stage::Checked);
}

void QuizWindow::revealAnswer() {
    if (stage_ != Stage::Asking)
        return;
    const core::Question& question = round_.questions[current_];
    verdictLabel_->setText(fromBytes(core::text::QuizSelfGrade));
    expectedLabel_->setText(fromBytes(std::string(core::text::QuizExpected) +
                                      std::string(core::expectedOf(open_->deck, question))));
    setStage(Stage::Revealed);
}

void QuizWindow::grade(core::Grade grade) {
    // Grades count only in Revealed, so a second click or key press after moving on does nothing.
    if (stage_ != Stage::Revealed)
        return;
    record(grade);
    // After recording, goOn moves straight to the next question or to the result, skipping
    // Checked.
    goOn();
}

void QuizWindow::record(core::Grade grade) {
    const core::Day today = dayOf(localNow());
    // The answer enters the deck and the right count even when the file cannot be saved; only the
    // saving is skipped.
    open_->deck.answer(round_.questions[current_].entry, grade, today);
    if (grade == core::Grade::Right)
        ++right_;
    if (!open_->file.canSave())
        return; // told when the file was opened
    const core::Status saved = saveDeck(*open_, today);
    if (saved) {
        // The file is there now: "not saved yet" no longer holds.
        if (open_->file.state() == core::ProgressFileState::Missing)
            infoLabel_->clear();
        return;
    }
    // A failed save is reported once per window. Later failures stay silent, but each answer still
    // tries to save.
    if (!saveErrorShown_) {
        saveErrorShown_ = true;
        platform::showMessage(this, std::string(core::text::ProgressSaveFailed) + saved.error(),
                              platform::BoxKind::Error);
    }
}

void QuizWindow::goOn() {
    // With 10 questions, current_ 8 moves on to 9; at 9 the round finishes.
    if (current_ + 1 < round_.questions.size()) {
        ++current_;
        askQuestion();
        return;
    }
    finishRound();
}

void QuizWindow::finishRound() {
    const std::size_t asked = round_.questions.size();
    resultLabel_->setText(fromBytes(core::text::roundResult(right_, asked) + "\n" +
                                    core::text::roundMakeUp(dueAsked_, asked - dueAsked_)));
    setStage(Stage::Finished);
}

bool QuizWindow::gradeByKey(QKeyEvent* event) {
    const int key = event->key();
    // A keypad digit still counts as plain, so keypad 1 and 2 grade as well.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Keys grade only on the Ask tab while the answer is revealed; anything else goes to the usual
    // handling.
    if (!plain || tabs_->currentIndex() != 0 || stage_ != Stage::Revealed)
        return false;
    if (key == Qt::Key_1 || key == Qt::Key_Left) {
        // Clicking the button sends the grade through its guarded slot, the same path a mouse
        // click takes.
        knowButton_->click();
        return true;
    }
    if (key == Qt::Key_2 || key == Qt::Key_Right) {
        dontKnowButton_->click();
        return true;
    }
    return false;
}

// Only key presses that grade are consumed here; every other event, including other keys on the
// grading buttons, goes on to the dialog's own filter.
bool QuizWindow::eventFilter(QObject* watched, QEvent* event) {
    // The grading buttons would take the arrows to move the focus.
    if (event->type() == QEvent::KeyPress && gradeByKey(static_cast<QKeyEvent*>(event)))
        return true;
    return fade::FadingDialog::eventFilter(watched, event);
}

void QuizWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool onAskTab = tabs_->currentIndex() == 0;
    // Grading keys are tried first here, for when the focus is outside the grading buttons.
    if (gradeByKey(event)) {
        event->accept();
        return;
    }
    // Enter acts on the current stage only while no push button has the focus.
    if (plain && onAskTab && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
        switch (stage_) {
        case Stage::Asking:
            checkButton_->click();
            break;
        case Stage::Checked:
            nextButton_->click();
            break;
        case Stage::Finished:
            againButton_->click();
            break;
        case Stage::Revealed:
        case Stage::Unavailable:
            // Revealed waits for a grade and Unavailable has nothing to do, but the Enter is still
            // accepted.
            break;
        }
        event->accept();
        return;
    }
    // All other keys go on to the dialog's own key handling.
    fade::FadingDialog::keyPressEvent(event);
}

} // namespace velix::learn
