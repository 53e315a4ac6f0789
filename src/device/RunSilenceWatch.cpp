/*
 * Asks the device for its status when a run's samples fall silent. Samples and recording statuses
 * keep one periodic timer alive and renew the time of the last sign; each tick measures the
 * silence since then against the run's rate and, once it is long enough, writes a status request.
 * The count of requests bounds the asking until a sample or a stop resets it.
 */
#include "RunSilenceWatch.h"

#include "DeviceController.h"
#include "SendPath.h"

#include "core/Registry.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcRunSilence, "brenlow.device.runsilence")

namespace brenlow {

RunSilenceWatch::~RunSilenceWatch() { stop(); }

qint64 RunSilenceWatch::silenceMs(const QString &rateCode)
{
    if (rateCode == QLatin1String("00"))
        return 0;
    const double periodMs = CommonFunctions::getRate(rateCode).value * 1000.0;
    // At a period of 1 s this gives 3000 ms; at 10 ms the 30 ms are raised to the 2000 ms minimum.
    return std::max<qint64>(kMinSilenceMs, qint64(std::ceil(kPeriodsOfSilence * periodMs)));
}

void RunSilenceWatch::start()
{
    // A core built without time (a parser on its own) watches nothing.
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        return;
    m_lastSignMs = scheduler->now();
    if (m_timer == Scheduler::kNoTimer)
        m_timer = scheduler->every(kTickMs, [this] { tick(); });
}

void RunSilenceWatch::sampleCame()
{
    m_asks = 0;
    start();
}

void RunSilenceWatch::recording()
{
    // A watch already running keeps its count: a device that goes on answering that it records but
    // sends no samples would otherwise be asked without end.
    if (m_timer == Scheduler::kNoTimer)
        m_asks = 0;
    start();
}

void RunSilenceWatch::stop()
{
    m_asks = 0;
    if (m_timer == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
}

void RunSilenceWatch::tick()
{
    if (!m_device.deviceRecords() || m_device.deviceId().isEmpty()) {
        stop();
        return;
    }
    // The run on screen has the rate it records at; a run beside it, or one
    // whose samples wait for their status, the rate of the device's last status.
    const QString rateCode =
        m_device.recordsRunOnScreen() ? m_device.onlineRate().code : m_device.deviceStatus().rateCode;
    const qint64 silence = silenceMs(rateCode);
    const qint64 now = Registry::get<Scheduler>().now();
    if (silence == 0 || m_asks >= kMaxAsks || now - m_lastSignMs < silence)
        return;
    const QString request = Command::frame(Command::GET_STATUS);
    RequestQueue &queue = m_device.requestQueue();
    // A request still queued or unanswered is not doubled; neither count nor time moves, so the
    // next tick tries again.
    if (queue.awaits(request) || queue.holds(request))
        return;
    ++m_asks;
    m_lastSignMs = now;
    qCInfo(lcRunSilence).noquote() << "no sample for" << silence << "ms while the device records, asking: " + request;
    Helpers::writeValue(request);
}

} // namespace brenlow
