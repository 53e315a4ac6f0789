#pragma once

#include "core/Scheduler.h"

namespace brenlow {

class DeviceController;

// While the device is taken to record (its status said so, or its samples are
// held), its samples come one period apart. Samples that stop for well past
// that period mean the belief may be stale: the run's end (a status reply
// nobody asked for) may have been lost, and the page would stay "recording"
// for ever with nobody asking. So the status is asked for once the samples
// have been silent for kPeriodsOfSilence periods (kMinSilenceMs at least, the
// period unknown counting as none), and again after each further silence as
// long, kMaxAsks times at most until a sample comes again; the status's answer
// then decides (DeviceController::setMainMode). A run at manual rate takes
// samples only when asked, so its silence says nothing and is not watched.
class RunSilenceWatch {
public:
    static constexpr int kTickMs = 500;
    static constexpr int kMinSilenceMs = 2000;
    static constexpr int kPeriodsOfSilence = 3;
    static constexpr int kMaxAsks = 10;

    explicit RunSilenceWatch(DeviceController &device) : m_device(device) {}
    ~RunSilenceWatch();
    RunSilenceWatch(const RunSilenceWatch &) = delete;
    RunSilenceWatch &operator=(const RunSilenceWatch &) = delete;

    // A live sample came, whatever its fate: the device records, and the
    // silence starts again from now.
    void sampleCame();
    // A status said the device records: watched from now on, samples or none.
    void recording();
    // The link ended, or a new connection starts.
    void stop();

    // The silence (ms) that makes a run's samples count as stopped, for the
    // period of its rate code ("" unknown); none (0) at manual rate.
    static qint64 silenceMs(const QString &rateCode);

private:
    void tick();
    void start();

    DeviceController &m_device;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    // The last sample, status request or start of the watch.
    qint64 m_lastSignMs = 0;
    int m_asks = 0;
};

} // namespace brenlow
