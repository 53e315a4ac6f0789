/*
 * Declares the scheduler that runs on Qt's event loop, where after() and every() differ only in
 * the singleShot flag they pass to start().
 */
#pragma once

#include "Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <unordered_map>

class QTimer;

namespace brenlow {

// Production scheduler: QTimer on the UI thread and the system clock.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    TimerId after(int ms, std::function<void()> fn) override;
    TimerId every(int ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;
    qint64 now() const override;
    QDateTime currentDateTimeUtc() const override;

private:
    TimerId start(int ms, bool singleShot, std::function<void()> fn);

    // Parent of the timers and context of their timeout connections.
    QObject m_context;
    QElapsedTimer m_clock;
    // Starts at 1 because 0 is kNoTimer.
    TimerId m_nextId = 1;
    std::unordered_map<TimerId, QTimer *> m_timers;
};

} // namespace brenlow
