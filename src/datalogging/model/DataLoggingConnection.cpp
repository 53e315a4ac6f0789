// What the device links ask of the data-logging mode when a device comes or
// goes: the presentation resets, and the poll that completes the device's base
// data (sensor ids, sensor list, status) after a connection.

#include "DataLoggingController.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"

#include <QPointer>

namespace brenlow {

namespace {

constexpr int kBaseDataPollMs = 500;
// Between the two commands of one poll tick.
constexpr int kBaseDataPauseMs = 10;

} // namespace

void DataLoggingController::resetAllModals()
{
    m_showSetupModal = false;
    m_showDownloadModal = false;
    emit changed();
}

void DataLoggingController::resetLineChartMaximumX()
{
    m_lineChartMinimumX = 0;
    m_lineChartMaximumX = 100;
    emit changed();
}

void DataLoggingController::resetNoteAnnotations()
{
    m_noteAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::resetBarNoteAnnotations()
{
    m_barNoteAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::resetMarkAnnotations()
{
    m_markAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::resetStayMarkAnnotations()
{
    m_stayMarkAnnotations.clear();
    emit annotationsChanged();
}

void DataLoggingController::setMarkBarAnnotation(const CropData &marker)
{
    m_markBarAnnotation = marker;
    emit annotationsChanged();
}

// Starts the poll afresh. An earlier timer is cancelled first, since m_timer holds a single handle
// and overwriting it would leave the old poll running with no way to stop it.
void DataLoggingController::getAgainDeviceBaseData()
{
    stopTimer();
    QPointer<DataLoggingController> self(this);
    m_timer = Registry::get<Scheduler>().every(kBaseDataPollMs, [self] {
        if (self)
            self->baseDataTick();
    });
    emit changed();
}

// Can be called with no poll running: the handle is reset to kNoTimer even when there is no
// scheduler.
void DataLoggingController::stopTimer()
{
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
}

bool DataLoggingController::isBaseDataPollRunning() const
{
    auto *scheduler = Registry::find<Scheduler>();
    return scheduler && m_timer != Scheduler::kNoTimer && scheduler->isActive(m_timer);
}

// One poll step, a coroutine because it pauses between commands. It requests just what is still
// missing; the answers arrive elsewhere in the device controller, and a later tick finds them
// there and stops the poll.
QCoro::Task<> DataLoggingController::baseDataTick()
{
    // The controller may be destroyed during a pause, so self is tested after each co_await before
    // going on.
    QPointer<DataLoggingController> self(this);
    auto &device = DeviceController::to();
    if (!device.sensorsId().isEmpty() && !device.sensorsData().isEmpty()) {
        stopTimer();
        co_return;
    }
    const QString status = Command::frame(Command::GET_STATUS);
    if (device.sensorsId().isEmpty()) {
        Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_ID));
        co_await Registry::get<Scheduler>().delay(kBaseDataPauseMs);
        if (!self)
            co_return;
        Helpers::writeValue(status);
    }
    // Read again instead of reusing the earlier result, as the sensor list may have arrived during
    // the pause above. If neither ids nor list are there, one tick sends four commands: two
    // requests, each followed by a status request.
    if (DeviceController::to().sensorsData().isEmpty()) {
        Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_VALUES));
        co_await Registry::get<Scheduler>().delay(kBaseDataPauseMs);
        if (!self)
            co_return;
        Helpers::writeValue(status);
    }
}

} // namespace brenlow
