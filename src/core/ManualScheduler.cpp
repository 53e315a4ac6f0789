/*
 * Keeps the timers in a map sorted by due time and start sequence, so the first entry is the next
 * to fire. advance() and runNext() both go through fireFirstDueBy(), which moves the virtual clock
 * up to the timer's due time before it calls back.
 */
#include "ManualScheduler.h"

#include <algorithm>

namespace brenlow {

ManualScheduler::ManualScheduler(QDateTime startUtc) : m_startUtc(std::move(startUtc)) {}

Scheduler::TimerId ManualScheduler::after(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    const qint64 due = m_now + std::max(0, ms);
    m_timers.emplace(Key{due, m_sequence++}, Entry{id, due, 0, std::move(fn)});
    return id;
}

Scheduler::TimerId ManualScheduler::every(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    // At least 1, because a period of 0 marks a one-shot entry.
    const qint64 period = std::max(1, ms);
    m_timers.emplace(Key{m_now + period, m_sequence++}, Entry{id, m_now + period, period, std::move(fn)});
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const auto &e) { return e.second.id == id; });
    if (it != m_timers.end())
        m_timers.erase(it);
}

bool ManualScheduler::isActive(TimerId id) const
{
    return std::any_of(m_timers.begin(), m_timers.end(), [id](const auto &e) { return e.second.id == id; });
}

bool ManualScheduler::fireFirstDueBy(qint64 limit)
{
    if (m_timers.empty() || m_timers.begin()->first.first > limit)
        return false;
    // Taken out before the call, so a one-shot is no longer active inside its own callback.
    auto node = m_timers.extract(m_timers.begin());
    Entry entry = std::move(node.mapped());
    m_now = std::max(m_now, entry.due);
    if (entry.period > 0) {
        // Re-armed before the call, so the callback can cancel it.
        const qint64 next = entry.due + entry.period;
        // Counted from the due time, not from the target: every(100) started at 0 fires at 100 and
        // 200 during advance(250) and stays pending for 300.
        m_timers.emplace(Key{next, m_sequence++}, Entry{entry.id, next, entry.period, entry.fn});
    }
    entry.fn();
    return true;
}

void ManualScheduler::advance(qint64 ms)
{
    const qint64 target = m_now + std::max<qint64>(0, ms);
    while (fireFirstDueBy(target)) {
    }
    m_now = target;
}

bool ManualScheduler::runNext()
{
    if (m_timers.empty())
        return false;
    return fireFirstDueBy(m_timers.begin()->first.first);
}

} // namespace brenlow
