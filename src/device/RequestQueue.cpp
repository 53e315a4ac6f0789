/*
 * Lets one request at a time wait for its reply and keeps the others in m_pending in the order
 * given. write() and send() write at once only when no reply is awaited and nothing waits;
 * otherwise waitEnded() schedules sendNext(), which writes the next one. Whether a reply is
 * awaited is kept in DeviceController, while this class remembers the text written last and
 * whether the link took it. Callbacks run after the queue has been changed, because they may hand
 * in new requests.
 */
#include "RequestQueue.h"

#include "DeviceController.h"
#include "SendPath.h"

#include "core/Registry.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRequestQueue, "brenlow.device.queue")

namespace brenlow {

namespace {

bool same(const RequestQueue::Request &a, const RequestQueue::Request &b)
{
    // The comparison is exact in case, unlike holds() and awaits(), and ignores the timer length,
    // so a merged repeat goes out with the newer durationTimer.
    return a.text == b.text && a.isAscii == b.isAscii;
}

void tell(const RequestQueue::Request &request, bool written)
{
    if (request.onWritten)
        request.onWritten(written);
}

} // namespace

RequestQueue::~RequestQueue()
{
    m_pending.clear();
    if (m_turn == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_turn);
}

bool RequestQueue::write(Request request)
{
    if (m_device.needGetResponse() || !m_pending.isEmpty()) {
        // Written now, it would take the awaited request's resends away, or go
        // ahead of requests given before it.
        enqueue(std::move(request));
        // True here means queued only; whether the request was ever written comes later through
        // onWritten.
        return true;
    }
    return writeNow(std::move(request));
}

bool RequestQueue::resend(Request request) { return writeNow(std::move(request)); }

bool RequestQueue::writeNow(Request request)
{
    m_awaitedText = request.text;
    bool armed = false;
    const bool written = Helpers::writeAwaitingReply(request, armed);
    m_awaitedWentOut = written;
    // Every wait for the reply counts from here.
    tell(request, armed);
    return written;
}

bool RequestQueue::send(const QList<Request> &requests)
{
    if (requests.isEmpty())
        return true;
    // Taken before the loop, since enqueue() fills m_pending and the check would then never find
    // the queue idle.
    const bool idle = m_pending.isEmpty() && !m_device.needGetResponse();
    for (const Request &request : requests)
        enqueue(request);
    if (!idle)
        return true;
    return writeFirst();
}

void RequestQueue::enqueue(Request request)
{
    // At most one match can exist, as each request enters the queue through here. With A and B
    // waiting, another A leaves B, A.
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Request &p) { return same(p, request); });
    if (it != m_pending.end()) {
        // The repeat takes the waiting one's place at the end: each caller is
        // still told when it goes.
        auto earlier = std::move(it->onWritten);
        m_pending.erase(it);
        if (earlier) {
            auto later = std::move(request.onWritten);
            // Repeats nest: a third one wraps this callback again, so the callers are told in the
            // order they asked.
            request.onWritten = [earlier = std::move(earlier), later = std::move(later)](bool written) {
                earlier(written);
                if (later)
                    later(written);
            };
        }
    }
    m_pending.append(std::move(request));
}

bool RequestQueue::holds(const QString &prefix) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [&](const Request &p) { return p.text.startsWith(prefix, Qt::CaseInsensitive); });
}

bool RequestQueue::awaits(const QString &text) const
{
    return m_device.needGetResponse() && m_awaitedText.compare(text, Qt::CaseInsensitive) == 0;
}

QString RequestQueue::awaitedText() const { return m_device.needGetResponse() ? m_awaitedText : QString(); }

bool RequestQueue::wentOut(const QString &prefix) const
{
    return m_awaitedWentOut && !m_awaitedText.isEmpty() && m_awaitedText.startsWith(prefix, Qt::CaseInsensitive);
}

// Once the link took the request, a failed resend does not undo that.
void RequestQueue::resent(bool written) { m_awaitedWentOut = m_awaitedWentOut || written; }

void RequestQueue::waitEnded()
{
    if (m_pending.isEmpty() || m_turn != Scheduler::kNoTimer)
        return;
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        return;
    m_turn = scheduler->after(0, [this] {
        // Reset first, otherwise a later waitEnded() would take this turn for one still scheduled
        // and the queue would stall.
        m_turn = Scheduler::kNoTimer;
        sendNext();
    });
}

void RequestQueue::clear()
{
    if (m_turn != Scheduler::kNoTimer) {
        if (auto *scheduler = Registry::find<Scheduler>())
            scheduler->cancel(m_turn);
        m_turn = Scheduler::kNoTimer;
    }
    m_awaitedText.clear();
    m_awaitedWentOut = false;
    // Follow-ups of the old wait find it gone.
    m_token = std::make_shared<const int>(0);
    // The queue is emptied before the wait ends, so a waitEnded() arriving during the next lines
    // finds nothing to schedule.
    const QList<Request> dropped = std::exchange(m_pending, {});
    m_device.stopResponseTimer();
    m_device.setNeedGetResponse(false);
    m_device.setTryResponseCounter(0);
    // Last: a caller told may give a request of its own.
    for (const Request &request : dropped)
        tell(request, false);
}

void RequestQueue::withdraw(const std::function<bool(const QString &)> &belongs)
{
    QList<Request> dropped;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (belongs(it->text)) {
            dropped.append(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // m_awaitedText outlives its wait, so the text alone does not show that a reply is still
    // awaited.
    if (m_device.needGetResponse() && belongs(m_awaitedText)) {
        m_device.stopResponseTimer();
        m_device.setTryResponseCounter(0);
        m_device.setNeedGetResponse(false);
    }
    if (!dropped.isEmpty())
        qCInfo(lcRequestQueue) << dropped.size() << "requests of an ended transfer dropped";
    // Last: a caller told may give a request of its own.
    for (const Request &request : dropped)
        tell(request, false);
}

void RequestQueue::sendNext()
{
    // Something was written meanwhile (the resend machinery): that wait ends first.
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
    dropPending();
    return false;
}

void RequestQueue::dropPending()
{
    // Emptying the queue first keeps a request given by a callback out of this round: it lands in
    // the fresh m_pending and is not dropped.
    const QList<Request> dropped = std::exchange(m_pending, {});
    for (const Request &request : dropped)
        tell(request, false);
}

} // namespace brenlow
