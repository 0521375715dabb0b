// "Проверка" and "Статистика" in the tray menu. They follow the other dialog
// commands: the cycle pauses, their item is greyed while the window is open
// (one window each), and the window is modal to itself only.
#include "app/MainUnit.h"

#include "learn/Learning.h"
#include "platform/Dialogs.h"

#include <QAction>

#include <utility>

namespace velix::app {

void TEn::showLearningCommands() {
    learning_ = new learn::Learning(TextLabel, this);
    for (const auto& command : {std::pair{TestMenu, &TEn::TestMenuClick},
                                std::pair{StatisticMenu, &TEn::StatisticMenuClick}}) {
        QAction* item = command.first;
        void (TEn::*handler)() = command.second;
        item->setVisible(true);
        connect(item, &QAction::triggered, this, [this, handler] {
            platform::runGuarded(nullptr, [this, handler] { (this->*handler)(); });
        });
    }
    ZeroMenu1->setVisible(true);
}

void TEn::TestMenuClick() {
    runDialogCommand(
        TestMenu, [this] { learning_->runQuiz(); }, false);
}

void TEn::StatisticMenuClick() {
    runDialogCommand(
        StatisticMenu, [this] { learning_->runStatistics(); }, false);
}

} // namespace velix::app
