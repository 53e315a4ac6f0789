#include "RequestQueue.h"

#include "DeviceController.h"
#include "SendPath.h"

#include "core/Registry.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRequestQueue, "brenlow.device.queue")

namespace brenlow {

RequestQueue::~RequestQueue() { clear(); }

bool RequestQueue::write(const Request &request)
{
    // The awaited request asked again (a watchdog, a damaged reply) takes the
    // wait's place at once: it takes no other request's resends.
    const bool again = request.text == m_awaited.text && request.isAscii == m_awaited.isAscii;
    if (!m_device.needGetResponse() || again)
        return writeNow(request);
    // Written now, it would take the awaited request's resends away.
    enqueue(request);
    return true;
}

bool RequestQueue::writeNow(const Request &request)
{
    m_awaited = request;
    return Helpers::writeAwaitingReply(request);
}

bool RequestQueue::send(const QList<Request> &requests)
{
    if (requests.isEmpty())
        return true;
    // The request being awaited waits too: written now, this one would take
    // its resends away.
    const bool waiting = !m_pending.isEmpty() || m_device.needGetResponse();
    for (const Request &request : requests)
        enqueue(request);
    if (waiting)
        return true;
    return writeFirst();
}

void RequestQueue::enqueue(const Request &request)
{
    const bool queued = std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Request &p) {
        return p.text == request.text && p.isAscii == request.isAscii;
    });
    if (!queued)
        m_pending.append(request);
}

bool RequestQueue::holds(const QString &prefix) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [&](const Request &p) { return p.text.startsWith(prefix, Qt::CaseInsensitive); });
}

void RequestQueue::waitEnded()
{
    if (m_pending.isEmpty() || m_turn != Scheduler::kNoTimer)
        return;
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        return;
    m_turn = scheduler->after(0, [this] {
        m_turn = Scheduler::kNoTimer;
        sendNext();
    });
}

void RequestQueue::clear()
{
    m_pending.clear();
    m_awaited = {};
    if (m_turn == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_turn);
    m_turn = Scheduler::kNoTimer;
}

void RequestQueue::sendNext()
{
    // A handler of the reply asked for something itself: that wait ends first.
    if (m_pending.isEmpty() || m_device.needGetResponse())
        return;
    writeFirst();
}

bool RequestQueue::writeFirst()
{
    const Request next = m_pending.takeFirst();
    writeNow(next);
    if (m_device.needGetResponse())
        return true;
    // Not sent: no wait was armed, so nothing would ever send the rest.
    if (!m_pending.isEmpty())
        qCInfo(lcRequestQueue) << m_pending.size() << "queued requests dropped";
    m_pending.clear();
    return false;
}

} // namespace brenlow
