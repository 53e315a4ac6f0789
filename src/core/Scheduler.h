#pragma once

#include <QDateTime>

#include <coroutine>
#include <cstdint>
#include <functional>

namespace brenlow {

// Everything in the application that waits or repeats goes through a Scheduler,
// so that tests can replace wall-clock time with virtual time.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    static constexpr TimerId kNoTimer = 0;

    virtual ~Scheduler() = default;

    // Runs fn once, ms milliseconds from now (0: on the next turn of the loop).
    virtual TimerId after(int ms, std::function<void()> fn) = 0;
    // Runs fn every ms milliseconds until cancelled.
    virtual TimerId every(int ms, std::function<void()> fn) = 0;
    // Cancelling an unknown, fired or already cancelled timer does nothing.
    virtual void cancel(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;

    // Monotonic milliseconds since the scheduler was created.
    virtual qint64 now() const = 0;
    virtual QDateTime currentDateTimeUtc() const = 0;
    QDateTime currentDateTime() const { return currentDateTimeUtc().toLocalTime(); }

    // Awaitable pause for coroutines: `co_await scheduler.delay(500);`
    class Delay {
    public:
        Delay(Scheduler &scheduler, int ms) : m_scheduler(scheduler), m_ms(ms) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_scheduler.after(m_ms, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}

    private:
        Scheduler &m_scheduler;
        int m_ms;
    };
    Delay delay(int ms) { return Delay(*this, ms); }
};

} // namespace brenlow
