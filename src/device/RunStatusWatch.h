#pragma once

#include "core/Scheduler.h"

#include <QString>

namespace brenlow {

class DeviceController;

// The one watch on the application's belief that the device records: while it
// holds and the device says nothing that settles it, the status is asked for,
// at a bounded pace, for as long as the link lasts, and the status's answer
// decides (DeviceController::setMainMode: a run that ended ends on the page).
//
// Two things leave the belief unsettled:
// - Live samples held for a status (DeviceRun: the connection's first, or that
//   of a run started on the device). Any valid frame ends the wait for a reply,
//   so the next sample (10 ms later at 100 samples a second) ends the status
//   request's wait, and the response timer would never ask a lost status
//   again. The status is asked every kHeldAskMs, samples or none.
// - A run's samples that stop: they come one period apart, so a silence of
//   kPeriodsOfSilence periods (kMinSilenceMs at least) means the run's end (a
//   status nobody asked for) may have been lost. The status is asked once the
//   samples have been silent that long, and again after each further silence
//   as long; a sample ends the silence. A run at manual rate takes samples only
//   when asked, so its silence says nothing and is not watched.
// After kAsksBeforeBackOff requests in a row the pace backs off, each gap twice
// the one before, up to kMaxGapMs (the silence itself when it is longer), and
// stays there; each request is resent by the response timer as any other.
// A request stays open until a status answers it: a sample that comes ends its
// wait (any valid frame does) and so its resends, so an open request is asked
// again at the same pace, samples or none.
// Once requests have gone unanswered for kUnreadWordMs with nothing read
// meanwhile (no status, and no sample that reaches the page: held samples do
// not show the device as read), the user is told that the device could not
// be read; the word is taken back as soon as a status or such a sample comes,
// since it no longer holds, and a later silence is said again.
class RunStatusWatch {
public:
    static constexpr int kTickMs = 500;
    static constexpr int kHeldAskMs = 1000;
    static constexpr int kMinSilenceMs = 2000;
    static constexpr int kPeriodsOfSilence = 3;
    static constexpr int kAsksBeforeBackOff = 10;
    static constexpr int kMaxGapMs = 10000;
    static constexpr int kUnreadWordMs = 10000;

    explicit RunStatusWatch(DeviceController &device) : m_device(device) {}
    ~RunStatusWatch();
    RunStatusWatch(const RunStatusWatch &) = delete;
    RunStatusWatch &operator=(const RunStatusWatch &) = delete;

    // A live sample came, whatever its fate: the device records, and a
    // silence starts again from now.
    void sampleCame();
    // Nobody asks for the status of the run whose samples are now held (it
    // began on the device itself, or the screen was emptied for a run that
    // waited aside): asked at once, then watched.
    void askNow();
    // A status said the device records: watched from now on, samples or none.
    void recording();
    // A status reply was read: the device has been read, so the word that it
    // could not be goes, and no request is open any more.
    void statusCame();
    // The link ended, or a new connection starts.
    void stop();

    // The silence (ms) that makes a run's samples count as stopped, for the
    // period of its rate code ("" unknown); none (0) at manual rate.
    static qint64 silenceMs(const QString &rateCode);
    // The gap (ms) before the next request, `asks` requests into a watch whose
    // first requests are `baseMs` apart.
    static qint64 gapMs(qint64 baseMs, int asks);

private:
    void tick();
    void start();
    void cancelTimer();
    // The device was read: the word that it could not be goes.
    void read();

    DeviceController &m_device;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    // The last sample, status, request or start of the watch.
    qint64 m_lastSignMs = 0;
    // The last request, or the start of the watch.
    qint64 m_lastAskMs = 0;
    // Requests since the watch started or the samples last came while none
    // were held for a status: they set the pace.
    int m_asks = 0;
    // The first request since the device was last read, -1 none: the word
    // comes kUnreadWordMs after it.
    qint64 m_firstUnansweredMs = -1;
    // A request went out that no status has answered yet.
    bool m_askOpen = false;
    // The word said that the device could not be read, "" before it.
    QString m_said;
};

} // namespace brenlow
