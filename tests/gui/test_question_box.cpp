// The question box: its buttons in the order given, the first the default,
// the cancel button for Escape, the close box and a box that goes away
// unanswered; plain text; the test seam.
#include "platform/Dialogs.h"

#include "support/ProgramEnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

using velix::platform::askQuestion;

namespace {

QMessageBox* shownBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
            return box;
    }
    return nullptr;
}

QPushButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

const std::vector<std::string_view> Answers = {"Сохранить", "Не сохранять", "Отмена"};

} // namespace

TEST(QuestionBox, GivesTheButtonChosenAndTheCancelButtonForEveryOtherWayOut) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> answer;
        int expected;
    };
    const Case cases[] = {
        {"the first button",
         [](QMessageBox* box) {
             QTest::mouseClick(buttonCaptioned(box, QStringLiteral("Сохранить")), Qt::LeftButton);
         },
         0},
        {"the second button",
         [](QMessageBox* box) {
             QTest::mouseClick(buttonCaptioned(box, QStringLiteral("Не сохранять")),
                               Qt::LeftButton);
         },
         1},
        {"the cancel button",
         [](QMessageBox* box) {
             QTest::mouseClick(buttonCaptioned(box, QStringLiteral("Отмена")), Qt::LeftButton);
         },
         2},
        {"Enter: the first button", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
         0},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 2},
        {"the close box", [](QMessageBox* box) { box->close(); }, 2},
        {"the program ends", [](QMessageBox*) { QCoreApplication::exit(0); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = shownBox();
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Velix"));
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), QStringLiteral("<b>Сохранить</b> изменения?\nВторая строка"));
            ASSERT_EQ(box->buttons().size(), 3);
            EXPECT_EQ(box->defaultButton(), buttonCaptioned(box, QStringLiteral("Сохранить")));
            c.answer(box);
        });
        EXPECT_EQ(askQuestion(nullptr, "<b>Сохранить</b> изменения?\rВторая строка", Answers, 2),
                  c.expected);
        EXPECT_TRUE(seen);
        EXPECT_EQ(shownBox(), nullptr) << "the box has gone";
        velix::testing::clearProgramEnd();
    }
}

TEST(QuestionBox, TheSeamTakesTheQuestionInsteadOfABox) {
    std::vector<velix::platform::AskedQuestion> asked;
    velix::platform::setQuestionSink([&](const velix::platform::AskedQuestion& question) {
        asked.push_back(question);
        return 1;
    });
    EXPECT_EQ(askQuestion(nullptr, "Вопрос?", {"Да", "Нет"}, 1), 1);
    velix::platform::setQuestionSink(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Velix"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Вопрос?"));
    EXPECT_EQ(asked[0].buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    EXPECT_EQ(asked[0].cancelButton, 1);
}
