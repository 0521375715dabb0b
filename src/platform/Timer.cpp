#include "platform/Timer.h"

#include <algorithm>

namespace velix::platform {

Timer::Timer(std::int64_t intervalMs, bool enabled, QObject* parent)
    : QObject(parent), enabled_(enabled), intervalMs_(intervalMs) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer();
        Q_EMIT ticked();
    });
    rearm();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    rearm();
}

void Timer::setInterval(std::int64_t intervalMs) {
    if (intervalMs == intervalMs_)
        return;
    intervalMs_ = intervalMs;
    rearm();
}

int Timer::effectiveIntervalMs() const {
    if (intervalMs_ <= 0)
        return 0;
    return static_cast<int>(std::min(intervalMs_, MaxIntervalMs));
}

void Timer::rearm() {
    const int ms = effectiveIntervalMs();
    if (enabled_ && ms > 0)
        timer_.start(ms);
    else
        timer_.stop();
}

} // namespace velix::platform
