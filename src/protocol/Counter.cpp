#include "Counter.h"

#include "core/Scheduler.h"

#include <algorithm>
#include <coroutine>

namespace brenlow {

void Counter::changeCounter(int n)
{
    m_value = n;
    // Each listener that was listening when the broadcast started and still is
    // when its turn comes: a listener may stop listening (itself or another), or
    // resume a waiter that listens again, which waits for the next value.
    std::vector<std::uint64_t> ids;
    ids.reserve(m_listeners.size());
    for (const auto &entry : m_listeners)
        ids.push_back(entry.first);
    for (const std::uint64_t id : ids) {
        const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto &entry) { return entry.first == id; });
        if (it == m_listeners.end())
            continue;
        // A copy: the call may change the list under it.
        const Listener listener = it->second;
        listener(n);
    }
}

std::uint64_t Counter::listen(Listener listener)
{
    const auto id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Counter::unlisten(std::uint64_t id)
{
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

namespace {

class CounterWait {
public:
    CounterWait(Counter &counter, int target, Scheduler &scheduler)
        : m_counter(counter), m_target(target), m_scheduler(scheduler)
    {
    }
    // A wait whose coroutine has gone leaves no listener or timer pointing at it.
    ~CounterWait()
    {
        if (m_suspended && !m_done) {
            m_counter.unlisten(m_listener);
            m_scheduler.cancel(m_timer);
        }
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_suspended = true;
        m_listener = m_counter.listen([this, handle](int value) {
            if (value == m_target)
                finish(handle, true);
        });
        m_timer = m_scheduler.after(Counter::kAcknowledgementTimeoutMs, [this, handle] { finish(handle, false); });
    }
    bool await_resume() const noexcept { return m_result; }

private:
    void finish(std::coroutine_handle<> handle, bool result)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = result;
        m_counter.unlisten(m_listener);
        m_scheduler.cancel(m_timer);
        handle.resume();
    }

    Counter &m_counter;
    int m_target;
    Scheduler &m_scheduler;
    std::uint64_t m_listener = 0;
    std::uint64_t m_timer = 0;
    bool m_suspended = false;
    bool m_done = false;
    bool m_result = false;
};

} // namespace

QCoro::Task<bool> Counter::waitForCounterChange(int target, Scheduler &scheduler)
{
    CounterWait wait(*this, target, scheduler);
    const bool changed = co_await wait;
    co_return changed;
}

} // namespace brenlow
