#pragma once

#include "core/Scheduler.h"

#include <QList>
#include <QString>

namespace brenlow {

class DeviceController;

// Every request that awaits a reply goes out through here, one at a time. The
// response timer resends only the last armed command, and any reply ends the
// wait for it: a second request written while the first is awaited would take
// the first one's resends away, and the first one's reply would end the wait
// for the second, so a lost reply to either would never be asked for again.
// Here a request goes out only once the wait for the one before has ended,
// answered or given up.
class RequestQueue {
public:
    struct Request {
        QString text;
        int durationTimer;
        bool isAscii = false;
    };

    explicit RequestQueue(DeviceController &device) : m_device(device) {}
    ~RequestQueue();
    RequestQueue(const RequestQueue &) = delete;
    RequestQueue &operator=(const RequestQueue &) = delete;

    // One request (Helpers::writeValue with its response timer): written now
    // when no reply is awaited, so that a reply's handler that asks for
    // something of its own is answered before the requests still waiting their
    // turn, or when it is the awaited request asked again; otherwise it waits
    // its turn. False when it could not be sent.
    bool write(const Request &request);

    // Requests sent one after another: the first goes out now unless earlier
    // queued ones still wait their turn or a reply is still awaited; the others
    // follow in order. False when nothing could be sent (no device, not hex):
    // the rest is then dropped.
    bool send(const QList<Request> &requests);

    // The response wait ended. The next request goes out after this turn of the
    // event loop, once the reply that ended the wait has been handled: a
    // handler that asks for something of its own is waited for too.
    void waitEnded();

    // The link went: requests for it are not sent to the next one.
    void clear();

    qsizetype pendingCount() const { return m_pending.size(); }
    // A request whose text starts with `prefix` still waits its turn (a reply
    // that comes meanwhile answers an earlier request, not this one).
    bool holds(const QString &prefix) const;

private:
    // Queued unless the same request already waits its turn (a poll repeated
    // while the device is silent is asked for once).
    void enqueue(const Request &request);
    bool writeNow(const Request &request);
    void sendNext();
    bool writeFirst();

    DeviceController &m_device;
    QList<Request> m_pending;
    Request m_awaited{QString(), 0}; // the last written
    Scheduler::TimerId m_turn = Scheduler::kNoTimer;
};

} // namespace brenlow
