#pragma once

#include "core/Scheduler.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <functional>

namespace brenlow::devsim {

// The fault switches of the reply path. Counts apply to that many next replies;
// the two switches stay until turned off.
struct FaultSwitches {
    int drop = 0;     // the reply is not sent
    int corrupt = 0;  // the checksum byte is wrong
    int truncate = 0; // only the first half of the frame is sent
    int garbage = 0;  // 1 to 16 stray bytes go out before the frame
    int twice = 0;    // the reply goes out a second time right after itself
    // The counted faults above take only replies with this opcode; the others
    // go out whole and leave the counts alone. -1: every reply.
    int onlyOpcode = -1;
    bool silent = false; // nothing is sent at all
    bool split = false;  // frames go out in chunks of 1 to 8 bytes...
    int splitGapMs = 5;  // ...this far apart

    void clear() { *this = FaultSwitches{}; }
};

// Sends reply frames to the host through the fault switches. Bytes always leave
// in the order the frames were given, also when a split frame is still going out.
class FaultInjector {
public:
    using Sink = std::function<void(const QByteArray &)>;
    static constexpr int kMaxChunk = 8;
    static constexpr int kMaxGarbage = 16;

    FaultInjector(Scheduler &scheduler, Sink sink, quint32 seed);
    ~FaultInjector();
    FaultInjector(const FaultInjector &) = delete;
    FaultInjector &operator=(const FaultInjector &) = delete;

    FaultSwitches &switches() { return m_switches; }
    void send(const QByteArray &frame);
    // Plain text of the device's shell: not a reply, so only "silent" holds it
    // back; it keeps its place behind the bytes still going out.
    void sendText(const QByteArray &text);
    // The link stalls: nothing goes out for `ms`, then the bytes go on from
    // where they stopped, those given meanwhile after them, in order (a
    // reply may stop halfway). A pause given during one ends `ms` from then.
    void pause(int ms);
    bool isPaused() const { return m_paused; }

    // Replies given, and the chunks written so far.
    int repliesGiven() const { return m_replies; }
    int chunksWritten() const { return m_chunks; }

private:
    void output(const QByteArray &bytes);
    void pump();
    QByteArray garbageBytes();

    Scheduler &m_scheduler;
    Sink m_sink;
    QRandomGenerator m_random;
    FaultSwitches m_switches;
    QByteArray m_queue; // split bytes not yet written
    Scheduler::TimerId m_pump = Scheduler::kNoTimer;
    Scheduler::TimerId m_resume = Scheduler::kNoTimer;
    bool m_paused = false;
    int m_replies = 0;
    int m_chunks = 0;
};

} // namespace brenlow::devsim
