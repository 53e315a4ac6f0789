#include "RunStatusWatch.h"

#include "DeviceController.h"
#include "SendPath.h"

#include "core/Registry.h"
#include "device/hooks/DataLoggingHooks.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcRunStatus, "brenlow.device.runstatus")

namespace brenlow {

RunStatusWatch::~RunStatusWatch() { cancelTimer(); }

qint64 RunStatusWatch::silenceMs(const QString &rateCode)
{
    if (rateCode == QLatin1String("00"))
        return 0;
    const double periodMs = CommonFunctions::getRate(rateCode).value * 1000.0;
    return std::max<qint64>(kMinSilenceMs, qint64(std::ceil(kPeriodsOfSilence * periodMs)));
}

qint64 RunStatusWatch::gapMs(qint64 baseMs, int asks)
{
    const qint64 cap = std::max<qint64>(baseMs, kMaxGapMs);
    qint64 gap = baseMs;
    for (int n = kAsksBeforeBackOff; n <= asks && gap < cap; ++n)
        gap *= 2;
    return std::min(gap, cap);
}

void RunStatusWatch::start()
{
    // A core built without time (a parser on its own) watches nothing.
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        return;
    const qint64 now = scheduler->now();
    if (m_timer == Scheduler::kNoTimer) {
        m_asks = 0;
        m_lastAskMs = now;
        m_timer = scheduler->every(kTickMs, [this] { tick(); });
    }
    m_lastSignMs = now;
}

void RunStatusWatch::cancelTimer()
{
    if (m_timer == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
}

void RunStatusWatch::sampleCame()
{
    start();
    // Samples that come say the run goes on and the device is read; only held
    // ones still need their status. An open request keeps its pace.
    if (m_device.heldRunAwaitsStatus())
        return;
    if (!m_askOpen)
        m_asks = 0;
    read();
}

void RunStatusWatch::askNow()
{
    start();
    if (m_timer == Scheduler::kNoTimer)
        return;
    m_asks = 0;
    m_lastAskMs = Registry::get<Scheduler>().now() - kHeldAskMs;
    tick();
}

void RunStatusWatch::recording() { start(); }

void RunStatusWatch::statusCame()
{
    m_askOpen = false;
    read();
}

void RunStatusWatch::read()
{
    m_firstUnansweredMs = -1;
    if (m_said.isEmpty())
        return;
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->withdrawMsg(m_said);
    m_said.clear();
}

void RunStatusWatch::stop()
{
    cancelTimer();
    m_asks = 0;
    m_firstUnansweredMs = -1;
    m_askOpen = false;
    m_said.clear();
}

void RunStatusWatch::tick()
{
    if (!m_device.deviceRecords() || m_device.deviceId().isEmpty()) {
        cancelTimer();
        m_askOpen = false;
        return;
    }
    const bool held = m_device.heldRunAwaitsStatus();
    qint64 baseMs = kHeldAskMs;
    qint64 sinceMs = m_lastAskMs;
    if (held) {
        // The connection still asks for the sensors; it asks for the status next.
        if (m_device.sensorsId().isEmpty())
            return;
    } else {
        // The run on screen has the rate it records at; a run beside it the
        // rate of the device's last status.
        const QString rateCode =
            m_device.recordsRunOnScreen() ? m_device.onlineRate().code : m_device.deviceStatus().rateCode;
        baseMs = silenceMs(rateCode);
        if (baseMs == 0)
            return;
        // An open request is asked again from its own time: the samples that
        // ended its wait did not answer it.
        sinceMs = m_askOpen ? m_lastAskMs : std::max(m_lastSignMs, m_lastAskMs);
    }
    const QString request = Command::frame(Command::GET_STATUS);
    RequestQueue &queue = m_device.requestQueue();
    if (queue.awaits(request) || queue.holds(request))
        return;
    const qint64 now = Registry::get<Scheduler>().now();
    if (m_said.isEmpty() && m_firstUnansweredMs >= 0 && now - m_firstUnansweredMs >= kUnreadWordMs) {
        m_said = translate(QStringLiteral("Device_could_not_be_read"));
        qCWarning(lcRunStatus) << "no status for" << now - m_firstUnansweredMs << "ms of requests;"
                               << m_device.heldSampleCount() << "samples held; asked on while the link lasts";
        if (auto *dataLogging = DataLoggingHooks::find())
            dataLogging->showMsg(m_said);
    }
    if (now - sinceMs < gapMs(baseMs, m_asks))
        return;
    const bool again = m_askOpen;
    ++m_asks;
    m_lastAskMs = now;
    m_askOpen = true;
    if (m_firstUnansweredMs < 0)
        m_firstUnansweredMs = now;
    if (held)
        qCInfo(lcRunStatus).noquote() << "samples held, no status yet, asking: " + request;
    else if (again && now - m_lastSignMs < baseMs)
        qCInfo(lcRunStatus).noquote() << "the status asked for is still unanswered, asking again: " + request;
    else
        qCInfo(lcRunStatus).noquote() << "no sample for" << now - m_lastSignMs
                                      << "ms while the device records, asking: " + request;
    Helpers::writeValue(request);
}

} // namespace brenlow
