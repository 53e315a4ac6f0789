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
    m_timeoutMs = timeoutMs;
    m_onEcho = std::move(onEcho);
    m_onTimeout = std::move(onTimeout);
}

std::function<void(bool)> EchoWait::fromWrite()
{
    std::weak_ptr<int> alive = m_alive;
    return [this, alive, generation = m_generation](bool written) {
        if (alive.expired() || generation != m_generation || !m_event || m_deadline != Scheduler::kNoTimer)
            return;
        // Told right after the bytes went to the link, before any reply: the
        // links hand what they receive over from the event loop.
        if (written) {
            m_subscription = m_event->subscribe([this](const EventArgs &) {
                const auto onEcho = std::move(m_onEcho);
                cancel();
                if (onEcho)
                    onEcho();
            });
        }
        armDeadline();
    };
}

void EchoWait::armDeadline()
{
    std::weak_ptr<int> alive = m_alive;
    m_deadline = Registry::get<Scheduler>().after(m_timeoutMs, [this, alive] {
        if (alive.expired())
            return;
        m_deadline = Scheduler::kNoTimer;
        const auto onTimeout = std::move(m_onTimeout);
        cancel();
        if (onTimeout)
            onTimeout();
    });
}

void EchoWait::cancel()
{
    ++m_generation;
    if (m_event)
        m_event->remove(m_subscription);
    m_event = nullptr;
    m_subscription = {};
    m_onEcho = nullptr;
    m_onTimeout = nullptr;
    if (m_deadline != Scheduler::kNoTimer) {
        if (auto *scheduler = Registry::find<Scheduler>())
            scheduler->cancel(m_deadline);
        m_deadline = Scheduler::kNoTimer;
    }
}

} // namespace brenlow
