/*
 * Backs each timer id with a QTimer; an id is active as long as it is in m_timers. Cancelling and
 * one-shot firing erase the entry and leave the QTimer to deleteLater(), since both can happen
 * inside that timer's own timeout signal.
 */
#include "QtScheduler.h"

#include <QTimer>

namespace brenlow {

QtScheduler::QtScheduler() { m_clock.start(); }

QtScheduler::~QtScheduler()
{
    // Timers already erased but still waiting for deleteLater() are deleted with their parent,
    // m_context.
    for (auto &[id, timer] : m_timers)
        delete timer;
}

Scheduler::TimerId QtScheduler::after(int ms, std::function<void()> fn)
{
    return start(ms, true, std::move(fn));
}

Scheduler::TimerId QtScheduler::every(int ms, std::function<void()> fn)
{
    return start(ms, false, std::move(fn));
}

Scheduler::TimerId QtScheduler::start(int ms, bool singleShot, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(&m_context);
    timer->setSingleShot(singleShot);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, singleShot, fn = std::move(fn)] {
        if (singleShot) {
            auto it = m_timers.find(id);
            if (it != m_timers.end()) {
                it->second->deleteLater();
                m_timers.erase(it);
            }
        }
        // A copy: the callback may cancel its own periodic timer.
        auto call = fn;
        call();
    });
    m_timers.emplace(id, timer);
    // A negative delay becomes 0, which fires on the next turn of the event loop.
    timer->start(std::max(0, ms));
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // Stopped first, as the timer lives on until the event loop deletes it.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

bool QtScheduler::isActive(TimerId id) const { return m_timers.count(id) != 0; }

qint64 QtScheduler::now() const { return m_clock.elapsed(); }

QDateTime QtScheduler::currentDateTimeUtc() const { return QDateTime::currentDateTimeUtc(); }

} // namespace brenlow
