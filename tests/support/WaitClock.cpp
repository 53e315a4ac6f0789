#include "WaitClock.h"

#include <QTimer>

namespace brenlow::test {

namespace {
WaitClock *g_active = nullptr;
}

WaitClock::WaitClock()
{
    g_active = this;
}

WaitClock::~WaitClock()
{
    if (g_active == this)
        g_active = nullptr;
}

WaitClock *WaitClock::active() { return g_active; }

Scheduler::TimerId WaitClock::after(int ms, std::function<void()> fn)
{
    const TimerId id = m_time.after(ms, std::move(fn));
    if (ms <= 0)
        fireDueSoon();
    return id;
}

Scheduler::TimerId WaitClock::every(int ms, std::function<void()> fn) { return m_time.every(ms, std::move(fn)); }

void WaitClock::fireDueSoon()
{
    if (m_duePosted)
        return;
    m_duePosted = true;
    QTimer::singleShot(0, &m_context, [this] {
        m_duePosted = false;
        advance(0);
    });
}

bool WaitClock::advance(qint64 ms)
{
    // Inside a timer's call (one that runs an event loop): the advance under
    // way fires what falls due meanwhile, once that call has returned.
    if (m_firing)
        return false;
    struct Firing {
        bool &flag;
        explicit Firing(bool &f) : flag(f) { flag = true; }
        ~Firing() { flag = false; }
    } firing(m_firing);
    m_time.advance(ms);
    return true;
}

} // namespace brenlow::test
