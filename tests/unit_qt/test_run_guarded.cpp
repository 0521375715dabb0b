// A handler that throws is ended, and what it threw is shown in the standard
// error box, in Russian whatever threw it.
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

using namespace velix::platform;

TEST(RunGuarded, ShowsWhatAHandlerThrewInRussian) {
    std::vector<ShownMessage> shown;
    setMessageSink([&](const ShownMessage& message) { shown.push_back(message); });
    runGuarded(nullptr, [] { throw std::bad_alloc(); });
    runGuarded(nullptr, [] { throw std::runtime_error("не удалось прочитать файл"); });
    runGuarded(nullptr, [] { throw 1; });
    bool ran = false;
    runGuarded(nullptr, [&] { ran = true; });
    setMessageSink({});

    EXPECT_TRUE(ran);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, QStringLiteral("не хватило памяти"));
    EXPECT_EQ(shown[1].text, QStringLiteral("не удалось прочитать файл"));
    EXPECT_EQ(shown[2].text, QStringLiteral("неизвестная ошибка"));
    for (const ShownMessage& message : shown)
        EXPECT_EQ(message.kind, BoxKind::Error);
}
