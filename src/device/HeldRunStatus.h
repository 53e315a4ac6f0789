#pragma once

#include "core/Scheduler.h"

namespace brenlow {

class DeviceController;

// While live samples are held for the connection's first status (DeviceRun),
// that status is asked for until it comes. Any valid frame ends the wait for a
// reply, so the next sample of a device found recording (10 ms later at 100
// samples a second) ends the status request's wait, and a lost or damaged
// status reply would never be asked for by the response timer. Every
// kAskAgainMs a status request goes out, unless one is still awaited or waits
// its turn; after kMaxAsks of them with no status, the held samples are
// dropped (the device keeps its run for a download) and the data-logging page
// says that the device could not be read.
class HeldRunStatus {
public:
    static constexpr int kAskAgainMs = 1000;
    static constexpr int kMaxAsks = 10;

    explicit HeldRunStatus(DeviceController &device) : m_device(device) {}
    ~HeldRunStatus();
    HeldRunStatus(const HeldRunStatus &) = delete;
    HeldRunStatus &operator=(const HeldRunStatus &) = delete;

    // A sample was held: the watch runs until the status comes.
    void sampleHeld();
    // The link ended or a new connection starts.
    void stop();

private:
    void tick();

    DeviceController &m_device;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    int m_asks = 0;
};

} // namespace brenlow
