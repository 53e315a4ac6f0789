#pragma once

// The program's clock in the tests over the real serial stack: virtual time
// that runs only while the test waits for something (waitUntil), as fast as the
// wall clock at most, and at most kMaxStepMs for each turn of the wait's event
// loop. What the test does between its waits (a click, a dialog opened, a
// picture grabbed, a command to the simulator) takes none of the program's
// time, and a turn that a busy machine makes long counts as one short step, so
// a time limit of the program (an answer window, a resend, a give-up) runs out
// only while the test waits for it, however slow the machine. Timers for now
// (a zero delay: "on the next turn") fire on the next turn of whatever event
// loop runs, as with the application's own scheduler; the rest fire, in the
// order they fall due, as a wait moves the clock past them. The date and time
// of day stay the wall clock's, as the simulator's are: the device's clock is
// set from it, and a run's start is read against what the device counted.
//
// One at a time: the last one made is the one waitUntil drives, until it goes.

#include "core/ManualScheduler.h"
#include "core/Scheduler.h"

#include <QObject>

namespace brenlow::test {

class WaitClock final : public Scheduler {
public:
    // The longest step one turn of a wait moves the clock: the application's
    // read poll period, so each poll of the port is a turn of its own.
    static constexpr int kMaxStepMs = 20;

    WaitClock();
    ~WaitClock() override;
    WaitClock(const WaitClock &) = delete;
    WaitClock &operator=(const WaitClock &) = delete;

    // The clock that waits drive now, or null.
    static WaitClock *active();

    TimerId after(int ms, std::function<void()> fn) override;
    TimerId every(int ms, std::function<void()> fn) override;
    void cancel(TimerId id) override { m_time.cancel(id); }
    bool isActive(TimerId id) const override { return m_time.isActive(id); }
    qint64 now() const override { return m_time.now(); }
    QDateTime currentDateTimeUtc() const override { return QDateTime::currentDateTimeUtc(); }

    // Moves the clock forward, firing what falls due on the way (a wait's turn).
    // Does nothing inside a timer's call (an event loop that a timer ran, a
    // modal dialog): false then.
    bool advance(qint64 ms);

private:
    void fireDueSoon();

    ManualScheduler m_time;
    QObject m_context;
    bool m_firing = false;
    bool m_duePosted = false;
};

} // namespace brenlow::test
