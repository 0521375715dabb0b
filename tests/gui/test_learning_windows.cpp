// "Проверка", "Статистика" and the word window's learning steps on the
// offscreen platform: a round driven by the keyboard and what it saves, the
// messages instead of an empty window, the "Параметры" written only when
// changed, the statistics' figures and empty state, and the blink.
#include "learn/Learning.h"
#include "learn/QuizWindow.h"
#include "learn/StatisticsWindow.h"

#include "core/Cycle.h"
#include "core/DictFormat.h"
#include "core/EntryKey.h"
#include "core/FileIO.h"
#include "core/LearnCycle.h"
#include "core/Messages.h"
#include "core/ProgressPath.h"
#include "platform/Dialogs.h"
#include "support/QtText.h"
#include "support/TempDirTest.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace velix;

namespace {

// Hands every event of the watched object to a function.
class EventRecorder : public QObject {
  public:
    explicit EventRecorder(std::function<void(QEvent*)> record) : record_(std::move(record)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        record_(event);
        return false;
    }

  private:
    std::function<void(QEvent*)> record_;
};

} // namespace

namespace {

class LearningWindowsTest : public velix::testing::TempDirTest {
  protected:
    LearningWindowsTest() : TempDirTest("velix-learning-windows") {}

    void SetUp() override {
        TempDirTest::SetUp();
        dictionary = (dir / "main.lofw").string();
        settings = (dir / "velix.ini").string();
        folder = dir.string();
        platform::setMessageSink([this](const platform::ShownMessage& shown) {
            messages.push_back(shown.text.toStdString());
        });
    }
    void TearDown() override {
        platform::setMessageSink(nullptr);
        TempDirTest::TearDown();
    }

    void writeDictionary(const std::vector<core::DictRow>& rows) {
        ASSERT_TRUE(core::writeDict(dictionary, rows).ok());
    }
    std::unique_ptr<learn::QuizWindow> openQuiz() {
        auto window = std::make_unique<learn::QuizWindow>(dictionary, settings, folder, notices);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
    template <class T> static T* child(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static std::string labelText(QWidget* window, const char* name) {
        return child<QLabel>(window, name)->text().toStdString();
    }
    static void key(QWidget* window, Qt::Key k) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, k);
    }
    static void type(QWidget* window, const char* text) {
        // QTest types ASCII only: the text goes in as a paste would.
        child<QLineEdit>(window, "answerEdit")->insert(QString::fromUtf8(text));
    }
    std::string progressText() const {
        const std::string path =
            core::progressFilePath(folder, core::canonicalDictionaryPath(dictionary));
        auto read = core::readWholeFile(path);
        return read ? *read : std::string();
    }

    std::string dictionary, settings, folder;
    learn::NoticeMemory notices;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(LearningWindowsTest, ARoundByKeyboardIsCheckedGradedAndSaved) {
    writeDictionary(
        {{"cat", "кот, кошка"}, {"tree", "ёлка"}, {"dog", "собака"}, {"bird", "птица"}});
    auto quiz = openQuiz();
    QWidget* w = quiz.get();
    EXPECT_EQ(quiz->windowTitle().toStdString(), "Velix " VELIX_VERSION " - Проверка");
    EXPECT_EQ(labelText(w, "counterLabel"), "Вопрос 1 из 4");
    EXPECT_EQ(labelText(w, "promptLabel"), "cat");
    EXPECT_TRUE(child<QLineEdit>(w, "answerEdit")->hasFocus());

    type(w, "  КОШКА ");
    key(w, Qt::Key_Return);
    EXPECT_EQ(labelText(w, "verdictLabel"), "Верно.");
    EXPECT_TRUE(child<QPushButton>(w, "nextButton")->hasFocus());
    key(w, Qt::Key_Return);

    EXPECT_EQ(labelText(w, "promptLabel"), "tree");
    type(w, "елка");
    key(w, Qt::Key_Enter);
    EXPECT_EQ(labelText(w, "verdictLabel"), "Верно.");
    key(w, Qt::Key_Return);

    EXPECT_EQ(labelText(w, "promptLabel"), "dog");
    type(w, "собак");
    key(w, Qt::Key_Return);
    EXPECT_EQ(labelText(w, "verdictLabel"), "Неверно.");
    EXPECT_EQ(labelText(w, "expectedLabel"), "Правильно: собака");
    EXPECT_NE(labelText(w, "differenceLabel").find("собак[а]"), std::string::npos)
        << labelText(w, "differenceLabel");
    key(w, Qt::Key_Return);

    // Enter on no answer shows it; Right grades "Не знаю".
    EXPECT_EQ(labelText(w, "promptLabel"), "bird");
    key(w, Qt::Key_Return);
    EXPECT_TRUE(child<QPushButton>(w, "knowButton")->isVisible());
    EXPECT_EQ(labelText(w, "expectedLabel"), "Правильно: птица");
    key(w, Qt::Key_Right);

    EXPECT_EQ(labelText(w, "resultLabel"), "Верно 2 из 4 (50 %)\nПовторено: 0, новых: 4.");
    const std::string saved = progressText();
    EXPECT_NE(saved.find("\t1\t0\tcat\tкот, кошка\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\t0\t1\tdog\tсобака\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\t0\t1\tbird\tптица\n"), std::string::npos) << saved;
    EXPECT_TRUE(messages.empty());

    // Everything is answered: the next round says when to come back.
    key(w, Qt::Key_Return);
    EXPECT_EQ(labelText(w, "promptLabel"), "На сегодня всё повторено. Следующие слова — завтра.");
}

TEST_F(LearningWindowsTest, KnowAndDontKnowTakeOneAndTwo) {
    writeDictionary({{"cat", "кот"}, {"dog", "собака"}});
    auto quiz = openQuiz();
    QWidget* w = quiz.get();
    key(w, Qt::Key_Return);
    key(w, Qt::Key_1);
    key(w, Qt::Key_Return);
    key(w, Qt::Key_2);
    EXPECT_EQ(labelText(w, "resultLabel"), "Верно 1 из 2 (50 %)\nПовторено: 0, новых: 2.");
}

TEST_F(LearningWindowsTest, NoEmptyWindowForAnEmptyOrUnreadableDictionary) {
    writeDictionary({{"только слово", ""}});
    auto empty = openQuiz();
    EXPECT_EQ(labelText(empty.get(), "promptLabel"),
              platform::messageTextForDisplay(core::text::TestEmptyDictionary).toStdString());
    EXPECT_FALSE(child<QLineEdit>(empty.get(), "answerEdit")->isVisible());

    dictionary = (dir / "missing.lofw").string();
    auto missing = openQuiz();
    EXPECT_TRUE(
        labelText(missing.get(), "promptLabel").starts_with("Словарь не удалось прочитать: "))
        << labelText(missing.get(), "promptLabel");
    learn::StatisticsWindow statistics(dictionary, folder, notices);
    EXPECT_TRUE(labelText(&statistics, "wordsLabel").starts_with("Словарь не удалось прочитать: "));
}

TEST_F(LearningWindowsTest, ParametersAreWrittenOnlyWhenChanged) {
    writeDictionary({{"cat", "кот"}});
    const std::string ini = "[TextOut]\r\nBeep=0\r\n";
    ASSERT_TRUE(core::writeFileAtomically(settings, ini).ok());
    {
        auto quiz = openQuiz();
        quiz->done(0);
    }
    EXPECT_EQ(*core::readWholeFile(settings), ini);
    {
        auto quiz = openQuiz();
        child<QTabWidget>(quiz.get(), "tabs")->setCurrentIndex(1);
        child<QCheckBox>(quiz.get(), "hideLearnedBox")->setChecked(true);
        quiz->done(0);
    }
    const std::string written = *core::readWholeFile(settings);
    EXPECT_TRUE(written.starts_with(ini)) << written;
    EXPECT_NE(written.find("[Learn]\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("HideLearned=1\r\n"), std::string::npos) << written;
}

TEST_F(LearningWindowsTest, StatisticsCountAndSayWhatToDoWithoutAnswers) {
    writeDictionary({{"cat", "кот"}, {"dog", "собака"}});
    {
        learn::StatisticsWindow statistics(dictionary, folder, notices);
        EXPECT_EQ(statistics.windowTitle().toStdString(), "Velix " VELIX_VERSION " - Статистика");
        EXPECT_EQ(labelText(&statistics, "wordsLabel"), "Слов в словаре: 2");
        EXPECT_EQ(labelText(&statistics, "answersLabel"), core::text::StatisticsNoAnswers);
        EXPECT_TRUE(child<QWidget>(&statistics, "answerChart")->isHidden());
    }
    {
        auto quiz = openQuiz();
        key(quiz.get(), Qt::Key_Return);
        key(quiz.get(), Qt::Key_1);
    }
    learn::StatisticsWindow statistics(dictionary, folder, notices);
    EXPECT_EQ(labelText(&statistics, "boxesLabel"), "Новые: 1    Изучаются: 1    Выучены: 0");
    EXPECT_EQ(labelText(&statistics, "dueLabel"), "К повторению сегодня: 0");
    EXPECT_EQ(labelText(&statistics, "answersLabel"), "За 30 дней: 1 ответ, верно 100 %");
    EXPECT_FALSE(child<QWidget>(&statistics, "answerChart")->isHidden());
}

TEST_F(LearningWindowsTest, TheWordWindowStepsLeaveTheCycleAloneWithoutLearnSettings) {
    writeDictionary({{"cat", "кот"}, {"dog", "собака"}});
    ASSERT_TRUE(core::writeFileAtomically(settings, "[TextOut]\r\nBeep=0\r\n").ok());
    QLabel line;
    learn::Learning learning(settings, &line);
    learning.loadSettings();
    learning.dictionaryLoaded(dictionary);
    for (std::int32_t current : {0, 1, 2, 3, 4, 9})
        EXPECT_EQ(learning.chooseSlot(current, 3), core::chooseSlot(current, 3)) << current;
    EXPECT_EQ(learning.firstLine(2, "cat - кот"), "cat - кот");
    const QPalette before = line.palette();
    EXPECT_FALSE(learning.lineShown(2, "cat - кот", [] { FAIL() << "no reveal without recall"; }));
    QTest::qWait(50);
    EXPECT_EQ(line.palette(), before);
}

TEST_F(LearningWindowsTest, BlinkSwapsTheColoursThreeTimesInTheFirstSecond) {
    ASSERT_TRUE(core::writeFileAtomically(settings, "[TextOut]\r\nBlink=1\r\n").ok());
    QLabel line;
    QPalette palette = line.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Window, Qt::blue);
    line.setPalette(palette);
    learn::Learning learning(settings, &line);
    learning.loadSettings();
    // Every palette the label is given, as it is given: each write reaches
    // the label as a PaletteChange, so none is missed or merged.
    struct Write {
        qint64 ms;
        QColor text;
        QColor background;
    };
    std::vector<Write> writes;
    QElapsedTimer clock;
    EventRecorder recorder([&](QEvent* event) {
        if (event->type() == QEvent::PaletteChange)
            writes.push_back({clock.elapsed(), line.palette().color(QPalette::WindowText),
                              line.palette().color(QPalette::Window)});
    });
    line.installEventFilter(&recorder);
    clock.start();
    learning.lineShown(2, "cat - кот", nullptr);
    QTest::qWait(1300);
    for (const Write& write : writes)
        std::printf("%4lld ms  text %s  background %s\n", static_cast<long long>(write.ms),
                    qPrintable(write.text.name()), qPrintable(write.background.name()));
    // Crossed, back, three times: six writes, each one the colours of the
    // one before swapped, and white on blue as it was set at the end.
    ASSERT_EQ(writes.size(), 6U);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const bool crossed = i % 2 == 0;
        EXPECT_EQ(writes[i].text, crossed ? QColor(Qt::blue) : QColor(Qt::white)) << i;
        EXPECT_EQ(writes[i].background, crossed ? QColor(Qt::white) : QColor(Qt::blue)) << i;
    }
    EXPECT_EQ(line.palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(line.palette().color(QPalette::Window), QColor(Qt::blue));
}

TEST_F(LearningWindowsTest, ActiveRecallShowsTheWordFirstAndTheLineAfterTheDelay) {
    ASSERT_TRUE(core::writeFileAtomically(settings, "[Learn]\r\nRecallDelay=1\r\n").ok());
    QLabel line;
    learn::Learning learning(settings, &line);
    learning.loadSettings();
    writeDictionary({{" cat ", "кот"}, {"dog", "собака"}});
    learning.dictionaryLoaded(dictionary);
    // The slot's line is the display line; the word comes from the entry.
    EXPECT_EQ(learning.firstLine(2, " cat  - кот"), core::recallFirstLine({" cat ", "кот"}));
    EXPECT_EQ(learning.firstLine(2, " cat  - кот").find("кот"), std::string::npos);
    bool revealed = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(learning.lineShown(2, " cat  - кот", [&] { revealed = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return revealed; }, 3000));
    EXPECT_GE(clock.elapsed(), 990);
    // A dialog that opens meanwhile takes the reveal away.
    revealed = false;
    EXPECT_TRUE(learning.lineShown(3, "dog - собака", [&] { revealed = true; }));
    learning.stopShowing();
    QTest::qWait(1200);
    EXPECT_FALSE(revealed);
}
