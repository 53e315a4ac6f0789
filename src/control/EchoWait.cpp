#include "EchoWait.h"

#include "core/Registry.h"

namespace brenlow {

EchoWait::~EchoWait()
{
    // The scheduler may already be gone at shut-down: the timer finds the wait
    // expired instead of being cancelled.
    m_alive.reset();
    if (m_event)
        m_event->remove(m_subscription);
}

void EchoWait::begin(PendingEcho &echo, int timeoutMs, std::function<void()> onEcho, std::function<void()> onTimeout)
{
    cancel();
    m_event = &echo.echoed;
    m_subscription = echo.echoed.subscribe([this, onEcho = std::move(onEcho)](const EventArgs &) {
        cancel();
        onEcho();
    });
    std::weak_ptr<int> alive = m_alive;
    m_deadline = Registry::get<Scheduler>().after(timeoutMs, [this, alive, onTimeout = std::move(onTimeout)] {
        if (alive.expired())
            return;
        m_deadline = Scheduler::kNoTimer;
        cancel();
        onTimeout();
    });
}

void EchoWait::cancel()
{
    if (m_event)
        m_event->remove(m_subscription);
    m_event = nullptr;
    m_subscription = {};
    if (m_deadline != Scheduler::kNoTimer) {
        if (auto *scheduler = Registry::find<Scheduler>())
            scheduler->cancel(m_deadline);
        m_deadline = Scheduler::kNoTimer;
    }
}

} // namespace brenlow
