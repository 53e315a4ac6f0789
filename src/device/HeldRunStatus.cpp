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

HeldRunStatus::~HeldRunStatus() { stop(); }

void HeldRunStatus::sampleHeld()
{
    if (m_timer != Scheduler::kNoTimer)
        return;
    m_asks = 0;
    m_timer = Registry::get<Scheduler>().every(kAskAgainMs, [this] { tick(); });
}

void HeldRunStatus::stop()
{
    m_asks = 0;
    if (m_timer == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
}

void HeldRunStatus::tick()
{
    // The status came: the samples were released or dropped.
    if (m_device.liveSampleFate() != DeviceRun::SampleFate::Hold) {
        stop();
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
        qCWarning(lcHeldRun) << "no status after" << m_asks << "requests;" << m_device.heldSampleCount()
                             << "held samples dropped";
        stop();
        m_device.firstStatusUnanswered();
        if (auto *dataLogging = DataLoggingHooks::find())
            dataLogging->showMsg(translate(QStringLiteral("Device_could_not_be_read")));
        return;
    }
    ++m_asks;
    qCInfo(lcHeldRun).noquote() << "samples held, no status yet, asking again: " + request;
    Helpers::writeValue(request);
}

} // namespace brenlow
