#pragma once

#include "core/Scheduler.h"

#include <QList>
#include <QString>

namespace brenlow {

class DeviceController;

// Requests that the application sends one at a time, each with its own response
// timer. The timer resends only the last armed command, and any reply ends the
// wait for it: a second request written while the first is awaited takes the
// first one's resends away, and the first one's reply ends the wait for the
// second, so a lost reply to either is never asked for again. Here the next
// request goes out only once the wait for the one before has ended, answered or
// given up.
class RequestQueue {
public:
    struct Request {
        QString text;
        int durationTimer;
    };

    explicit RequestQueue(DeviceController &device) : m_device(device) {}
    ~RequestQueue();
    RequestQueue(const RequestQueue &) = delete;
    RequestQueue &operator=(const RequestQueue &) = delete;

    // The first request goes out now unless earlier queued ones still wait
    // their turn or a reply is still awaited; the others follow in order. A request already waiting its
    // turn is not queued twice. False when nothing could be sent
    // (no device, not hex): the rest is then dropped.
    bool send(const QList<Request> &requests);

    // The response wait ended. The next request goes out after this turn of the
    // event loop, once the reply that ended the wait has been handled: a
    // handler that asks for something of its own is waited for too.
    void waitEnded();

    // The link went: requests for it are not sent to the next one.
    void clear();

    qsizetype pendingCount() const { return m_pending.size(); }

private:
    void sendNext();
    bool writeFirst();

    DeviceController &m_device;
    QList<Request> m_pending;
    Scheduler::TimerId m_turn = Scheduler::kNoTimer;
};

} // namespace brenlow
