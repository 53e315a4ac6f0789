#pragma once

#include "core/Scheduler.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace brenlow {

class DeviceController;

// Every request that awaits a reply goes out through here, one at a time. The
// response timer resends only the last armed command, and any reply ends the
// wait for it: a second request written while the first is awaited would take
// the first one's resends away, and the first one's reply would end the wait
// for the second, so a lost reply to either would never be asked for again.
//
// Requests go out in the order they were given, whoever gives them: a request
// that a reply's handler adds (the next packet of a transfer) waits behind the
// ones already waiting, so a user's action waits behind at most the request in
// flight, never a whole transfer. A repeat never overtakes: the last request
// given is the last on the wire. Only the resend machinery (resend()) writes
// ahead of the waiting requests, and only in the place of the awaited one.
class RequestQueue {
public:
    struct Request {
        QString text;
        int durationTimer;
        bool isAscii = false;
        // Told once whether the request's turn came: true when it was written
        // with its response timer armed (every wait for its reply counts from
        // here, never from the queueing), false when it never will be (no
        // device, not hex, dropped at a link loss or a new connection). Called
        // after the bytes went to the link; a repeat merged into it adds its own.
        std::function<void(bool written)> onWritten = {};
    };

    explicit RequestQueue(DeviceController &device) : m_device(device) {}
    // Drops what waits without telling anyone: the application is going.
    ~RequestQueue();
    RequestQueue(const RequestQueue &) = delete;
    RequestQueue &operator=(const RequestQueue &) = delete;

    // One request (Helpers::writeValue with its response timer): written now
    // when no reply is awaited and nothing waits; otherwise queued in its turn.
    // A request identical to one still waiting replaces it at the end of the
    // queue (a poll repeated while the device is silent is asked for once, and
    // the last choice stays the last on the wire). False when it could not be
    // sent.
    bool write(Request request);

    // The awaited request asked again by the resend machinery (a watchdog, a
    // damaged reply): `request` is written now and takes the awaited one's
    // wait, ahead of the waiting requests. Never for a user's repeat.
    bool resend(Request request);

    // Requests sent one after another, in turn after those already waiting.
    // False when nothing could be sent (no device, not hex): the rest is then
    // dropped.
    bool send(const QList<Request> &requests);

    // The response wait ended. The next request goes out after this turn of the
    // event loop, once the reply that ended the wait has been handled (a
    // request the handler adds waits behind it).
    void waitEnded();

    // The link went or a new connection starts: the waiting requests are
    // dropped (their callers told), and the awaited request's wait ends with
    // its resend timer, so nothing for the old link reaches the next one.
    void clear();

    // A transfer ended: its requests (those `belongs` says are its own) are
    // written no more. The waiting ones are dropped (their callers told), and
    // when its request is the awaited one, that wait ends with its resends and
    // the next request goes in its turn.
    void withdraw(const std::function<bool(const QString &text)> &belongs);

    qsizetype pendingCount() const { return m_pending.size(); }
    // A request whose text starts with `prefix` still waits its turn (a reply
    // that comes meanwhile answers an earlier request, not this one).
    bool holds(const QString &prefix) const;
    // `text` is the request whose reply is awaited now.
    bool awaits(const QString &text) const;
    // The request whose reply is awaited now; empty when none is.
    QString awaitedText() const;
    // The request written last starts with `prefix` and went to the link (its
    // first write or a resend of it): a reply that never came for it is the
    // device's silence, not a request that never left. Holds after its wait
    // ends, until another request is written or the queue is cleared.
    bool wentOut(const QString &prefix) const;
    // The resend machinery wrote the request written last again (`written`:
    // the link took it).
    void resent(bool written);
    // Valid until the next clear(): a follow-up of the resend machinery that
    // runs later checks it, so that it never acts on another connection.
    std::weak_ptr<const int> waitToken() const { return m_token; }

private:
    void enqueue(Request request);
    bool writeNow(Request request);
    void sendNext();
    bool writeFirst();
    void dropPending();

    DeviceController &m_device;
    QList<Request> m_pending;
    // The last written, and whether the link took it (a write or a resend).
    QString m_awaitedText;
    bool m_awaitedWentOut = false;
    Scheduler::TimerId m_turn = Scheduler::kNoTimer;
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);
};

} // namespace brenlow
