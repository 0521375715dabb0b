#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using velix::platform::Timer;

namespace {

struct TimerTest : ::testing::Test {
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_timer";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
};

} // namespace

TEST_F(TimerTest, ZeroOrNegativeIntervalsNeverFire) {
    for (std::int64_t ms : {0LL, -1LL, -60000LL, static_cast<long long>(INT32_MIN) * 60000}) {
        Timer timer(ms, true);
        EXPECT_FALSE(timer.armed()) << ms;
        EXPECT_EQ(timer.effectiveIntervalMs(), 0) << ms;
    }
}

TEST_F(TimerTest, TooLargeIntervalsAreClampedNotWrapped) {
    Timer timer(2400000000LL, true); // 40000 minutes
    EXPECT_TRUE(timer.armed());
    EXPECT_EQ(timer.effectiveIntervalMs(), Timer::MaxIntervalMs);
    EXPECT_EQ(timer.interval(), 2400000000LL);
}

TEST_F(TimerTest, SettingTheSameValueKeepsTheRunningPeriod) {
    Timer timer(10000, false);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may move its tick by 5 %
    timer.setEnabled(true);
    QThread::msleep(300);
    timer.setInterval(10000);
    timer.setEnabled(true);
    EXPECT_LE(timer.remainingTimeMs(), 9800);
}

TEST_F(TimerTest, EnablingOrChangingTheIntervalStartsAFullPeriod) {
    Timer timer(10000, false);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setEnabled(true);
    QThread::msleep(300);
    timer.setInterval(20000);
    EXPECT_GT(timer.remainingTimeMs(), 19000);

    timer.setEnabled(false);
    EXPECT_FALSE(timer.armed());
    QThread::msleep(300);
    timer.setEnabled(true);
    EXPECT_GT(timer.remainingTimeMs(), 19000);
}

TEST_F(TimerTest, TicksRepeatUntilDisabled) {
    Timer timer(5, true);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3)
            timer.setEnabled(false);
    };
    QElapsedTimer clock;
    clock.start();
    while (timer.enabled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.armed());
}
