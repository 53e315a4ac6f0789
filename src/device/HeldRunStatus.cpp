#include "HeldRunStatus.h"

#include "DeviceController.h"
#include "SendPath.h"

#include "core/Registry.h"
#include "device/hooks/DataLoggingHooks.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHeldRun, "brenlow.device.heldrun")

namespace brenlow {

HeldRunStatus::~HeldRunStatus() { cancelTimer(); }

void HeldRunStatus::startTimer()
{
    if (m_timer != Scheduler::kNoTimer)
        return;
    m_timer = Registry::get<Scheduler>().every(kAskAgainMs, [this] { tick(); });
}

void HeldRunStatus::cancelTimer()
{
    if (m_timer == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
}

void HeldRunStatus::sampleHeld()
{
    m_sampleSinceAsk = true;
    if (m_device.heldRunAwaitsStatus())
        startTimer();
}

void HeldRunStatus::askNow()
{
    // The word said stays until a status comes: it still holds.
    const QString said = m_said;
    stop();
    m_said = said;
    m_sampleSinceAsk = true;
    startTimer();
    tick();
}

void HeldRunStatus::statusCame()
{
    if (!m_said.isEmpty())
        if (auto *dataLogging = DataLoggingHooks::find())
            dataLogging->withdrawMsg(m_said);
    stop();
}

void HeldRunStatus::stop()
{
    m_asks = 0;
    m_ticksSinceAsk = 0;
    m_sampleSinceAsk = false;
    m_said.clear();
    cancelTimer();
}

void HeldRunStatus::tick()
{
    // The status came: the samples were released, dropped or parked.
    if (!m_device.heldRunAwaitsStatus()) {
        statusCame();
        return;
    }
    // The connection still asks for the sensors; it asks for the status next.
    if (m_device.sensorsId().isEmpty())
        return;
    const QString request = Command::frame(Command::GET_STATUS);
    RequestQueue &queue = m_device.requestQueue();
    if (queue.awaits(request) || queue.holds(request))
        return;
    if (m_asks >= kMaxAsks) {
        if (m_said.isEmpty()) {
            m_said = translate(QStringLiteral("Device_could_not_be_read"));
            qCWarning(lcHeldRun) << "no status after" << m_asks << "requests;" << m_device.heldSampleCount()
                                 << "samples held, asked again while samples come";
            if (auto *dataLogging = DataLoggingHooks::find())
                dataLogging->showMsg(m_said);
        }
        // Asked again only now and then, and only while the device still sends.
        if (++m_ticksSinceAsk * kAskAgainMs < kAskSlowlyMs)
            return;
        if (!m_sampleSinceAsk) {
            cancelTimer(); // the next held sample starts the watch again
            return;
        }
    }
    ++m_asks;
    m_ticksSinceAsk = 0;
    m_sampleSinceAsk = false;
    qCInfo(lcHeldRun).noquote() << "samples held, no status yet, asking: " + request;
    Helpers::writeValue(request);
}

} // namespace brenlow
