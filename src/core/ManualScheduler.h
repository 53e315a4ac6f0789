#pragma once

#include "Scheduler.h"

#include <map>

namespace brenlow {

// Virtual time for tests and the device simulator: nothing fires until advance()
// is called, and then every due timer fires in order of its due time (timers due
// at the same instant in the order they were started).
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(QDateTime startUtc = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));

    TimerId after(int ms, std::function<void()> fn) override;
    TimerId every(int ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;
    qint64 now() const override { return m_now; }
    QDateTime currentDateTimeUtc() const override { return m_startUtc.addMSecs(m_now); }

    // Moves virtual time forward by ms, firing every timer that falls due on the way,
    // including timers started by the callbacks themselves.
    void advance(qint64 ms);
    // Fires what is due now (zero-length timers) without moving time.
    void runDue() { advance(0); }
    // Advances to the next due timer and fires it; false when none is pending.
    bool runNext();
    std::size_t pendingCount() const { return m_timers.size(); }
    void setDateTimeUtc(const QDateTime &utc) { m_startUtc = utc.addMSecs(-m_now); }

private:
    struct Entry {
        TimerId id;
        qint64 due;
        qint64 period; // 0 for one-shot
        std::function<void()> fn;
    };
    using Key = std::pair<qint64, std::uint64_t>; // due time, start sequence
    bool fireFirstDueBy(qint64 limit);

    QDateTime m_startUtc;
    qint64 m_now = 0;
    TimerId m_nextId = 1;
    std::uint64_t m_sequence = 0;
    std::map<Key, Entry> m_timers;
};

} // namespace brenlow
