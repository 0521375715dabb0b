#pragma once
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace velix::platform {

// The timer the forms rely on:
// - setting Enabled or Interval to the value it already has changes nothing;
// - enabling it, or changing the interval of an enabled one, starts a full
//   interval from that moment;
// - an interval of 0 or less never fires;
// - an interval beyond what the OS timer takes is clamped, never wrapped.
// Ticks repeat until the timer is disabled.
class Timer : public QObject {
    Q_OBJECT
  public:
    static constexpr std::int64_t MaxIntervalMs = 0x7fffffff;

    Timer(std::int64_t intervalMs, bool enabled, QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::int64_t interval() const { return intervalMs_; }
    void setInterval(std::int64_t intervalMs);

    // The interval the OS timer actually runs with; 0 when it never fires.
    int effectiveIntervalMs() const;
    // True when the OS timer is armed (enabled with a positive interval).
    bool armed() const { return timer_.isActive(); }
    // Milliseconds until the next tick; -1 when not armed.
    int remainingTimeMs() const { return timer_.remainingTime(); }

    void setTimerType(Qt::TimerType type) { timer_.setTimerType(type); }

    std::function<void()> OnTimer;

  Q_SIGNALS:
    void ticked();

  private:
    void rearm();

    QTimer timer_;
    bool enabled_;
    std::int64_t intervalMs_;
};

} // namespace velix::platform
