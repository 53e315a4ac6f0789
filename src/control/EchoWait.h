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
// its own on the echo and a deadline, both from the moment its request goes
// out (the callback of fromWrite(), given to the request). Only an echo
// that comes after its own frame was written counts: a request that waited its
// turn behind another has its whole time, and the echo of an earlier upload's
// frame, written while this one waited, is not taken for its own. It ends at
// the first such echo (onEcho), at the deadline (onTimeout) or when
// cancelled, and then removes its own subscription and timer only. Beginning a
// wait ends the one before.
class EchoWait {
public:
    EchoWait() = default;
    ~EchoWait();
    EchoWait(const EchoWait &) = delete;
    EchoWait &operator=(const EchoWait &) = delete;

    void begin(PendingEcho &echo, int timeoutMs, std::function<void()> onEcho, std::function<void()> onTimeout);
    // Starts listening for the echo and this wait's deadline when called with
    // true (the request was written); with false (it never will be) only the
    // deadline, which tells the user as for a silent device. Does nothing once
    // this wait has ended or another has begun.
    std::function<void(bool written)> fromWrite();
    void cancel();
    bool isWaiting() const { return m_event != nullptr; }

private:
    void armDeadline();

    Event<> *m_event = nullptr;
    std::function<void()> m_onEcho;
    Event<>::Subscription m_subscription;
    int m_timeoutMs = 0;
    std::function<void()> m_onTimeout;
    Scheduler::TimerId m_deadline = Scheduler::kNoTimer;
    // Which wait a deadline callback belongs to.
    quint64 m_generation = 0;
    // Timers and callbacks still queued after this wait is gone find it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace brenlow
