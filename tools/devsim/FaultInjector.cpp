/*
 * Carries reply bytes to the host's sink and spoils chosen replies on the way. send() applies the
 * counted faults, then output() writes at once if nothing is queued, split or paused. Otherwise
 * the bytes join one queue that pump() empties, re-arming its timer while bytes remain; that
 * single queue keeps the order.
 */
#include "FaultInjector.h"

#include <algorithm>

namespace brenlow::devsim {

namespace {
constexpr char kFrameStart = 0x2e;
} // namespace

FaultInjector::FaultInjector(Scheduler &scheduler, Sink sink, quint32 seed)
    : m_scheduler(scheduler), m_sink(std::move(sink)), m_random(seed)
{
}

FaultInjector::~FaultInjector()
{
    // Both timer callbacks capture this, so neither may outlive the object.
    m_scheduler.cancel(m_pump);
    m_scheduler.cancel(m_resume);
}

void FaultInjector::pause(int ms)
{
    m_scheduler.cancel(m_pump);
    m_pump = Scheduler::kNoTimer;
    m_scheduler.cancel(m_resume);
    m_paused = true;
    m_resume = m_scheduler.after(std::max(ms, 0), [this] {
        m_resume = Scheduler::kNoTimer;
        m_paused = false;
        pump();
    });
}

QByteArray FaultInjector::garbageBytes()
{
    // Never the first header byte, so that stray bytes cannot pose as a frame start:
    // what garbage must show is that the host skips bytes outside frames.
    QByteArray bytes(int(m_random.bounded(1, kMaxGarbage + 1)), '\0');
    for (char &b : bytes) {
        do
            b = char(m_random.bounded(256));
        while (b == kFrameStart);
    }
    return bytes;
}

void FaultInjector::send(const QByteArray &frame)
{
    ++m_replies;
    if (m_switches.silent)
        return;
    // The third byte is the opcode; with a filter set, a frame of two bytes or fewer never matches
    // and goes out whole.
    const bool counted = m_switches.onlyOpcode < 0 || (frame.size() > 2 && quint8(frame[2]) == m_switches.onlyOpcode);
    if (!counted) {
        output(frame);
        return;
    }
    if (m_switches.drop > 0) {
        --m_switches.drop;
        return;
    }
    QByteArray bytes = frame;
    if (m_switches.corrupt > 0 && !bytes.isEmpty()) {
        --m_switches.corrupt;
        // Adding 1 modulo 256 always changes the byte: 0xff becomes 0x00. With truncate also on,
        // the changed byte is then cut off and both counts are spent.
        bytes.back() = char(quint8(bytes.back()) + 1);
    }
    if (m_switches.truncate > 0) {
        --m_switches.truncate;
        bytes.truncate(bytes.size() / 2);
    }
    if (m_switches.garbage > 0) {
        --m_switches.garbage;
        bytes.prepend(garbageBytes());
    }
    output(bytes);
    if (m_switches.twice > 0) {
        --m_switches.twice;
        output(bytes);
    }
}

void FaultInjector::sendText(const QByteArray &text)
{
    if (m_switches.silent || text.isEmpty())
        return;
    output(text);
}

void FaultInjector::output(const QByteArray &bytes)
{
    // A queue left from splitting must drain first, even once split is off, or new bytes would
    // overtake it.
    if (!m_switches.split && m_queue.isEmpty() && !m_paused) {
        ++m_chunks;
        m_sink(bytes);
        return;
    }
    m_queue += bytes;
    if (!m_paused && !m_scheduler.isActive(m_pump))
        pump();
}

void FaultInjector::pump()
{
    m_pump = Scheduler::kNoTimer;
    if (m_queue.isEmpty() || m_paused)
        return;
    // Once split is turned off, whatever is left goes out as one chunk.
    const qsizetype n = m_switches.split ? qsizetype(m_random.bounded(1, kMaxChunk + 1)) : m_queue.size();
    const QByteArray chunk = m_queue.left(n);
    m_queue.remove(0, chunk.size());
    ++m_chunks;
    m_sink(chunk);
    if (!m_queue.isEmpty())
        m_pump = m_scheduler.after(std::max(m_switches.splitGapMs, 0), [this] { pump(); });
}

} // namespace brenlow::devsim
