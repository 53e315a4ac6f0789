#pragma once

#include "core/Event.h"
#include "core/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>

namespace brenlow {

// A payload sent to the device and whether the device's echo of it came back
// equal (letter case aside). The device's reply to the command arrives through
// takeEcho(), which then raises `echoed` whether or not it matched.
class PendingEcho {
public:
    PendingEcho() = default;
    PendingEcho(const PendingEcho &) = delete;
    PendingEcho &operator=(const PendingEcho &) = delete;

    QString sent;
    bool confirmed = false;
    Event<> echoed;

    bool isEmpty() const { return sent.isEmpty() && !confirmed; }
    // Forgets what was sent; waits on `echoed` stay.
    void clear()
    {
        sent.clear();
        confirmed = false;
    }
    // A new payload on its way: its echo is still to come.
    void expect(const QString &payload)
    {
        sent = payload;
        confirmed = false;
    }
    void takeEcho(const QString &echo)
    {
        if (echo.toLower() == sent.toLower())
            confirmed = true;
        echoed.raise();
    }
};

// One wait of the rule upload for the echo of what it sent: a subscription of
// its own on the echo and a deadline. It ends at the first echo (onEcho), at
// the deadline (onTimeout) or when cancelled, and then removes its own
// subscription and timer only. Beginning a wait ends the one before.
class EchoWait {
public:
    EchoWait() = default;
    ~EchoWait();
    EchoWait(const EchoWait &) = delete;
    EchoWait &operator=(const EchoWait &) = delete;

    void begin(PendingEcho &echo, int timeoutMs, std::function<void()> onEcho, std::function<void()> onTimeout);
    void cancel();
    bool isWaiting() const { return m_event != nullptr; }

private:
    Event<> *m_event = nullptr;
    Event<>::Subscription m_subscription;
    Scheduler::TimerId m_deadline = Scheduler::kNoTimer;
    // Timers still queued after this wait is gone find it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace brenlow
