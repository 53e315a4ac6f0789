#pragma once

#include "core/Scheduler.h"

#include <QString>

namespace brenlow {

class DeviceController;

// While live samples are held for a status (DeviceRun: the connection's first,
// or that of a run started on the device), that status is asked for until it
// comes. Any valid frame ends the wait for a reply, so the next sample of a
// device that records (10 ms later at 100 samples a second) ends the status
// request's wait, and a lost or damaged status reply would never be asked for
// by the response timer. Every kAskAgainMs a status request goes out, unless
// one is still awaited or waits its turn. After kMaxAsks of them with no
// status, the user is told that the device could not be read; the samples stay
// held (the newest DeviceRun::kMaxHeldSamples), and the status is asked again
// every kAskSlowlyMs for as long as samples still come, so that the run shows
// from its first sample still held once the status comes. When the samples
// stop coming these requests stop (the run may have ended: RunSilenceWatch
// asks then, a bounded number of times); the next sample starts them again.
// That word is taken back once the status comes: it no longer holds.
class HeldRunStatus {
public:
    static constexpr int kAskAgainMs = 1000;
    static constexpr int kMaxAsks = 10;
    static constexpr int kAskSlowlyMs = 10000;

    explicit HeldRunStatus(DeviceController &device) : m_device(device) {}
    ~HeldRunStatus();
    HeldRunStatus(const HeldRunStatus &) = delete;
    HeldRunStatus &operator=(const HeldRunStatus &) = delete;

    // A sample was held: the watch runs until the status comes.
    void sampleHeld();
    // Nobody asks for the status of the run whose samples are now held (it
    // began on the device itself): asked at once, then watched.
    void askNow();
    // The status came (the held samples were released, dropped or parked):
    // the watch ends, and so does the word that the device could not be read.
    void statusCame();
    // The link ended, a new connection starts, or nothing is held any more.
    void stop();

private:
    void tick();
    void startTimer();
    void cancelTimer();

    DeviceController &m_device;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    int m_asks = 0;
    // Ticks since the last request, once the requests go slowly.
    int m_ticksSinceAsk = 0;
    bool m_sampleSinceAsk = false;
    // The word said that the device could not be read, "" before it.
    QString m_said;
};

} // namespace brenlow
